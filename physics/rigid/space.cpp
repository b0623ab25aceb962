/*
 * Manages a simulation space: its bodies, constraints, an arbiter cache keyed by shape pair,
 * handlers keyed by collision-type pair, and two broad-phase indexes. The static index holds
 * static and sleeping shapes, and the active index is built over it. Membership changes assert
 * that the space is unlocked. The lock is a counter held around steps and queries; wakes requested
 * while it is held are queued in rousedBodies and carried out when the outermost lock ends.
 * Removing a shape, body or constraint first wakes the bodies involved so their links are live,
 * then drops or unlinks them.
 */
#include "physics/rigid/space.h"

#include <cmath>
#include <cstdlib>

#include "physics/rigid/bounds_tree_internal.h"
#include "physics/rigid/grid_hash_internal.h"
#include "physics/rigid/pool_internal.h"
#include "physics/rigid/report.h"

// begin and preSolve accept every pair, while postSolve and separate do nothing.
static bool rbAlwaysCollide(rbArbiter*, rbSpace*, void*) { return true; }
static void rbNothing(rbArbiter*, rbSpace*, void*) {}

// Collision types 0 and 0 are unused for lookup. This handler is the set's default until
// rbSpaceSetDefaultPairHandler replaces it.
rbPairHandler rbBuiltinPairHandler = {0,         0,         rbAlwaysCollide, rbAlwaysCollide,
                                      rbNothing, rbNothing, nullptr};

#define rbAssertSpaceUnlocked(space)                                                          \
  rbAssertHard(                                                                               \
      !space->locked,                                                                         \
      "This addition/removal cannot be done safely during a call to rbSpaceStep() or during " \
      "a query. Put these calls into a post-step callback.")

// ---- Keys of the two sets ----------------------------------------------------------------------

static bool rbArbiterMatches(const void* key, const void* element) {
  const rbShapePairKey* pair = (const rbShapePairKey*)key;
  const rbArbiter* arb = (const rbArbiter*)element;
  // Either shape order matches. A reversed lookup finds the arbiter only if rbPairHash gives both
  // orders the same value.
  return (pair->a == arb->a && pair->b == arb->b) || (pair->a == arb->b && pair->b == arb->a);
}

rbHashValue rbShapePairHash(const rbShape* a, const rbShape* b) {
  return rbPairHash(rbPtrHash(a), rbPtrHash(b));
}

static bool rbHandlerMatches(const void* key, const void* element) {
  const uint32_t* types = (const uint32_t*)key;
  const rbPairHandler* handler = (const rbPairHandler*)element;
  return (types[0] == handler->a && types[1] == handler->b) ||
         (types[0] == handler->b && types[1] == handler->a);
}

static rbVec2 rbShapeVelocity(void* shape) { return ((rbShape*)shape)->body->v; }

// ---- Construction and release ------------------------------------------------------------------

rbSpace* rbSpaceConstruct(rbSpace* space) {
  space->iterations = 10;
  space->gravity = rbV(0.0, 0.0);
  space->damping = 1.0;
  space->idleSpeedThreshold = 0.0;
  // rbSpaceUpdateSleepGroups treats INFINITY as sleeping switched off.
  space->sleepTimeThreshold = INFINITY;
  space->collisionSlop = (double)0.1f;
  // Both this and collisionSlop are computed in float and then widened, so they hold float-rounded
  // values; 0.9^60 is about 0.0018.
  space->collisionBias = (double)std::pow(0.9f, 60.0f);
  space->collisionPersistence = 3;
  space->userData = nullptr;
  space->staticBody = rbBodyConstructStatic(&space->staticBodyStorage);

  space->stamp = 0;
  space->currDt = 0.0;
  space->bodies = rbPtrArrayCreate();
  space->rousedBodies = rbPtrArrayCreate();
  space->sleepingComponents = rbPtrArrayCreate();
  space->staticShapes = rbBoundsTreeCreate(nullptr);
  // The active index is created over the static one, which is why the two are always replaced and
  // deleted together.
  space->activeShapes = rbBoundsTreeCreate(space->staticShapes);
  rbBoundsTreeSetVelocitySource(space->activeShapes, rbShapeVelocity);
  space->arbiters = rbPtrArrayCreate();
  space->solverPairs = nullptr;
  space->solverPairCapacity = 0;
  space->contactLanes = nullptr;
  space->contactLaneCapacity = 0;
  space->contactBuffersHead = nullptr;
  space->pendingFirst = 0;
  space->pendingCount = 0;
  space->cachedArbiters = rbKeyedSetCreate(rbArbiterMatches);
  space->pooledArbiters = rbPtrArrayCreate();
  space->constraints = rbPtrArrayCreate();
  space->allocatedBuffers = rbPtrArrayCreate();
  space->locked = 0;
  space->pairHandlers = rbKeyedSetCreate(rbHandlerMatches);
  // rbKeyedSetFind returns this value when no registered handler matches.
  rbKeyedSetSetDefaultValue(space->pairHandlers, &rbBuiltinPairHandler);
  space->defaultHandler = rbBuiltinPairHandler;
  space->skipPostStep = 0;
  space->sleepPass = 0;
  return space;
}

rbSpace* rbSpaceCreate() { return rbSpaceConstruct((rbSpace*)rbCalloc(1, sizeof(rbSpace))); }

static void rbFreeElement(void* element, void*) { std::free(element); }

void rbSpaceRelease(rbSpace* space) {
  // While asleep, an arbiter keeps its contacts in a private block. Waking frees that copy in
  // rbSpaceWakeBody, so none is left behind by the deletes below.
  rbSpaceWakeAll(space);
  // The active index goes first because it was built over the static one.
  rbBroadphaseDelete(space->activeShapes);
  rbBroadphaseDelete(space->staticShapes);
  rbPtrArrayDelete(space->bodies);
  rbPtrArrayDelete(space->sleepingComponents);
  rbPtrArrayDelete(space->rousedBodies);
  rbPtrArrayDelete(space->constraints);
  rbKeyedSetDelete(space->cachedArbiters);
  rbPtrArrayDelete(space->arbiters);
  std::free(space->solverPairs);
  std::free(space->contactLanes);
  rbPtrArrayDelete(space->pooledArbiters);
  rbFreeBlocks(space->allocatedBuffers);
  // Registered handlers are freed one by one with free, so each must be its own heap block.
  if (space->pairHandlers) rbKeyedSetForEach(space->pairHandlers, rbFreeElement, nullptr);
  rbKeyedSetDelete(space->pairHandlers);
  *space = rbSpace{};
}

void rbSpaceDelete(rbSpace* space) {
  if (!space) return;
  rbSpaceRelease(space);
  std::free(space);
}

// ---- Membership --------------------------------------------------------------------------------

void rbSpaceInsertBody(rbSpace* space, rbBody* body) {
  rbAssertHard(!rbBodyIsStatic(body),
               "Static bodies cannot be added to a space as they are not meant to be simulated.");
  rbAssertHard(!body->space,
               "This body is already added to a space and cannot be added to another.");
  rbAssertSpaceUnlocked(space);
  rbPtrArrayPush(space->bodies, body);
  body->space = space;
  // Clears any pass mark left from earlier use, so it cannot equal this space's current pass and
  // read as already searched.
  body->groupPass = 0;
}

static void rbSpaceIndexShape(rbSpace* space, rbShape* shape, rbBroadphase* index) {
  rbBody* body = shape->body;
  rbBodyLinkShape(body, shape);
  // The box is refreshed from the body's current pose before insertion, so the index entry does
  // not start from a stale box.
  rbShapeRefresh(shape, body->p, body->rot);
  rbBroadphaseInsert(index, shape, shape->id);
  shape->space = space;
}

void rbSpaceInsertShape(rbSpace* space, rbShape* shape) {
  rbBody* body = shape->body;
  if (rbBodyIsStatic(body)) {
    rbSpaceInsertStaticShape(space, shape);
    return;
  }
  rbAssertHard(!shape->space,
               "This shape is already added to a space and cannot be added to another.");
  rbAssertSpaceUnlocked(space);
  // With the space unlocked, the wake takes effect at once. The body's group is back in the active
  // index before this shape joins it.
  rbBodyWake(body);
  rbSpaceIndexShape(space, shape, space->activeShapes);
}

void rbSpaceInsertStaticShape(rbSpace* space, rbShape* shape) {
  rbAssertHard(!shape->space,
               "This shape is already added to a space and cannot be added to another.");
  rbAssertSpaceUnlocked(space);
  rbSpaceIndexShape(space, shape, space->staticShapes);
}

void rbSpaceInsertConstraint(rbSpace* space, rbConstraint* constraint) {
  rbAssertHard(!constraint->space,
               "This constraint is already added to a space and cannot be added to another.");
  rbAssertSpaceUnlocked(space);
  rbBody* a = constraint->a;
  rbBody* b = constraint->b;
  rbBodyWake(a);
  rbBodyWake(b);
  rbPtrArrayPush(space->constraints, constraint);
  // Each constraint is pushed onto the head of both bodies' lists, through nextA for a and nextB
  // for b.
  constraint->nextA = a->constraintList;
  a->constraintList = constraint;
  constraint->nextB = b->constraintList;
  b->constraintList = constraint;
  constraint->space = space;
}

void rbSpaceDetachBody(rbSpace* space, rbBody* body) {
  rbAssertHard(rbSpaceContainsBody(space, body),
               "Cannot remove a body that was not added to the space. (Removed twice maybe?)");
  rbAssertSpaceUnlocked(space);
  // A sleeping body is not in space->bodies, so it is woken first; otherwise the removal below
  // would not find it.
  rbBodyWake(body);
  rbPtrArrayRemoveItem(space->bodies, body);
  body->space = nullptr;
}

void rbSpaceDetachShape(rbSpace* space, rbShape* shape) {
  rbBody* body = shape->body;
  if (rbBodyIsStatic(body)) {
    rbSpaceDetachStaticShape(space, shape);
    return;
  }
  rbAssertHard(rbSpaceContainsShape(space, shape),
               "Cannot remove a shape that was not added to the space. (Removed twice maybe?)");
  rbAssertSpaceUnlocked(space);
  rbBodyWake(body);
  rbBodyUnlinkShape(body, shape);
  // Drops only the arbiters involving this shape, which runs separate for those not in the cached
  // state.
  rbSpaceDropArbiters(space, body, shape);
  rbBroadphaseRemove(space->activeShapes, shape, shape->id);
  shape->space = nullptr;
}

void rbSpaceDetachStaticShape(rbSpace* space, rbShape* shape) {
  rbAssertHard(rbSpaceContainsShape(space, shape),
               "Cannot remove a static or sleeping shape that was not added to the space. (Removed "
               "twice maybe?)");
  rbAssertSpaceUnlocked(space);
  rbBody* body = shape->body;
  // Wakes the bodies whose arbiters involve this shape, so nothing stays asleep against a shape
  // that is gone.
  if (rbBodyIsStatic(body)) rbBodyActivateStatic(body, shape);
  rbBodyUnlinkShape(body, shape);
  rbSpaceDropArbiters(space, body, shape);
  rbBroadphaseRemove(space->staticShapes, shape, shape->id);
  shape->space = nullptr;
}

void rbSpaceDetachConstraint(rbSpace* space, rbConstraint* constraint) {
  rbAssertHard(
      rbSpaceContainsConstraint(space, constraint),
      "Cannot remove a constraint that was not added to the space. (Removed twice maybe?)");
  rbAssertSpaceUnlocked(space);
  rbBodyWake(constraint->a);
  rbBodyWake(constraint->b);
  rbPtrArrayRemoveItem(space->constraints, constraint);
  rbBodyUnlinkConstraint(constraint->a, constraint);
  rbBodyUnlinkConstraint(constraint->b, constraint);
  constraint->space = nullptr;
}

// ---- Pair handlers -----------------------------------------------------------------------------

void rbSpaceSetDefaultPairHandler(rbSpace* space, rbPairBeginFunc begin,
                                  rbPairPreSolveFunc preSolve, rbPairPostSolveFunc postSolve,
                                  rbPairSeparateFunc separate, void* data) {
  rbAssertSpaceUnlocked(space);
  // The set's default points at storage inside the space, so lookups of unregistered pairs return
  // it for the space's lifetime.
  space->defaultHandler = rbPairHandler{0, 0, begin, preSolve, postSolve, separate, data};
  rbKeyedSetSetDefaultValue(space->pairHandlers, &space->defaultHandler);
}

rbPairHandler* rbSpaceFindPairHandler(rbSpace* space, uint32_t a, uint32_t b) {
  // Asked for every touching pair of every step: most spaces register no handler at all.
  if (space->pairHandlers->entries == 0) return (rbPairHandler*)space->pairHandlers->defaultValue;
  uint32_t types[2] = {a, b};
  // The types are passed in call order; rbHandlerMatches accepts either order.
  return (rbPairHandler*)rbKeyedSetFind(space->pairHandlers, rbPairHash(a, b), types);
}

// ---- Reindexing --------------------------------------------------------------------------------

#define rbAssertReindexUnlocked(space)                                                         \
  rbAssertHard(                                                                                \
      !space->locked,                                                                          \
      "You cannot manually reindex objects while the space is locked. Wait until the current " \
      "query or step is complete.")

void rbSpaceRefreshShape(rbSpace* space, rbShape* shape) {
  rbAssertReindexUnlocked(space);
  rbBody* body = shape->body;
  rbShapeRefresh(shape, body->p, body->rot);
  // The shape may sit in either index, active when its body is awake and static otherwise, so both
  // are asked to refresh.
  rbBroadphaseRefreshEntry(space->activeShapes, shape, shape->id);
  rbBroadphaseRefreshEntry(space->staticShapes, shape, shape->id);
}

void rbSpaceRefreshBodyShapes(rbSpace* space, rbBody* body) {
  for (rbShape* shape = body->shapeList; shape; shape = shape->next)
    rbSpaceRefreshShape(space, shape);
}

static void rbRefreshShapeFromBody(void* entry, void*) {
  rbShape* shape = (rbShape*)entry;
  rbShapeRefresh(shape, shape->body->p, shape->body->rot);
}

void rbSpaceRefreshStatic(rbSpace* space) {
  rbAssertReindexUnlocked(space);
  // Every static shape's world data is recomputed from its body before the index refreshes its
  // entries in one pass.
  rbBroadphaseForEach(space->staticShapes, rbRefreshShapeFromBody, nullptr);
  rbBroadphaseRefreshAll(space->staticShapes);
}

static void rbCopyShapeInto(void* entry, void* index) {
  rbShape* shape = (rbShape*)entry;
  rbBroadphaseInsert((rbBroadphase*)index, shape, shape->id);
}

void rbSpaceSelectSpatialHash(rbSpace* space, double cellSize, int cells) {
  rbBroadphase* staticShapes = rbGridHashCreate(cellSize, cells, nullptr);
  // The new active hash is built over the new static one, matching the construction order used for
  // the trees.
  rbBroadphase* activeShapes = rbGridHashCreate(cellSize, cells, staticShapes);
  rbBroadphaseForEach(space->staticShapes, rbCopyShapeInto, staticShapes);
  rbBroadphaseForEach(space->activeShapes, rbCopyShapeInto, activeShapes);
  // The old pair share bookkeeping, so they go together.
  rbBroadphaseDelete(space->activeShapes);
  rbBroadphaseDelete(space->staticShapes);
  space->staticShapes = staticShapes;
  space->activeShapes = activeShapes;
}

// ---- Lock --------------------------------------------------------------------------------------

void rbSpaceLockBegin(rbSpace* space) { space->locked++; }

void rbSpaceLockEnd(rbSpace* space, bool runWakes) {
  space->locked--;
  rbAssertHard(space->locked >= 0, "Internal Error: Space lock underflow.");
  // Only the outermost unlock with runWakes drains the queue. skipPostStep stops a nested lock and
  // unlock during the drain from starting a second one.
  if (space->locked || !runWakes || space->skipPostStep) return;
  space->skipPostStep = 1;
  rbPtrArray* roused = space->rousedBodies;
  for (int32_t i = 0; i < roused->count; i++) {
    // locked is 0 here, so rbSpaceWakeBody wakes the body at once instead of queueing it again.
    rbSpaceWakeBody(space, (rbBody*)roused->items[i]);
    roused->items[i] = nullptr;
  }
  roused->count = 0;
  space->skipPostStep = 0;
}

void rbSpaceWakeAll(rbSpace* space) {
  // Holding the lock makes every wake below only queue the body; rbSpaceLockEnd then wakes them
  // all in one drain.
  rbSpaceLockBegin(space);
  rbPtrArray* bodies = space->bodies;
  for (int32_t i = 0; i < bodies->count; i++) rbBodyWake((rbBody*)bodies->items[i]);
  // Waking a group's root takes it off the list, so walk the list from its end.
  rbPtrArray* groups = space->sleepingComponents;
  for (int32_t i = groups->count - 1; i >= 0; i--) {
    // Waking a group removes its root from sleepingComponents, so an index past the shrunken list
    // is skipped.
    if (i >= groups->count) continue;
    rbBody* body = (rbBody*)groups->items[i];
    while (body) {
      // next is read before the wake, because waking the root clears every member's node links.
      rbBody* next = body->node.next;
      rbBodyWake(body);
      body = next;
    }
  }
  rbSpaceLockEnd(space, true);
}

// ---- Dropping arbiters -------------------------------------------------------------------------

struct rbDropContext {
  rbSpace* space;
  rbBody* body;
  // A null shape means every arbiter of the body is dropped.
  rbShape* shape;
};

static bool rbKeepUnlessDropped(void* element, void* data) {
  rbArbiter* arb = (rbArbiter*)element;
  rbDropContext* context = (rbDropContext*)data;
  rbBody* body = context->body;
  rbShape* shape = context->shape;
  // Example: with shape S, an arbiter whose bodyB is the body is dropped only if its b is S.
  bool drop = (body == arb->bodyA && (shape == arb->a || !shape)) ||
              (body == arb->bodyB && (shape == arb->b || !shape));
  if (!drop) return true;
  rbSpace* space = context->space;
  // separate is called only for single-shape drops of arbiters not in the cached state; whole-body
  // drops make no callback.
  if (shape && arb->state != rbArbiterStateCached) {
    rbPairHandler* handler =
        rbSpaceFindPairHandler(space, arb->a->collisionType, arb->b->collisionType);
    handler->separate(arb, space, handler->data);
  }
  rbArbiterUnlink(arb);
  rbPtrArrayRemoveItem(space->arbiters, arb);
  rbPtrArrayPush(space->pooledArbiters, arb);
  // The arbiter is unthreaded from its bodies, taken out of the active list and pooled. Returning
  // false removes it from the cache.
  return false;
}

void rbSpaceDropArbiters(rbSpace* space, rbBody* body, rbShape* shape) {
  // The lock keeps separate callbacks from changing membership. Wakes they request run when the
  // lock ends.
  rbSpaceLockBegin(space);
  rbDropContext context = {space, body, shape};
  rbKeyedSetFilter(space->cachedArbiters, rbKeepUnlessDropped, &context);
  rbSpaceLockEnd(space, true);
}
