#pragma once
// An arbiter remembers one touching shape pair across steps, and sits in the arbiter lists of
// both its bodies (the contact graph).

#include <cstdint>

#include "physics/rigid/body.h"

struct rbShape;
struct rbSolverContact;
struct rbPairHandler;

enum rbArbiterState {
  rbArbiterStateFirstContact = 0,
  rbArbiterStateNormal = 1,
  rbArbiterStateIgnore = 2,
  rbArbiterStateCached = 3,
};

struct rbArbiterThread {
  rbArbiter* next;
  rbArbiter* prev;
};

struct rbArbiter {
  double e;           // product of the elasticities
  double u;           // product of the frictions
  rbVec2 surfaceVr;   // a's surface velocity minus b's
  rbShape* a;
  rbShape* b;
  rbBody* bodyA;
  rbBody* bodyB;
  rbArbiterThread threadA;
  rbArbiterThread threadB;
  int32_t count;
  rbSolverContact* contacts;
  uint32_t stamp;
  rbPairHandler* handler;
  int32_t swapped;
  int32_t state;  // rbArbiterState
};

// The thread of the arbiter that belongs to body.
inline rbArbiterThread* rbArbiterThreadFor(rbArbiter* arb, const rbBody* body) {
  return arb->bodyA == body ? &arb->threadA : &arb->threadB;
}
inline rbArbiter* rbArbiterNext(rbArbiter* arb, const rbBody* body) {
  return rbArbiterThreadFor(arb, body)->next;
}
