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

// Two cache lines (the pools carve arbiters from line-aligned blocks): the first holds what the
// solver and the per-step keep-or-drop pass read, the second the pair and the contact graph.
struct rbArbiter {
  rbBody* bodyA;
  rbBody* bodyB;
  rbSolverContact* contacts;
  int32_t count;
  int32_t state;     // rbArbiterState
  double u;          // product of the frictions
  rbVec2 surfaceVr;  // a's surface velocity minus b's
  uint32_t stamp;
  int32_t swapped;
  double e;  // product of the elasticities
  rbShape* a;
  rbShape* b;
  rbArbiterThread threadA;
  rbArbiterThread threadB;
  rbPairHandler* handler;
};
static_assert(sizeof(rbArbiter) == 128);

// The thread of the arbiter that belongs to body.
inline rbArbiterThread* rbArbiterThreadFor(rbArbiter* arb, const rbBody* body) {
  return arb->bodyA == body ? &arb->threadA : &arb->threadB;
}
inline rbArbiter* rbArbiterNext(rbArbiter* arb, const rbBody* body) {
  return rbArbiterThreadFor(arb, body)->next;
}

// The contacts of an arbiter or of a shape query, as the caller reads them.
struct rbContactSet {
  int32_t count;
  struct {
    rbVec2 point;
    rbVec2 normal;
    double depth;
  } points[4];
};

void rbArbiterConstruct(rbArbiter* arb, rbShape* a, rbShape* b);
// Removes the arbiter from both bodies' arbiter lists.
void rbArbiterUnlink(rbArbiter* arb);
// 0 once the pair has separated (cached), else the contact count.
int rbArbiterGetCount(const rbArbiter* arb);
// Read from the side of the body the swapped flag names.
rbVec2 rbArbiterReadNormal(const rbArbiter* arb, int i);
rbVec2 rbArbiterReadPoint(const rbArbiter* arb, int i);
double rbArbiterReadDepth(const rbArbiter* arb, int i);
rbContactSet rbArbiterReadContacts(const rbArbiter* arb);
rbVec2 rbArbiterSumImpulses(const rbArbiter* arb);
inline bool rbArbiterIsFirst(const rbArbiter* arb) {
  return arb->state == rbArbiterStateFirstContact;
}
inline void rbArbiterSetIgnored(rbArbiter* arb) { arb->state = rbArbiterStateIgnore; }

// Stores the contacts and pair data of this step; a cached pair touching again starts over as a
// first contact, keeping the accumulated impulses of contacts whose ids match.
void rbArbiterRefresh(rbArbiter* arb, rbSolverContact* contacts, int count, rbPairHandler* handler,
                      rbShape* a, rbShape* b);
void rbArbiterPrepare(rbArbiter* arb, double dt, double slop, double bias);
void rbArbiterReapply(rbArbiter* arb, double dtRatio);
void rbArbiterSolve(rbArbiter* arb);

// Two contacts side by side, one in each lane: what the side-by-side solver reads in every
// iteration, each value with one load (rbSolverPairsFillLanes).
struct alignas(16) rbContactLanes {
  double nx[2], ny[2];
  double r1x[2], r1y[2], r2x[2], r2y[2];
  double nMass[2], tMass[2], bounce[2], bias[2];
  double jnAcc[2], jtAcc[2], jBiasAcc[2];
};

// What one arbiter gives the solver in each iteration, copied out in solving order before the
// iterations so that they stream through one array instead of visiting pooled arbiters. Whether a
// body has a response proxy is read at the copy; withNext is set by the step once the order is
// final. The rows of joined pairs follow one another in the pairs' order, so the solver walks
// them alongside instead of each record pointing to its own: every byte of a record is read in
// every iteration.
struct rbSolverPair {
  rbBody* a;
  rbBody* b;
  rbSolverContact* contacts;
  int32_t count;
  uint8_t proxied;
  uint8_t withNext;
  double u;
  rbVec2 surfaceVr;
};
inline rbSolverPair rbSolverPairOf(const rbArbiter* arb) {
  return rbSolverPair{arb->bodyA,
                      arb->bodyB,
                      arb->contacts,
                      arb->count,
                      arb->bodyA->responseProxy || arb->bodyB->responseProxy,
                      0,
                      arb->u,
                      arb->surfaceVr};
}
void rbSolverPairSolve(const rbSolverPair* pair);
// Two pairs without proxies that share no movable body, solved side by side: the same bits as
// solving first one and then the other. Their first contacts (as many as the shorter pair has:
// the lane count) are copied to rows of lanes, solved there and drained back; the solve returns
// the lane count.
int rbSolverPairsLaneCount(const rbSolverPair* first, const rbSolverPair* second);
void rbSolverPairsFillLanes(const rbSolverPair* first, const rbSolverPair* second,
                            rbContactLanes* lanes);
int rbSolverPairsSolveTogether(const rbSolverPair* first, const rbSolverPair* second,
                               rbContactLanes* lanes);
void rbSolverPairsDrainLanes(const rbSolverPair* first, const rbSolverPair* second,
                             const rbContactLanes* lanes);

// Equal and opposite impulse j on the pair at offsets r1 and r2 (j acts on b, -j on a). A body
// with a response proxy passes a transformed copy on to it.
void rbApplyPairImpulseWithProxies(rbBody* a, rbBody* b, rbVec2 r1, rbVec2 r2, rbVec2 j);
void rbApplyPairBiasImpulseWithProxies(rbBody* a, rbBody* b, rbVec2 r1, rbVec2 r2, rbVec2 j);

// The pair without proxies is the solver's common case: kept inline, in the same order of
// operations as the general path.
inline void rbPushImpulseTo(rbVec2& v, double& w, double mInv, double iInv, rbVec2 j, rbVec2 r) {
  v = rbVecAdd(v, rbVecScale(j, mInv));
  w += iInv * rbVecCross(r, j);
}
inline void rbApplyPairImpulse(rbBody* a, rbBody* b, rbVec2 r1, rbVec2 r2, rbVec2 j) {
  if (a->responseProxy || b->responseProxy) {
    rbApplyPairImpulseWithProxies(a, b, r1, r2, j);
    return;
  }
  rbPushImpulseTo(a->v, a->w, a->mInv, a->iInv, rbVecNeg(j), r1);
  rbPushImpulseTo(b->v, b->w, b->mInv, b->iInv, j, r2);
}
inline void rbApplyPairBiasImpulse(rbBody* a, rbBody* b, rbVec2 r1, rbVec2 r2, rbVec2 j) {
  if (a->responseProxy || b->responseProxy) {
    rbApplyPairBiasImpulseWithProxies(a, b, r1, r2, j);
    return;
  }
  rbPushImpulseTo(a->vBias, a->wBias, a->mInv, a->iInv, rbVecNeg(j), r1);
  rbPushImpulseTo(b->vBias, b->wBias, b->mInv, b->iInv, j, r2);
}
void rbProxyImpulse(rbBody* body, rbVec2 j, rbVec2 r);
void rbProxyBiasImpulse(rbBody* body, rbVec2 j, rbVec2 r);
