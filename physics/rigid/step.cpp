#include <algorithm>
#include <climits>
#include <cmath>

#include "physics/rigid/arbiter.h"
#include "physics/rigid/collide_internal.h"
#include "physics/rigid/pivot_joint_internal.h"
#include "physics/rigid/pool_internal.h"
#include "physics/rigid/report.h"
#include "physics/rigid/space.h"

// One step: move, find touching pairs, update the sleeping groups, then solve contacts and
// constraints with sequential impulses, warm-started by the impulses the same contacts took last
// step. Contacts and arbiters live in pooled blocks, so a steady scene allocates nothing.

// ---- Contact memory ----------------------------------------------------------------------------

static rbContactBlock* rbNewContactBlock(rbSpace* space) {
  rbContactBlock* block = (rbContactBlock*)rbAllocBlock(space->allocatedBuffers);
  block->stamp = space->stamp;
  block->used = 0;
  return block;
}

// The oldest block is reused once no arbiter can still point into it: arbiters are dropped after
// the persistence, and a block is never older than the arbiters that use it.
void rbSpacePushFreshContactBlock(rbSpace* space) {
  rbContactBlock* head = space->contactBuffersHead;
  if (!head) {
    head = rbNewContactBlock(space);
    head->next = head;
  } else if (space->stamp - head->next->stamp > space->collisionPersistence) {
    head = head->next;
    head->stamp = space->stamp;
    head->used = 0;
  } else {
    rbContactBlock* block = rbNewContactBlock(space);
    block->next = head->next;
    head->next = block;
    head = block;
  }
  space->contactBuffersHead = head;
}

rbSolverContact* rbSpaceContactSlice(rbSpace* space) {
  rbContactBlock* head = space->contactBuffersHead;
  if (!head || head->used + RB_MAX_CONTACTS_PER_ARBITER > RB_CONTACTS_PER_BLOCK) {
    rbSpacePushFreshContactBlock(space);
    head = space->contactBuffersHead;
  }
  return head->contacts + head->used;
}

void rbSpaceUseContacts(rbSpace* space, int count) {
  rbAssertHard(count <= RB_MAX_CONTACTS_PER_ARBITER, "Internal Error: Contact buffer overflow!");
  space->contactBuffersHead->used += count;
}

// ---- Arbiters ----------------------------------------------------------------------------------

static void* rbSpaceMakeArbiter(const void* key, void* data) {
  const rbShapePairKey* pair = (const rbShapePairKey*)key;
  rbSpace* space = (rbSpace*)data;
  rbPtrArray* pool = space->pooledArbiters;
  if (pool->count == 0) {
    rbArbiter* block = (rbArbiter*)rbAllocBlock(space->allocatedBuffers);
    for (int i = 0; i < rbBlockCapacity(sizeof(rbArbiter)); i++) rbPtrArrayPush(pool, block + i);
  }
  rbArbiter* arb = (rbArbiter*)rbPtrArrayPop(pool);
  rbArbiterConstruct(arb, pair->a, pair->b);
  return arb;
}

static bool rbBodyIsImmovable(const rbBody* body) { return body->m == INFINITY; }

// Finds or makes the pair's arbiter, hands it the contacts and offers it to the handler.
static void rbSpaceFinishPair(rbSpace* space, rbShape* a, rbShape* b, rbHashValue hash,
                              rbSolverContact* contacts, int count, rbPairHandler* handler,
                              bool sensor) {
  rbShapePairKey key = {a, b};
  rbArbiter* arb =
      (rbArbiter*)rbKeyedSetInsert(space->cachedArbiters, hash, &key, space, rbSpaceMakeArbiter);
  rbArbiterRefresh(arb, contacts, count, handler, a, b);
  if (arb->state == rbArbiterStateFirstContact && !handler->begin(arb, space, handler->data))
    rbArbiterSetIgnored(arb);
  if (arb->state != rbArbiterStateIgnore && handler->preSolve(arb, space, handler->data) &&
      !sensor) {
    rbPtrArrayPush(space->arbiters, arb);
  } else {
    // Refused for this step: the pair is not solved or post-solved. Its contacts go back when they
    // are the last ones taken; behind a pair still waiting they stay unused until the block is
    // reused (blocks only grow to the largest step, so a steady scene still allocates nothing).
    rbContactBlock* head = space->contactBuffersHead;
    if (contacts + count == head->contacts + head->used) head->used -= count;
    arb->contacts = nullptr;
    arb->count = 0;
    if (arb->state != rbArbiterStateIgnore) arb->state = rbArbiterStateNormal;
  }
  arb->stamp = space->stamp;
}

// ---- Waiting pairs -----------------------------------------------------------------------------

// Finding a pair's arbiter is a chain of dependent loads (bucket, bin, arbiter, its old contacts).
// Touching pairs of the built-in handler, which observes nothing, wait in a short ring instead:
// each pair that joins moves the waiting ones one link further down their chain by a prefetch,
// and the oldest is finished once its memory has arrived. Pairs are finished in the order they
// came, so arbiters are made, refreshed and pushed exactly as without the wait; any other handler
// may observe the space from its callbacks, so the ring is emptied before its pair is finished.

#define RB_WAIT_FROM_ARBITERS 4096

static rbPendingPair* rbPendingAt(rbSpace* space, int32_t k) {
  return &space->pendingPairs[(space->pendingFirst + k) % RB_PENDING_PAIRS];
}

static void rbFinishOldestPendingPair(rbSpace* space) {
  rbPendingPair pair = *rbPendingAt(space, 0);
  space->pendingFirst = (space->pendingFirst + 1) % RB_PENDING_PAIRS;
  space->pendingCount--;
  rbSpaceFinishPair(space, pair.a, pair.b, pair.hash, pair.contacts, pair.count,
                    &rbBuiltinPairHandler, false);
}

static void rbFinishPendingPairs(rbSpace* space) {
  while (space->pendingCount > 0) rbFinishOldestPendingPair(space);
}

enum { rbProbeBucket, rbProbeBin, rbProbeArbiter, rbProbeDone };

// Moves one link down the way to the pair's arbiter: the bucket, the bins of its chain up to the
// one of the same hash, the arbiter, its old contacts. Only prefetches: a bin may move or a bin
// be added meanwhile (pooled bins stay valid memory), and the lookup itself finds the truth.
static void rbAdvancePendingProbe(const rbKeyedSet* set, rbPendingPair* pair) {
  switch (pair->stage) {
    case rbProbeBucket: {
      const rbKeyedSetBin* bin = set->table[pair->hash % (uint32_t)set->size];
      pair->probe = bin;
      pair->stage = bin ? rbProbeBin : rbProbeDone;
      if (bin) __builtin_prefetch(bin);
      break;
    }
    case rbProbeBin: {
      const rbKeyedSetBin* bin = (const rbKeyedSetBin*)pair->probe;
      if (bin->hash == pair->hash) {
        const char* arb = (const char*)bin->element;
        __builtin_prefetch(arb, 1);
        __builtin_prefetch(arb + 64, 1);
        pair->probe = arb;
        pair->stage = rbProbeArbiter;
      } else {
        pair->probe = bin->next;
        if (bin->next)
          __builtin_prefetch(bin->next);
        else
          pair->stage = rbProbeDone;
      }
      break;
    }
    case rbProbeArbiter: {
      const rbSolverContact* old = ((const rbArbiter*)pair->probe)->contacts;
      if (old) __builtin_prefetch(old);
      pair->stage = rbProbeDone;
      break;
    }
    default: break;
  }
}

static void rbQueuePendingPair(rbSpace* space, rbPendingPair pair) {
  if (space->pendingCount == RB_PENDING_PAIRS) rbFinishOldestPendingPair(space);
  for (int32_t k = 0; k < space->pendingCount; k++)
    rbAdvancePendingProbe(space->cachedArbiters, rbPendingAt(space, k));
  pair.probe = nullptr;
  pair.stage = rbProbeBucket;
  *rbPendingAt(space, space->pendingCount) = pair;
  space->pendingCount++;
}

// ---- Pair search -------------------------------------------------------------------------------

static void rbSpaceCollidePair(void* entryA, void* entryB, void* data) {
  rbShape* a = (rbShape*)entryA;
  rbShape* b = (rbShape*)entryB;
  rbSpace* space = (rbSpace*)data;
  if (!rbBoundsIntersects(a->bounds, b->bounds) || a->body == b->body ||
      (a->group && a->group == b->group) || !(a->layers & b->layers) ||
      (rbBodyIsImmovable(a->body) && rbBodyIsImmovable(b->body)))
    return;
  rbPairHandler* handler = rbSpaceFindPairHandler(space, a->collisionType, b->collisionType);
  const bool sensor = a->sensor || b->sensor;
  if (sensor && handler == &rbBuiltinPairHandler) return;
  if (a->klass->kind > b->klass->kind) {
    rbShape* swap = a;
    a = b;
    b = swap;
  }
  // The pair's bucket is fetched while the narrow phase runs.
  const rbHashValue hash = rbShapePairHash(a, b);
  rbKeyedSetPrefetch(space->cachedArbiters, hash);

  rbSolverContact* contacts = rbSpaceContactSlice(space);
  int count = rbCollidePair(a, b, contacts);
  if (!count) return;
  rbSpaceUseContacts(space, count);

  // A small arbiter set stays in cache, where waiting would only add work.
  if (handler == &rbBuiltinPairHandler && space->cachedArbiters->entries >= RB_WAIT_FROM_ARBITERS) {
    rbQueuePendingPair(space, rbPendingPair{a, b, contacts, count, hash, nullptr, rbProbeBucket});
  } else {
    rbFinishPendingPairs(space);
    rbSpaceFinishPair(space, a, b, hash, contacts, count, handler, sensor);
  }
}

// Separated pairs are reported once, then kept for the persistence so that a pair touching again
// soon resumes with its impulses.
static bool rbSpaceKeepArbiter(void* element, void* data) {
  rbArbiter* arb = (rbArbiter*)element;
  rbSpace* space = (rbSpace*)data;
  rbBody* a = arb->bodyA;
  rbBody* b = arb->bodyB;
  if ((rbBodyIsStatic(a) || rbBodyIsAsleep(a)) && (rbBodyIsStatic(b) || rbBodyIsAsleep(b)))
    return true;
  uint32_t ticks = space->stamp - arb->stamp;
  if (ticks >= 1 && arb->state != rbArbiterStateCached) {
    arb->state = rbArbiterStateCached;
    rbPairHandler* handler =
        rbSpaceFindPairHandler(space, arb->a->collisionType, arb->b->collisionType);
    handler->separate(arb, space, handler->data);
  }
  if (ticks < space->collisionPersistence) return true;
  arb->contacts = nullptr;
  arb->count = 0;
  rbPtrArrayPush(space->pooledArbiters, arb);
  return false;
}

// ---- The step ----------------------------------------------------------------------------------

// The solver's per-step arrays grow with the largest step seen, so a steady scene allocates
// nothing here either.
static void* rbGrowScratch(void* items, int32_t* capacity, int32_t count, size_t size) {
  if (count > *capacity) {
    int32_t grown = *capacity > 0 ? *capacity : 64;
    while (grown < count) grown *= 2;
    items = rbRealloc(items, (size_t)grown * size);
    *capacity = grown;
  }
  return items;
}

static rbSolverPair* rbSpaceSolverPairs(rbSpace* space, int32_t count) {
  space->solverPairs = (rbSolverPair*)rbGrowScratch(space->solverPairs, &space->solverPairCapacity,
                                                    count, sizeof(rbSolverPair));
  return space->solverPairs;
}

static rbContactLanes* rbSpaceContactLanes(rbSpace* space, int32_t count) {
  space->contactLanes = (rbContactLanes*)rbGrowScratch(
      space->contactLanes, &space->contactLaneCapacity, count, sizeof(rbContactLanes));
  return space->contactLanes;
}

// ---- Solving order -----------------------------------------------------------------------------

// A pair's impulses change only its own two bodies (a body with neither inverse mass nor inverse
// moment takes them times zero), so two pairs that share no movable body give the same bits solved
// in either order. Within short
// runs of the arbiters' order, pairs are regrouped so that each one follows every earlier pair it
// shares a body with, at the greatest distance that allows: the processor then works on several
// independent pairs at once instead of waiting for each result before the next. Runs are short so
// that the bodies and contacts of one run stay in cache.
#define RB_SCHEDULE_RUN 32

// Each pair's level is one above the last level seen on either of its movable bodies, looked up by
// address in a small table; two bodies that share an entry only order their pairs needlessly.
#define RB_SCHEDULE_TABLE 128
static bool rbBodyIsMovable(const rbBody* body) { return body->mInv != 0.0 || body->iInv != 0.0; }

static uint8_t* rbLevelEntry(uint8_t* table, const rbBody* body) {
  return table + (((uintptr_t)body >> 6) & (RB_SCHEDULE_TABLE - 1));
}

static void rbScheduleRun(rbSolverPair* pairs, int32_t count) {
  uint8_t table[RB_SCHEDULE_TABLE] = {};  // one above the last level on the entry's bodies
  uint8_t none = 0;
  uint8_t level[RB_SCHEDULE_RUN];
  int32_t perLevel[RB_SCHEDULE_RUN + 1] = {};
  for (int32_t i = 0; i < count; i++) {
    // A proxy carries impulses to a third body, which the table does not show.
    if (pairs[i].proxied) return;
    uint8_t* a = rbBodyIsMovable(pairs[i].a) ? rbLevelEntry(table, pairs[i].a) : &none;
    uint8_t* b = rbBodyIsMovable(pairs[i].b) ? rbLevelEntry(table, pairs[i].b) : &none;
    uint8_t l = std::max(*a, *b);
    level[i] = l;
    perLevel[l + 1]++;
    *a = *b = (uint8_t)(l + 1);
    none = 0;
  }
  for (int32_t l = 1; l <= RB_SCHEDULE_RUN; l++) perLevel[l] += perLevel[l - 1];
  rbSolverPair original[RB_SCHEDULE_RUN];
  for (int32_t i = 0; i < count; i++) original[i] = pairs[i];
  for (int32_t i = 0; i < count; i++) pairs[perLevel[level[i]]++] = original[i];
}

static void rbScheduleSolverPairs(rbSolverPair* pairs, int32_t count) {
  for (int32_t start = 0; start < count; start += RB_SCHEDULE_RUN)
    rbScheduleRun(pairs + start, count - start < RB_SCHEDULE_RUN ? count - start : RB_SCHEDULE_RUN);
}

// An iteration solves units 0 to n-1: the pairs, then the constraints. Each touches only its two
// bodies, so iteration k+1 may start while k still runs as long as every body sees its units in the
// same order: with a lag of L units between the starts of consecutive iterations, unit u of
// iteration k goes at slot k*L + u (earlier iterations first within a slot), which keeps each
// body's order once L covers the distance between its first and last unit. One more keeps the
// units of a slot free of shared bodies. A joint chain touches each link from two neighbouring
// units, so its iterations pipeline closely; scenes whose bodies are touched from far apart get a
// lag of n or more and keep iterating one after another.

static void rbMarkLastUnit(rbBody* body, int32_t unit) {
  if (rbBodyIsMovable(body)) body->solverLast = unit;
}

static int32_t rbSpanFromUnit(const rbBody* body, int32_t unit) {
  return rbBodyIsMovable(body) ? body->solverLast - unit : 0;
}

static int32_t rbSolverLag(const rbSolverPair* pairs, int32_t pairCount,
                           const rbPtrArray* constraints) {
  const int32_t n = pairCount + constraints->count;
  for (int32_t u = 0; u < pairCount; u++) {
    // A proxy carries impulses to a third body, which the units do not show.
    if (pairs[u].proxied) return n;
    rbMarkLastUnit(pairs[u].a, u);
    rbMarkLastUnit(pairs[u].b, u);
  }
  for (int32_t i = 0; i < constraints->count; i++) {
    const rbConstraint* c = (const rbConstraint*)constraints->items[i];
    if (c->a->responseProxy || c->b->responseProxy) return n;
    rbMarkLastUnit(c->a, pairCount + i);
    rbMarkLastUnit(c->b, pairCount + i);
  }
  int32_t span = 0;
  for (int32_t u = 0; u < pairCount && span < n; u++) {
    int32_t s = std::max(rbSpanFromUnit(pairs[u].a, u), rbSpanFromUnit(pairs[u].b, u));
    span = std::max(span, s);
  }
  for (int32_t i = 0; i < constraints->count && span < n; i++) {
    const rbConstraint* c = (const rbConstraint*)constraints->items[i];
    span = std::max(
        span, std::max(rbSpanFromUnit(c->a, pairCount + i), rbSpanFromUnit(c->b, pairCount + i)));
  }
  return span + 1;
}

// A constraint other than a pivot joint goes through its kind's table; kept out of line so that
// the loop over a slot's units keeps its values in registers.
[[gnu::noinline]] static void rbConstraintSolveByTable(rbConstraint* c) {
  c->klass->solveImpulse(c);
}

static void rbSolveIterationsPipelined(const rbSolverPair* pairs, int32_t pairCount,
                                       const rbPtrArray* constraints, int32_t iterations,
                                       int32_t lag) {
  const int64_t n = pairCount + constraints->count;
  const int64_t slots = (int64_t)(iterations - 1) * lag + n;
  const rbConstraintKindOps* pivotJoints = rbPivotJointGetClass();
  rbConstraint* const* items = (rbConstraint* const*)constraints->items;
  for (int64_t slot = 0; slot < slots; slot++) {
    const int64_t kFirst = slot < n ? 0 : (slot - n) / lag + 1;
    const int64_t kLast = std::min<int64_t>(iterations - 1, slot / lag);
    // Iterations in turn, the earliest first: its unit is the latest, so the constraints of a slot
    // come before its pairs.
    int64_t u = slot - kFirst * lag;
    const int64_t uLast = slot - kLast * lag;
    const int64_t uLastConstraint = std::max<int64_t>(uLast, pairCount);
    for (; u >= uLastConstraint; u -= lag) {
      rbConstraint* c = items[u - pairCount];
      // No body has a proxy here (see rbSolverLag), so a pivot joint, the chains' link, is
      // solved in place without the table's call and the proxy test.
      if (c->klass == pivotJoints) [[likely]]
        rbPivotJointSolveUnproxied((rbPivotJoint*)c, c->a, c->b);
      else
        rbConstraintSolveByTable(c);
    }
    for (; u >= uLast; u -= lag) rbSolverPairSolve(&pairs[u]);
  }
}

static void rbRefreshActiveShape(void* entry, void*) {
  rbShape* shape = (rbShape*)entry;
  rbShapeRefresh(shape, shape->body->p, shape->body->rot);
}

// Records behind a pointer array lie anywhere in memory: the one a few places ahead is fetched
// while this one is worked on.
static inline void* rbItemFetchingAhead(const rbPtrArray* array, int32_t index) {
  if (index + 4 < array->count) __builtin_prefetch(array->items[index + 4]);
  return array->items[index];
}

#define rbForEachItem(type, item, array)                                     \
  for (int32_t item##Index = 0; item##Index < (array)->count; item##Index++) \
    if (type* item = (type*)rbItemFetchingAhead(array, item##Index); true)

static bool rbPairsShareMovableBody(const rbSolverPair* p, const rbSolverPair* q) {
  return (rbBodyIsMovable(p->a) && (p->a == q->a || p->a == q->b)) ||
         (rbBodyIsMovable(p->b) && (p->b == q->a || p->b == q->b));
}

// A pair's partner is the first pair after it, within reach, that shares no movable body with it
// nor with any pair it would be moved past: moved up beside the pair, it leaves every body's
// pairs in their order. A proxy's body is not seen by that test, so no pair moves past a proxied
// one.
#define RB_JOIN_REACH 4

static int32_t rbFindPartner(const rbSolverPair* pairs, int32_t k, int32_t count) {
  if (pairs[k].proxied) return -1;
  for (int32_t j = k + 1; j < count && j <= k + RB_JOIN_REACH; j++) {
    if (pairs[j].proxied) return -1;
    bool free = !rbPairsShareMovableBody(&pairs[k], &pairs[j]);
    for (int32_t i = k + 1; i < j && free; i++)
      free = !rbPairsShareMovableBody(&pairs[i], &pairs[j]);
    if (free) return j;
  }
  return -1;
}

// Pairs are joined two by two (rbSolverPairsSolveTogether), first come first joined, and given
// their rows of contact lanes.
static void rbJoinPairs(rbSpace* space, rbSolverPair* pairs, int32_t count) {
  int32_t rows = 0;
  for (int32_t k = 0; k < count; k++) pairs[k].withNext = 0;
  for (int32_t k = 0; k + 1 < count; k++) {
    int32_t j = rbFindPartner(pairs, k, count);
    if (j < 0) continue;
    rbSolverPair partner = pairs[j];
    for (int32_t i = j; i > k + 1; i--) pairs[i] = pairs[i - 1];
    pairs[k + 1] = partner;
    pairs[k].withNext = 1;
    rows += rbSolverPairsLaneCount(&pairs[k], &pairs[k + 1]);
    k++;
  }
  rbContactLanes* lanes = rbSpaceContactLanes(space, rows);
  for (int32_t k = 0; k + 1 < count; k++) {
    if (!pairs[k].withNext) continue;
    rbSolverPairsFillLanes(&pairs[k], &pairs[k + 1], lanes);
    lanes += rbSolverPairsLaneCount(&pairs[k], &pairs[k + 1]);
    k++;
  }
}

static void rbDrainJoinedPairs(const rbSolverPair* pairs, int32_t count, rbContactLanes* lanes) {
  for (int32_t k = 0; k + 1 < count; k++) {
    if (!pairs[k].withNext) continue;
    rbSolverPairsDrainLanes(&pairs[k], &pairs[k + 1], lanes);
    lanes += rbSolverPairsLaneCount(&pairs[k], &pairs[k + 1]);
    k++;
  }
}

static void rbSolveIterations(const rbSolverPair* pairs, int32_t pairCount,
                              const rbPtrArray* constraints, int32_t iterations,
                              rbContactLanes* rows) {
  for (int32_t i = 0; i < iterations; i++) {
    rbContactLanes* lanes = rows;
    for (int32_t k = 0; k < pairCount; k++) {
      // The bodies of a pair a few ahead are fetched while this one is solved.
      if (k + 4 < pairCount) {
        __builtin_prefetch(pairs[k + 4].a, 1);
        __builtin_prefetch(pairs[k + 4].b, 1);
      }
      if (pairs[k].withNext) {
        if (k + 5 < pairCount) {
          __builtin_prefetch(pairs[k + 5].a, 1);
          __builtin_prefetch(pairs[k + 5].b, 1);
        }
        lanes += rbSolverPairsSolveTogether(&pairs[k], &pairs[k + 1], lanes);
        k++;
      } else {
        rbSolverPairSolve(&pairs[k]);
      }
    }
    rbForEachItem(rbConstraint, c, constraints) c->klass->solveImpulse(c);
  }
}

void rbSpaceStep(rbSpace* space, double dt) {
  if (dt == 0.0) return;
  const double prevDt = space->currDt;
  space->currDt = dt;
  space->stamp++;

  rbPtrArray* bodies = space->bodies;
  rbPtrArray* arbiters = space->arbiters;
  rbPtrArray* constraints = space->constraints;

  // The contact graph is rebuilt every step, except around sleeping groups, which keep theirs.
  rbForEachItem(rbArbiter, arb, arbiters) {
    arb->state = rbArbiterStateNormal;
    if (!rbBodyIsAsleep(arb->bodyA) && !rbBodyIsAsleep(arb->bodyB)) rbArbiterUnlink(arb);
  }
  arbiters->count = 0;

  rbSpaceLockBegin(space);
  rbForEachItem(rbBody, body, bodies) body->positionFunc(body, dt);
  rbSpacePushFreshContactBlock(space);
  rbBroadphaseForEach(space->activeShapes, rbRefreshActiveShape, nullptr);
  rbBroadphaseRefreshAndCollide(space->activeShapes, rbSpaceCollidePair, space);
  rbFinishPendingPairs(space);
  rbSpaceLockEnd(space, false);

  rbSpaceUpdateSleepGroups(space, dt);

  rbSpaceLockBegin(space);
  rbKeyedSetFilter(space->cachedArbiters, rbSpaceKeepArbiter, space);

  const double slop = space->collisionSlop;
  const double bias = 1.0 - std::pow(space->collisionBias, dt);
  rbForEachItem(rbArbiter, arb, arbiters) rbArbiterPrepare(arb, dt, slop, bias);
  rbForEachItem(rbConstraint, c, constraints) {
    if (c->preSolve) c->preSolve(c, space);
    c->klass->prepareStep(c, dt);
  }

  const double damping = std::pow(space->damping, dt);
  rbForEachItem(rbBody, body, bodies) body->velocityFunc(body, space->gravity, damping, dt);

  const double dtRatio = prevDt == 0.0 ? 0.0 : dt / prevDt;
  rbSolverPair* pairs = rbSpaceSolverPairs(space, arbiters->count);
  rbForEachItem(rbArbiter, arb, arbiters) {
    rbArbiterReapply(arb, dtRatio);
    pairs[arbIndex] = rbSolverPairOf(arb);
  }
  rbForEachItem(rbConstraint, c, constraints) c->klass->reapplyImpulse(c, dtRatio);

  const int32_t pairCount = arbiters->count;
  rbScheduleSolverPairs(pairs, pairCount);
  // Contact pairs come in the broad phase's order, in which a body's first and last pairs lie far
  // apart: only constraints bring a lag shorter than an iteration, so without them it is not
  // sought.
  const bool pipelined = space->iterations > 1 && constraints->count > 0;
  const int32_t lag = pipelined ? rbSolverLag(pairs, pairCount, constraints) : INT32_MAX;
  if (lag < pairCount + constraints->count) {
    rbSolveIterationsPipelined(pairs, pairCount, constraints, space->iterations, lag);
  } else {
    rbJoinPairs(space, pairs, pairCount);
    rbSolveIterations(pairs, pairCount, constraints, space->iterations, space->contactLanes);
    rbDrainJoinedPairs(pairs, pairCount, space->contactLanes);
  }

  rbForEachItem(rbConstraint, c, constraints) {
    if (c->postSolve) c->postSolve(c, space);
  }
  rbForEachItem(rbArbiter, arb, arbiters) arb->handler->postSolve(arb, space, arb->handler->data);
  rbSpaceLockEnd(space, true);
}
