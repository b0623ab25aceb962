#pragma once
// A space is one physics world: the awake bodies it integrates, the shapes of its two broad-phase
// indexes (active shapes move, static and sleeping ones do not), its constraints, the arbiters
// that remember touching pairs, the contact memory and the solver settings. The settings at the
// top are plain fields that the owner writes directly.
//
// Membership never changes while a step or a query runs: those raise the lock count, and the
// membership operations refuse a locked space. Wakes asked for under the lock wait in the roused
// list until the lock is released.

#include <cstdint>

#include "physics/rigid/arbiter.h"
#include "physics/rigid/body.h"
#include "physics/rigid/broadphase_internal.h"
#include "physics/rigid/collide_internal.h"
#include "physics/rigid/constraint.h"
#include "physics/rigid/keyed_set_internal.h"
#include "physics/rigid/ptr_array_internal.h"
#include "physics/rigid/shape.h"

typedef bool (*rbPairBeginFunc)(rbArbiter* arb, rbSpace* space, void* data);
typedef bool (*rbPairPreSolveFunc)(rbArbiter* arb, rbSpace* space, void* data);
typedef void (*rbPairPostSolveFunc)(rbArbiter* arb, rbSpace* space, void* data);
typedef void (*rbPairSeparateFunc)(rbArbiter* arb, rbSpace* space, void* data);

struct rbPairHandler {
  uint32_t a;
  uint32_t b;
  rbPairBeginFunc begin;
  rbPairPreSolveFunc preSolve;
  rbPairPostSolveFunc postSolve;
  rbPairSeparateFunc separate;
  void* data;
};

// Accepts every pair and observes nothing; shared by all spaces.
extern rbPairHandler rbBuiltinPairHandler;

// Contact memory: blocks chained in a ring whose head is the newest. A block is reused once every
// arbiter that could still point into it has timed out.
enum { RB_CONTACTS_PER_BLOCK = 240 };
struct rbContactBlock {
  uint32_t stamp;
  rbContactBlock* next;
  int32_t used;
  rbSolverContact contacts[RB_CONTACTS_PER_BLOCK];
};
// As many contacts as fit in a pooled block beside the header.
static_assert(sizeof(rbContactBlock) <= 32768 &&
              sizeof(rbContactBlock) + sizeof(rbSolverContact) > 32768);

// A touching pair whose arbiter is looked up a few pairs later, once the memory on the way to it
// has been fetched (step.cpp).
struct rbPendingPair {
  rbShape* a;
  rbShape* b;
  rbSolverContact* contacts;
  int32_t count;
  rbHashValue hash;
  const void* probe;  // the last record on the way to the arbiter that was fetched
  int32_t stage;
};
enum { RB_PENDING_PAIRS = 6 };

struct rbSpace {
  int32_t iterations;
  rbVec2 gravity;
  double damping;                 // fraction of velocity kept per second
  double idleSpeedThreshold;      // 0: derived from gravity
  double sleepTimeThreshold;      // +infinity: sleeping off
  double collisionSlop;           // allowed penetration
  double collisionBias;           // fraction of penetration left after one second
  uint32_t collisionPersistence;  // steps an untouched arbiter is kept
  void* userData;
  rbBody* staticBody;

  uint32_t stamp;
  double currDt;
  rbPtrArray* bodies;              // awake simulated bodies
  rbPtrArray* rousedBodies;        // waiting for the lock release
  rbPtrArray* sleepingComponents;  // roots of the sleeping groups
  rbBroadphase* staticShapes;
  rbBroadphase* activeShapes;
  rbPtrArray* arbiters;       // solved in the current step
  rbSolverPair* solverPairs;  // the step's copy of the arbiters for the solver, in their order
  int32_t solverPairCapacity;
  rbContactLanes* contactLanes;  // the contacts of the pairs solved side by side, as rows
  int32_t contactLaneCapacity;
  rbContactBlock* contactBuffersHead;
  rbPendingPair pendingPairs[RB_PENDING_PAIRS];  // a ring, oldest first from pendingFirst
  int32_t pendingFirst;
  int32_t pendingCount;
  rbKeyedSet* cachedArbiters;  // keyed by the pair hash of the two shape addresses
  rbPtrArray* pooledArbiters;
  rbPtrArray* constraints;
  rbPtrArray* allocatedBuffers;  // contact and arbiter blocks
  int32_t locked;
  rbKeyedSet* pairHandlers;  // keyed by the pair hash of the two collision types
  rbPairHandler defaultHandler;
  int32_t skipPostStep;  // guards the wake pass of the lock release
  uint16_t sleepPass;    // counts the sleeping passes, never 0 (sleeping.cpp)
  rbBody staticBodyStorage;
};

rbSpace* rbSpaceConstruct(rbSpace* space);
rbSpace* rbSpaceCreate();
// Frees what the space owns; bodies, shapes and constraints stay with their owner.
void rbSpaceRelease(rbSpace* space);
void rbSpaceDelete(rbSpace* space);  // null is accepted

void rbSpaceInsertBody(rbSpace* space, rbBody* body);
void rbSpaceInsertShape(rbSpace* space, rbShape* shape);
void rbSpaceInsertStaticShape(rbSpace* space, rbShape* shape);
void rbSpaceInsertConstraint(rbSpace* space, rbConstraint* constraint);
void rbSpaceDetachBody(rbSpace* space, rbBody* body);
void rbSpaceDetachShape(rbSpace* space, rbShape* shape);
void rbSpaceDetachStaticShape(rbSpace* space, rbShape* shape);
void rbSpaceDetachConstraint(rbSpace* space, rbConstraint* constraint);
inline bool rbSpaceContainsBody(const rbSpace* space, const rbBody* body) {
  return body->space == space;
}
inline bool rbSpaceContainsShape(const rbSpace* space, const rbShape* shape) {
  return shape->space == space;
}
inline bool rbSpaceContainsConstraint(const rbSpace* space, const rbConstraint* constraint) {
  return constraint->space == space;
}

void rbSpaceSetDefaultPairHandler(rbSpace* space, rbPairBeginFunc begin,
                                  rbPairPreSolveFunc preSolve, rbPairPostSolveFunc postSolve,
                                  rbPairSeparateFunc separate, void* data);
rbPairHandler* rbSpaceFindPairHandler(rbSpace* space, uint32_t a, uint32_t b);

void rbSpaceRefreshShape(rbSpace* space, rbShape* shape);
void rbSpaceRefreshBodyShapes(rbSpace* space, rbBody* body);
void rbSpaceRefreshStatic(rbSpace* space);
// Moves every shape into a pair of grid hashes (cells rounded up to the next prime).
void rbSpaceSelectSpatialHash(rbSpace* space, double cellSize, int cells);

void rbSpaceLockBegin(rbSpace* space);
// With runWakes, the last release wakes the bodies roused under the lock.
void rbSpaceLockEnd(rbSpace* space, bool runWakes);
void rbSpaceWakeAll(rbSpace* space);
// Drops the cached arbiters of body (only those through shape when it is not null).
void rbSpaceDropArbiters(rbSpace* space, rbBody* body, rbShape* shape);

void rbSpaceStep(rbSpace* space, double dt);

// An unordered shape pair names its cached arbiter; the hash is the same either way round.
struct rbShapePairKey {
  rbShape* a;
  rbShape* b;
};
rbHashValue rbShapePairHash(const rbShape* a, const rbShape* b);

// Sleeping groups.
void rbSpaceWakeBody(rbSpace* space, rbBody* body);
void rbSpaceSleepBody(rbSpace* space, rbBody* body);
void rbSpaceUpdateSleepGroups(rbSpace* space, double dt);
void rbBodyActivateStatic(rbBody* body, rbShape* shape);
double rbBodyMotionEnergy(const rbBody* body);

// The step's contact memory (shared by the step and the wake of a sleeping group).
void rbSpacePushFreshContactBlock(rbSpace* space);
// Room for one more pair's contacts at the head of the ring.
rbSolverContact* rbSpaceContactSlice(rbSpace* space);
void rbSpaceUseContacts(rbSpace* space, int count);
