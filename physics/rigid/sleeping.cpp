#include <cstdlib>
#include <cstring>

#include "physics/rigid/arbiter.h"
#include "physics/rigid/body.h"
#include "physics/rigid/constraint.h"
#include "physics/rigid/report.h"
#include "physics/rigid/space.h"

// Bodies connected through touching contacts or constraints form a group, and a group sleeps only
// as a whole: half a stack asleep would let the other half sink into it. A sleeping body leaves the
// body list, its shapes move to the static index, and its arbiters and constraints leave the
// solver, keeping their contacts in private memory until the group wakes. Static and rogue bodies
// belong to no group: a pile resting on the ground is not tied to every other pile on it.

void rbBodyWake(rbBody* body) {
  if (rbBodyIsRogue(body)) return;
  body->node.idleTime = 0.0;
  rbComponentActivate(body->node.root);
}

void rbComponentActivate(rbBody* root) {
  if (!root || !rbBodyIsAsleep(root)) return;
  rbAssertHard(!rbBodyIsRogue(root), "Internal Error: ComponentActivate() called on a rogue body.");
  rbSpace* space = root->space;
  rbBody* body = root;
  while (body) {
    rbBody* next = body->node.next;
    body->node = rbComponentNode{nullptr, nullptr, 0.0};
    body->groupPass = 0;
    rbSpaceWakeBody(space, body);
    body = next;
  }
  rbPtrArrayRemoveItem(space->sleepingComponents, root);
}

void rbBodyActivateStatic(rbBody* body, rbShape* shape) {
  rbAssertHard(rbBodyIsStatic(body), "rbBodyActivateStatic() called on a non-static body.");
  rbArbiter* arb = body->arbiterList;
  while (arb) {
    rbArbiter* next = rbArbiterNext(arb, body);
    if (!shape || shape == arb->a || shape == arb->b)
      rbBodyWake(arb->bodyA == body ? arb->bodyB : arb->bodyA);
    arb = next;
  }
}

// The arbiters and constraints a body carries in and out of the solver: those whose first body
// is this one, or a static body (which never sleeps or wakes itself).
static bool rbBodyOwnsLink(const rbBody* body, const rbBody* first) {
  return first == body || rbBodyIsStatic(first);
}

void rbSpaceWakeBody(rbSpace* space, rbBody* body) {
  rbAssertHard(!rbBodyIsRogue(body), "Internal error: Attempting to activate a rouge body.");
  if (space->locked) {
    if (!rbPtrArrayContains(space->rousedBodies, body)) rbPtrArrayPush(space->rousedBodies, body);
    return;
  }
  rbPtrArrayPush(space->bodies, body);
  for (rbShape* shape = body->shapeList; shape; shape = shape->next) {
    rbBroadphaseRemove(space->staticShapes, shape, shape->id);
    rbBroadphaseInsert(space->activeShapes, shape, shape->id);
  }
  for (rbArbiter* arb = body->arbiterList; arb; arb = rbArbiterNext(arb, body)) {
    if (!rbBodyOwnsLink(body, arb->bodyA)) continue;
    rbSolverContact* contacts = rbSpaceContactSlice(space);
    if (arb->count > 0)
      std::memcpy(contacts, arb->contacts, (size_t)arb->count * sizeof(rbSolverContact));
    rbSpaceUseContacts(space, arb->count);
    std::free(arb->contacts);
    arb->contacts = contacts;
    rbShapePairKey key = {arb->a, arb->b};
    rbKeyedSetInsert(space->cachedArbiters, rbShapePairHash(arb->a, arb->b), &key, arb, nullptr);
    arb->stamp = space->stamp;
    arb->handler = rbSpaceFindPairHandler(space, arb->a->collisionType, arb->b->collisionType);
    rbPtrArrayPush(space->arbiters, arb);
  }
  for (rbConstraint* c = body->constraintList; c; c = rbConstraintNext(c, body)) {
    if (rbBodyOwnsLink(body, c->a)) rbPtrArrayPush(space->constraints, c);
  }
}

void rbSpaceSleepBody(rbSpace* space, rbBody* body) {
  rbAssertHard(!rbBodyIsRogue(body), "Internal error: Attempting to deactivate a rouge body.");
  rbPtrArrayRemoveItem(space->bodies, body);
  for (rbShape* shape = body->shapeList; shape; shape = shape->next) {
    rbBroadphaseRemove(space->activeShapes, shape, shape->id);
    rbBroadphaseInsert(space->staticShapes, shape, shape->id);
  }
  for (rbArbiter* arb = body->arbiterList; arb; arb = rbArbiterNext(arb, body)) {
    if (!rbBodyOwnsLink(body, arb->bodyA)) continue;
    rbShapePairKey key = {arb->a, arb->b};
    rbKeyedSetRemove(space->cachedArbiters, rbShapePairHash(arb->a, arb->b), &key);
    rbPtrArrayRemoveItem(space->arbiters, arb);
    rbSolverContact* copy = (rbSolverContact*)rbCalloc((size_t)arb->count, sizeof(rbSolverContact));
    if (arb->count > 0)
      std::memcpy(copy, arb->contacts, (size_t)arb->count * sizeof(rbSolverContact));
    arb->contacts = copy;
  }
  for (rbConstraint* c = body->constraintList; c; c = rbConstraintNext(c, body)) {
    if (rbBodyOwnsLink(body, c->a)) rbPtrArrayRemoveItem(space->constraints, c);
  }
}

double rbBodyMotionEnergy(const rbBody* body) {
  double vsq = rbVecDot(body->v, body->v);
  double wsq = body->w * body->w;
  return (vsq != 0.0 ? vsq * body->m : 0.0) + (wsq != 0.0 ? wsq * body->i : 0.0);
}

static void rbArbiterThreadPush(rbArbiter* arb, rbBody* body) {
  rbArbiterThread* thread = rbArbiterThreadFor(arb, body);
  rbArbiter* head = body->arbiterList;
  thread->next = head;
  thread->prev = nullptr;
  if (head) rbArbiterThreadFor(head, body)->prev = arb;
  body->arbiterList = arb;
}

static bool rbBodyIsRogueDynamic(const rbBody* body) {
  return rbBodyIsRogue(body) && !rbBodyIsStatic(body);
}

// Depth first through contacts, then constraints; rogue bodies (static ones included) end it.
// Returns true as soon as the group shows a body that is not idle long enough, or one that an
// earlier search of this pass found in such a group: the group stays awake then, and the rest of
// it need not be visited. A search that returns false has gathered the whole group behind root.
static bool rbGroupFillUntilActive(rbBody* root, rbBody* body, uint16_t pass, double threshold) {
  if (rbBodyIsRogue(body) || body->node.root) return false;
  if (body->groupPass == pass) return true;
  body->groupPass = pass;
  body->node.root = root;
  if (body != root) {
    body->node.next = root->node.next;
    root->node.next = body;
  }
  if (body->node.idleTime < threshold) return true;
  for (rbArbiter* arb = body->arbiterList; arb; arb = rbArbiterNext(arb, body))
    if (rbGroupFillUntilActive(root, arb->bodyA == body ? arb->bodyB : arb->bodyA, pass, threshold))
      return true;
  for (rbConstraint* c = body->constraintList; c; c = rbConstraintNext(c, body))
    if (rbGroupFillUntilActive(root, c->a == body ? c->b : c->a, pass, threshold)) return true;
  return false;
}

// The bodies gathered by a search that found the group awake: they keep only their pass mark.
static void rbGroupRelease(rbBody* root) {
  rbBody* body = root;
  while (body) {
    rbBody* next = body->node.next;
    body->node.root = nullptr;
    body->node.next = nullptr;
    body = next;
  }
}

void rbSpaceUpdateSleepGroups(rbSpace* space, double dt) {
  const bool sleeping = space->sleepTimeThreshold != INFINITY;
  rbPtrArray* bodies = space->bodies;
  if (sleeping) {
    double dv = space->idleSpeedThreshold;
    double dvsq = dv != 0.0 ? dv * dv : rbVecLengthSq(space->gravity) * dt * dt;
    for (int32_t i = 0; i < bodies->count; i++) {
      rbBody* body = (rbBody*)bodies->items[i];
      double threshold = dvsq != 0.0 ? body->m * dvsq : 0.0;
      body->node.idleTime = rbBodyMotionEnergy(body) > threshold ? 0.0 : body->node.idleTime + dt;
    }
  }

  // Arbiters woken in this loop are appended to the list, but they are still threaded from before
  // their group slept: only the arbiters found by this step's collision are threaded here.
  rbPtrArray* arbiters = space->arbiters;
  const int32_t found = arbiters->count;
  for (int32_t i = 0; i < found; i++) {
    rbArbiter* arb = (rbArbiter*)arbiters->items[i];
    rbBody* a = arb->bodyA;
    rbBody* b = arb->bodyB;
    if (sleeping) {
      if (rbBodyIsRogueDynamic(b) || rbBodyIsAsleep(a)) rbBodyWake(a);
      if (rbBodyIsRogueDynamic(a) || rbBodyIsAsleep(b)) rbBodyWake(b);
    }
    rbArbiterThreadPush(arb, a);
    rbArbiterThreadPush(arb, b);
  }
  if (!sleeping) return;

  rbPtrArray* constraints = space->constraints;
  for (int32_t i = 0; i < constraints->count; i++) {
    rbConstraint* c = (rbConstraint*)constraints->items[i];
    if (rbBodyIsRogueDynamic(c->b)) rbBodyWake(c->a);
    if (rbBodyIsRogueDynamic(c->a)) rbBodyWake(c->b);
  }

  // A group is searched from its first body in the list, which a sleeping group also keeps as its
  // root. Most awake groups show a moving body within a few steps of the search; the marks of the
  // pass keep every later body of the group from searching it again.
  if (++space->sleepPass == 0) space->sleepPass = 1;
  const uint16_t pass = space->sleepPass;
  for (int32_t i = 0; i < bodies->count;) {
    rbBody* body = (rbBody*)bodies->items[i];
    if (!body->node.root && body->groupPass != pass) {
      if (rbGroupFillUntilActive(body, body, pass, space->sleepTimeThreshold)) {
        rbGroupRelease(body);
      } else {
        rbPtrArrayPush(space->sleepingComponents, body);
        for (rbBody* member = body; member; member = member->node.next)
          rbSpaceSleepBody(space, member);
        continue;  // the list shrank into this index
      }
    }
    body->node.root = nullptr;
    body->node.next = nullptr;
    i++;
  }
}
