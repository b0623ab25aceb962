/*
 * Keeps the contact pair between two shapes and solves its contacts. An arbiter is threaded into
 * each body's doubly linked arbiter list, reads its contacts back, and carries accumulated
 * impulses from one set of contacts to the next by contact id. In each step, rbArbiterRefresh
 * installs the new contacts, rbArbiterPrepare derives offsets, effective masses, bias and bounce,
 * rbArbiterReapply replays the carried impulses, and the solve functions then iterate with clamped
 * accumulated impulses. Pairs without response proxies keep both bodies' velocities in registers.
 * Proxied pairs go through memory. Two independent pairs can share SSE lanes, and the proxy
 * helpers forward each impulse to a body's proxy.
 */
#include "physics/rigid/arbiter.h"

#include "physics/rigid/collide_internal.h"
#include "physics/rigid/lanes_internal.h"
#include "physics/rigid/report.h"
#include "physics/rigid/shape.h"
#include "physics/rigid/space.h"

// ---- Contact graph -----------------------------------------------------------------------------

void rbArbiterConstruct(rbArbiter* arb, rbShape* a, rbShape* b) {
  *arb = rbArbiter{};
  // The reset before this leaves contacts null and count zero, so the first rbArbiterRefresh has
  // no old contacts to carry impulses from.
  arb->a = a;
  arb->b = b;
  arb->bodyA = a->body;
  arb->bodyB = b->body;
  // A new arbiter starts as first contact, which makes rbArbiterReapply skip it.
  arb->state = rbArbiterStateFirstContact;
}

// Each arbiter holds one prev/next thread per body, chosen by rbArbiterThreadFor, so it sits in
// both bodies' lists at once and is removed from each separately.
static void rbArbiterUnthread(rbArbiter* arb, rbBody* body) {
  rbArbiterThread* thread = rbArbiterThreadFor(arb, body);
  rbArbiter* prev = thread->prev;
  rbArbiter* next = thread->next;
  // With no predecessor the arbiter is the list head only if the body points at it. Otherwise it
  // was never linked, and the body's list is left alone.
  if (prev) {
    rbArbiterThreadFor(prev, body)->next = next;
  } else if (body->arbiterList == arb) {
    body->arbiterList = next;
  }
  if (next) rbArbiterThreadFor(next, body)->prev = prev;
  // Clearing the links means a second call finds no neighbours and changes the list only if the
  // arbiter is still its head.
  thread->prev = nullptr;
  thread->next = nullptr;
}

// Removes the arbiter from both bodies' lists, bodyA first.
void rbArbiterUnlink(rbArbiter* arb) {
  rbArbiterUnthread(arb, arb->bodyA);
  rbArbiterUnthread(arb, arb->bodyB);
}

// ---- Reading -----------------------------------------------------------------------------------

int rbArbiterGetCount(const rbArbiter* arb) {
  // A cached arbiter reports zero contacts even though count keeps its old value, so every indexed
  // read on it fails the index assertion.
  return arb->state == rbArbiterStateCached ? 0 : arb->count;
}

// This is a hard assertion that i lies in [0, rbArbiterGetCount), used by the three single-contact
// readers.
#define rbAssertContactIndex(arb, i)                 \
  rbAssertHard(0 <= i && i < rbArbiterGetCount(arb), \
               "Index error: The specified contact index is invalid for this arbiter")

rbVec2 rbArbiterReadNormal(const rbArbiter* arb, int i) {
  rbAssertContactIndex(arb, i);
  rbVec2 n = arb->contacts[i].n;
  // The normal is negated when shape a's collision type differs from the handler's first type, so
  // its sign follows the handler's order of the pair rather than the arbiter's.
  return arb->swapped ? rbVecNeg(n) : n;
}

rbVec2 rbArbiterReadPoint(const rbArbiter* arb, int i) {
  rbAssertContactIndex(arb, i);
  return arb->contacts[i].p;
}

double rbArbiterReadDepth(const rbArbiter* arb, int i) {
  rbAssertContactIndex(arb, i);
  return arb->contacts[i].dist;
}

// Copies point, normal and depth of each counted contact; a cached arbiter yields a set with count
// 0.
rbContactSet rbArbiterReadContacts(const rbArbiter* arb) {
  rbContactSet set = {};
  set.count = rbArbiterGetCount(arb);
  for (int i = 0; i < set.count; i++) {
    set.points[i].point = arb->contacts[i].p;
    set.points[i].normal = arb->contacts[i].n;
    set.points[i].depth = arb->contacts[i].dist;
  }
  return set;
}

// Each contact's impulse is jnAcc along n plus jtAcc along perp(n). For n = (0, 1), jnAcc = 2 and
// jtAcc = 0.5, that gives (-0.5, 2), and the total is negated unless the pair is swapped.
rbVec2 rbArbiterSumImpulses(const rbArbiter* arb) {
  rbVec2 sum = rbV(0.0, 0.0);
  for (int i = 0; i < rbArbiterGetCount(arb); i++) {
    const rbSolverContact* con = &arb->contacts[i];
    sum = rbVecAdd(sum, rbVecRotate(con->n, rbV(con->jnAcc, con->jtAcc)));
  }
  return arb->swapped ? sum : rbVecNeg(sum);
}

// ---- Solver ------------------------------------------------------------------------------------

void rbArbiterRefresh(rbArbiter* arb, rbSolverContact* contacts, int count, rbPairHandler* handler,
                      rbShape* a, rbShape* b) {
  // Warm start: every new contact whose id matches an old one takes over its accumulated normal
  // and friction impulses. The search compares all old and new contacts pairwise, and a new
  // contact with no match keeps whatever it already held.
  if (arb->contacts) {
    for (int i = 0; i < arb->count; i++) {
      const rbSolverContact* old = &arb->contacts[i];
      for (int j = 0; j < count; j++) {
        if (contacts[j].id != old->id) continue;
        contacts[j].jnAcc = old->jnAcc;
        contacts[j].jtAcc = old->jtAcc;
      }
    }
  }
  arb->contacts = contacts;
  arb->count = count;
  arb->handler = handler;
  // Records whether the shapes are in the opposite order to the handler's types; normal and
  // impulse readers flip signs by it.
  arb->swapped = (a->collisionType != handler->a);
  // Restitution and friction combine by product, for example 0.5 and 0.8 give 0.4.
  arb->e = a->e * b->e;
  arb->u = a->u * b->u;
  // Relative surface velocity enters only the tangent velocity, so it drives friction and not the
  // normal impulse.
  arb->surfaceVr = rbVecSub(a->surfaceV, b->surfaceV);
  arb->a = a;
  arb->b = b;
  arb->bodyA = a->body;
  arb->bodyB = b->body;
  // A cached arbiter that gets contacts again is treated as a first contact, so Reapply does not
  // replay its impulses this step.
  if (arb->state == rbArbiterStateCached) arb->state = rbArbiterStateFirstContact;
}

// How hard the body resists an impulse along n at offset r.
static double rbBodyImpulseResistance(const rbBody* body, rbVec2 r, rbVec2 n) {
  // The quantity is mInv + iInv·(r×n)²; an immovable body has zero mInv and iInv and adds nothing.
  double rcn = rbVecCross(r, n);
  return body->mInv + body->iInv * rcn * rcn;
}

// Effective mass along n. For example, two bodies with mInv = 1, iInv = 0 give 1/(1+1) = 0.5.
static double rbPairMass(const rbBody* a, const rbBody* b, rbVec2 r1, rbVec2 r2, rbVec2 n) {
  return 1.0 / (rbBodyImpulseResistance(a, r1, n) + rbBodyImpulseResistance(b, r2, n));
}

// This is the velocity of the contact point on b relative to a, each point moving at v +
// perp(r)·w.
static rbVec2 rbPairVelocity(const rbBody* a, const rbBody* b, rbVec2 r1, rbVec2 r2) {
  rbVec2 v1 = rbVecAdd(a->v, rbVecScale(rbVecPerp(r1), a->w));
  rbVec2 v2 = rbVecAdd(b->v, rbVecScale(rbVecPerp(r2), b->w));
  return rbVecSub(v2, v1);
}

// Must run after rbArbiterRefresh and before any solve, since the solvers read r1, r2, nMass,
// tMass, bias and bounce from here.
void rbArbiterPrepare(rbArbiter* arb, double dt, double slop, double bias) {
  rbBody* a = arb->bodyA;
  rbBody* b = arb->bodyB;
  for (int i = 0; i < arb->count; i++) {
    rbSolverContact* con = &arb->contacts[i];
    con->r1 = rbVecSub(con->p, a->p);
    con->r2 = rbVecSub(con->p, b->p);
    con->nMass = rbPairMass(a, b, con->r1, con->r2, con->n);
    con->tMass = rbPairMass(a, b, con->r1, con->r2, rbVecPerp(con->n));
    // Only penetration beyond slop is pushed out. For dist = -0.3, slop = 0.1, bias = 0.2 and dt =
    // 0.1: min(0, -0.2) = -0.2, so the bias becomes 0.4. Any dist ≥ -slop gives 0.
    con->bias = -bias * rbFMin(0.0, con->dist + slop) / dt;
    // The bias accumulator starts fresh each step, unlike jnAcc and jtAcc, which are carried over
    // by Refresh.
    con->jBiasAcc = 0.0;
    // The approach velocity is taken before any impulse of this step and scaled by e. The solver
    // then drives the normal velocity towards -bounce.
    con->bounce = rbVecDot(rbPairVelocity(a, b, con->r1, con->r2), con->n) * arb->e;
  }
}

// Replays the carried impulses scaled by dtRatio, using the plain pair impulse without proxies. It
// needs r1 and r2 from rbArbiterPrepare.
void rbArbiterReapply(rbArbiter* arb, double dtRatio) {
  if (arb->state == rbArbiterStateFirstContact) return;
  for (int i = 0; i < arb->count; i++) {
    rbSolverContact* con = &arb->contacts[i];
    rbVec2 j = rbVecRotate(con->n, rbV(con->jnAcc, con->jtAcc));
    rbApplyPairImpulse(arb->bodyA, arb->bodyB, con->r1, con->r2, rbVecScale(j, dtRatio));
  }
}

// The contact's accumulated impulses, clamped, from the relative velocities along the normal (bias
// and true) and the tangent; returns how much each changed.
struct rbImpulseSteps {
  double bias;
  double normal;
  double tangent;
};
[[gnu::always_inline]] static inline rbImpulseSteps rbAccumulateImpulses(rbSolverContact* con,
                                                                         double u, double vbn,
                                                                         double vrn, double vrt) {
  double jbnOld = con->jBiasAcc;
  // Accumulated totals are clamped rather than single steps, so a later iteration may take back
  // earlier impulse but the total never pulls the bodies together.
  con->jBiasAcc = rbFMax(jbnOld + (con->bias - vbn) * con->nMass, 0.0);

  double jnOld = con->jnAcc;
  // For example, with nMass = 0.5, vrn = -2, bounce = -1 and jnOld = 0, the new accumulated
  // impulse is -(-3)·0.5 = 1.5.
  con->jnAcc = rbFMax(jnOld - (con->bounce + vrn) * con->nMass, 0.0);

  // The friction limit uses the normal impulse just updated, keeping the tangent total within
  // ±u·jn.
  double jtMax = u * con->jnAcc;
  double jtOld = con->jtAcc;
  con->jtAcc = rbFClamp(jtOld - vrt * con->tMass, -jtMax, jtMax);
  // Returns the changes, not the totals: only the difference is applied to the bodies, since
  // earlier iterations already applied the rest.
  return rbImpulseSteps{con->jBiasAcc - jbnOld, con->jnAcc - jnOld, con->jtAcc - jtOld};
}

// One contact's impulses, given the velocities of its two bodies; returns the bias impulse and
// the velocity impulse that act on b (their opposites act on a).
static inline void rbContactImpulses(rbSolverContact* con, rbVec2 surfaceVr, double u, rbVec2 va,
                                     double wa, rbVec2 vBiasA, double wBiasA, rbVec2 vb, double wb,
                                     rbVec2 vBiasB, double wBiasB, rbVec2* jBias, rbVec2* j) {
  // This is the same arithmetic as the direct loop in plain vectors, for the proxy path, which
  // must read body velocities through memory.
  rbVec2 n = con->n;
  rbVec2 r1 = con->r1;
  rbVec2 r2 = con->r2;

  rbVec2 vb1 = rbVecAdd(vBiasA, rbVecScale(rbVecPerp(r1), wBiasA));
  rbVec2 vb2 = rbVecAdd(vBiasB, rbVecScale(rbVecPerp(r2), wBiasB));
  double vbn = rbVecDot(rbVecSub(vb2, vb1), n);
  rbVec2 v1 = rbVecAdd(va, rbVecScale(rbVecPerp(r1), wa));
  rbVec2 v2 = rbVecAdd(vb, rbVecScale(rbVecPerp(r2), wb));
  rbVec2 vr = rbVecSub(v2, v1);
  double vrn = rbVecDot(vr, n);
  double vrt = rbVecDot(rbVecAdd(vr, surfaceVr), rbVecPerp(n));

  rbImpulseSteps steps = rbAccumulateImpulses(con, u, vbn, vrn, vrt);
  *jBias = rbVecScale(n, steps.bias);
  *j = rbVecRotate(n, rbV(steps.normal, steps.tangent));
}

// Without proxies nothing but this pair's contacts touches its two bodies while it is solved, so
// their velocities stay in registers from the first contact to the last.
[[gnu::always_inline]] static inline void rbSolveContactsDirect(const rbSolverPair* pair,
                                                                int count) {
  // Mass and inertia are copied once and velocities are loaded once; the loop then works only on
  // these locals.
  rbBody* a = pair->a;
  rbBody* b = pair->b;
  const __m128d mInvA = _mm_set1_pd(a->mInv), mInvB = _mm_set1_pd(b->mInv);
  const double iInvA = a->iInv, iInvB = b->iInv;
  __m128d va = rbLanesOf(a->v), vBiasA = rbLanesOf(a->vBias), vb = rbLanesOf(b->v),
          vBiasB = rbLanesOf(b->vBias);
  double wa = a->w, wBiasA = a->wBias, wb = b->w, wBiasB = b->wBias;
  const __m128d surfaceVr = rbLanesOf(pair->surfaceVr);
  const double u = pair->u;
  rbSolverContact* contacts = pair->contacts;
  for (int i = 0; i < count; i++) {
    rbSolverContact* con = &contacts[i];
    const __m128d n = rbLanesOf(con->n), r1 = rbLanesOf(con->r1), r2 = rbLanesOf(con->r2);
    const __m128d nPerp = rbLanesPerp(n), r1Perp = rbLanesPerp(r1), r2Perp = rbLanesPerp(r2);

    __m128d vb1 = rbLanesPointVelocity(vBiasA, wBiasA, r1Perp);
    __m128d vb2 = rbLanesPointVelocity(vBiasB, wBiasB, r2Perp);
    double vbn = rbLanesDot(_mm_sub_pd(vb2, vb1), n);
    __m128d v1 = rbLanesPointVelocity(va, wa, r1Perp);
    __m128d v2 = rbLanesPointVelocity(vb, wb, r2Perp);
    __m128d vr = _mm_sub_pd(v2, v1);
    double vrn = rbLanesDot(vr, n);
    double vrt = rbLanesDot(_mm_add_pd(vr, surfaceVr), nPerp);

    rbImpulseSteps steps = rbAccumulateImpulses(con, u, vbn, vrn, vrt);
    __m128d jBias = rbLanesScale(n, steps.bias);
    __m128d j = _mm_add_pd(rbLanesScale(n, steps.normal), rbLanesScale(nPerp, steps.tangent));
    rbLanesPush(vBiasA, wBiasA, mInvA, iInvA, rbLanesNeg(jBias), r1);
    rbLanesPush(vBiasB, wBiasB, mInvB, iInvB, jBias, r2);
    rbLanesPush(va, wa, mInvA, iInvA, rbLanesNeg(j), r1);
    rbLanesPush(vb, wb, mInvB, iInvB, j, r2);
  }
  // Velocities are written back only after the last contact, so any write to these bodies made
  // elsewhere during the loop would be lost.
  a->v = rbVecOf(va);
  a->w = wa;
  a->vBias = rbVecOf(vBiasA);
  a->wBias = wBiasA;
  b->v = rbVecOf(vb);
  b->w = wb;
  b->vBias = rbVecOf(vBiasB);
  b->wBias = wBiasB;
}

// A lone contact (every pair of circles) gets its own copy, with nothing kept across a loop.
static void rbSolvePairDirect(const rbSolverPair* pair) {
  if (pair->count == 1)
    rbSolveContactsDirect(pair, 1);
  else
    rbSolveContactsDirect(pair, pair->count);
}

// A proxy may be the other body of the pair (or share a proxy with it): every impulse goes
// through memory in order.
static void rbSolvePairWithProxies(const rbSolverPair* pair) {
  // Body velocities are read afresh for every contact because the previous contact's proxy pushes
  // may have changed them.
  rbBody* a = pair->a;
  rbBody* b = pair->b;
  for (int i = 0; i < pair->count; i++) {
    rbSolverContact* con = &pair->contacts[i];
    rbVec2 jBias, j;
    rbContactImpulses(con, pair->surfaceVr, pair->u, a->v, a->w, a->vBias, a->wBias, b->v, b->w,
                      b->vBias, b->wBias, &jBias, &j);
    // The bias impulse is applied before the velocity impulse, in the same order as the direct
    // path.
    rbApplyPairBiasImpulseWithProxies(a, b, con->r1, con->r2, jBias);
    rbApplyPairImpulseWithProxies(a, b, con->r1, con->r2, j);
  }
}

// ---- Two pairs side by side --------------------------------------------------------------------

// The solver waits on each contact's result before the next contact of the same bodies, so one
// pair at a time leaves most of the processor idle. Two pairs with no movable body in common are
// solved in the two lanes of each register instead: every lane performs, one for one, the
// operations the one-pair path performs on its x or y component (a negated factor, an operand
// order of a commutative step at most differing), so each pair gets the same bits as alone. An
// immovable body both pairs touch takes zero impulses from either, and both lanes store it back
// unchanged.

static inline __m128d rbLanesGather(const double* first, const double* second) {
  // Lane 0 comes from first and lane 1 from second, the same order the contact rows use.
  return _mm_loadh_pd(_mm_load_sd(first), second);
}
static inline void rbLanesScatter(double* first, double* second, __m128d v) {
  _mm_storel_pd(first, v);
  _mm_storeh_pd(second, v);
}

// One body of each pair: velocity, bias velocity, inverse mass and moment.
struct rbBodyLanes {
  // bx, by and bw hold the bias velocity and bias spin; mInv and iInv are only read.
  __m128d vx, vy, w, bx, by, bw, mInv, iInv;
};

static inline rbBodyLanes rbBodyLanesLoad(const rbBody* first, const rbBody* second) {
  return rbBodyLanes{rbLanesGather(&first->v.x, &second->v.x),
                     rbLanesGather(&first->v.y, &second->v.y),
                     rbLanesGather(&first->w, &second->w),
                     rbLanesGather(&first->vBias.x, &second->vBias.x),
                     rbLanesGather(&first->vBias.y, &second->vBias.y),
                     rbLanesGather(&first->wBias, &second->wBias),
                     rbLanesGather(&first->mInv, &second->mInv),
                     rbLanesGather(&first->iInv, &second->iInv)};
}

// Writes back velocities only; mass and inertia lanes are never stored.
static inline void rbBodyLanesStore(const rbBodyLanes& lanes, rbBody* first, rbBody* second) {
  rbLanesScatter(&first->v.x, &second->v.x, lanes.vx);
  rbLanesScatter(&first->v.y, &second->v.y, lanes.vy);
  rbLanesScatter(&first->w, &second->w, lanes.w);
  rbLanesScatter(&first->vBias.x, &second->vBias.x, lanes.bx);
  rbLanesScatter(&first->vBias.y, &second->vBias.y, lanes.by);
  rbLanesScatter(&first->wBias, &second->wBias, lanes.bw);
}

// rbLanesPush for each lane's (jx, jy) at offset (rx, ry).
static inline void rbLanesPushPair(__m128d& vx, __m128d& vy, __m128d& w, __m128d mInv, __m128d iInv,
                                   __m128d jx, __m128d jy, __m128d rx, __m128d ry) {
  // The spin change is iInv·(rx·jy − ry·jx), the cross product r×j that rbPushImpulse uses.
  vx = _mm_add_pd(vx, _mm_mul_pd(jx, mInv));
  vy = _mm_add_pd(vy, _mm_mul_pd(jy, mInv));
  w = _mm_add_pd(w, _mm_mul_pd(iInv, _mm_sub_pd(_mm_mul_pd(rx, jy), _mm_mul_pd(ry, jx))));
}

// Only contacts present in both pairs can share a row, so the shorter count sets the number of
// rows.
int rbSolverPairsLaneCount(const rbSolverPair* first, const rbSolverPair* second) {
  return first->count < second->count ? first->count : second->count;
}

// Must run after rbArbiterPrepare for both pairs, since it copies the prepared r1, r2, masses,
// bias and bounce into lane k = 0 for first and k = 1 for second.
void rbSolverPairsFillLanes(const rbSolverPair* first, const rbSolverPair* second,
                            rbContactLanes* lanes) {
  for (int i = 0; i < rbSolverPairsLaneCount(first, second); i++) {
    const rbSolverContact* c[2] = {&first->contacts[i], &second->contacts[i]};
    rbContactLanes* row = &lanes[i];
    for (int k = 0; k < 2; k++) {
      row->nx[k] = c[k]->n.x;
      row->ny[k] = c[k]->n.y;
      row->r1x[k] = c[k]->r1.x;
      row->r1y[k] = c[k]->r1.y;
      row->r2x[k] = c[k]->r2.x;
      row->r2y[k] = c[k]->r2.y;
      row->nMass[k] = c[k]->nMass;
      row->tMass[k] = c[k]->tMass;
      row->bounce[k] = c[k]->bounce;
      row->bias[k] = c[k]->bias;
      row->jnAcc[k] = c[k]->jnAcc;
      row->jtAcc[k] = c[k]->jtAcc;
      row->jBiasAcc[k] = c[k]->jBiasAcc;
    }
  }
}

// Only the three accumulators change during solving, so only they return to the contacts. Without
// this, the lane results never reach the arbiters.
void rbSolverPairsDrainLanes(const rbSolverPair* first, const rbSolverPair* second,
                             const rbContactLanes* lanes) {
  for (int i = 0; i < rbSolverPairsLaneCount(first, second); i++) {
    rbSolverContact* c[2] = {&first->contacts[i], &second->contacts[i]};
    const rbContactLanes* row = &lanes[i];
    for (int k = 0; k < 2; k++) {
      c[k]->jnAcc = row->jnAcc[k];
      c[k]->jtAcc = row->jtAcc[k];
      c[k]->jBiasAcc = row->jBiasAcc[k];
    }
  }
}

// rbSolveContactsDirect's loop body for a row of two contacts.
[[gnu::always_inline]] static inline void rbSolveContactLanes(rbContactLanes* row, rbBodyLanes& A,
                                                              rbBodyLanes& B, __m128d u,
                                                              __m128d svrX, __m128d svrY) {
  // XOR with -0.0 flips just the sign bit, which is how every negation here is done.
  const __m128d sign = _mm_set1_pd(-0.0), zero = _mm_setzero_pd();
  const __m128d nx = _mm_load_pd(row->nx), ny = _mm_load_pd(row->ny);
  const __m128d r1x = _mm_load_pd(row->r1x), r1y = _mm_load_pd(row->r1y);
  const __m128d r2x = _mm_load_pd(row->r2x), r2y = _mm_load_pd(row->r2y);
  // The x components of the perpendiculars (-y, x).
  const __m128d nPerpX = _mm_xor_pd(ny, sign), r1PerpX = _mm_xor_pd(r1y, sign),
                r2PerpX = _mm_xor_pd(r2y, sign);

  // perp(r) = (-ry, rx), so the point velocity is (vx − ry·w, vy + rx·w).
  __m128d vb1x = _mm_add_pd(A.bx, _mm_mul_pd(r1PerpX, A.bw));
  __m128d vb1y = _mm_add_pd(A.by, _mm_mul_pd(r1x, A.bw));
  __m128d vb2x = _mm_add_pd(B.bx, _mm_mul_pd(r2PerpX, B.bw));
  __m128d vb2y = _mm_add_pd(B.by, _mm_mul_pd(r2x, B.bw));
  __m128d vbn =
      _mm_add_pd(_mm_mul_pd(_mm_sub_pd(vb2x, vb1x), nx), _mm_mul_pd(_mm_sub_pd(vb2y, vb1y), ny));
  __m128d v1x = _mm_add_pd(A.vx, _mm_mul_pd(r1PerpX, A.w));
  __m128d v1y = _mm_add_pd(A.vy, _mm_mul_pd(r1x, A.w));
  __m128d v2x = _mm_add_pd(B.vx, _mm_mul_pd(r2PerpX, B.w));
  __m128d v2y = _mm_add_pd(B.vy, _mm_mul_pd(r2x, B.w));
  __m128d vrx = _mm_sub_pd(v2x, v1x), vry = _mm_sub_pd(v2y, v1y);
  __m128d vrn = _mm_add_pd(_mm_mul_pd(vrx, nx), _mm_mul_pd(vry, ny));
  __m128d vrt =
      _mm_add_pd(_mm_mul_pd(_mm_add_pd(vrx, svrX), nPerpX), _mm_mul_pd(_mm_add_pd(vry, svrY), nx));

  // rbAccumulateImpulses; maxpd and minpd pick their operands as rbFMax and rbFMin do.
  const __m128d nMass = _mm_load_pd(row->nMass);
  const __m128d jbnOld = _mm_load_pd(row->jBiasAcc);
  const __m128d jbn = _mm_max_pd(
      _mm_add_pd(jbnOld, _mm_mul_pd(_mm_sub_pd(_mm_load_pd(row->bias), vbn), nMass)), zero);
  const __m128d jnOld = _mm_load_pd(row->jnAcc);
  const __m128d jn = _mm_max_pd(
      _mm_sub_pd(jnOld, _mm_mul_pd(_mm_add_pd(_mm_load_pd(row->bounce), vrn), nMass)), zero);
  const __m128d jtMax = _mm_mul_pd(u, jn);
  const __m128d jtOld = _mm_load_pd(row->jtAcc);
  // Clamps the tangent total to [-jtMax, jtMax], taking the lower bound first and the upper
  // second.
  const __m128d jt =
      _mm_min_pd(_mm_max_pd(_mm_sub_pd(jtOld, _mm_mul_pd(vrt, _mm_load_pd(row->tMass))),
                            _mm_xor_pd(jtMax, sign)),
                 jtMax);
  _mm_store_pd(row->jBiasAcc, jbn);
  _mm_store_pd(row->jnAcc, jn);
  _mm_store_pd(row->jtAcc, jt);
  const __m128d stepBias = _mm_sub_pd(jbn, jbnOld), stepNormal = _mm_sub_pd(jn, jnOld),
                stepTangent = _mm_sub_pd(jt, jtOld);

  const __m128d jBiasX = _mm_mul_pd(nx, stepBias), jBiasY = _mm_mul_pd(ny, stepBias);
  const __m128d jx = _mm_add_pd(_mm_mul_pd(nx, stepNormal), _mm_mul_pd(nPerpX, stepTangent));
  const __m128d jy = _mm_add_pd(_mm_mul_pd(ny, stepNormal), _mm_mul_pd(nx, stepTangent));
  // Bias A, bias B, velocity A, velocity B: the same push order as rbSolveContactsDirect, so each
  // lane matches the one-pair result.
  rbLanesPushPair(A.bx, A.by, A.bw, A.mInv, A.iInv, _mm_xor_pd(jBiasX, sign),
                  _mm_xor_pd(jBiasY, sign), r1x, r1y);
  rbLanesPushPair(B.bx, B.by, B.bw, B.mInv, B.iInv, jBiasX, jBiasY, r2x, r2y);
  rbLanesPushPair(A.vx, A.vy, A.w, A.mInv, A.iInv, _mm_xor_pd(jx, sign), _mm_xor_pd(jy, sign), r1x,
                  r1y);
  rbLanesPushPair(B.vx, B.vy, B.w, B.mInv, B.iInv, jx, jy, r2x, r2y);
}

// Solves the rows filled by rbSolverPairsFillLanes and returns how many rows there were, which is
// how many contacts of each pair the caller must drain.
int rbSolverPairsSolveTogether(const rbSolverPair* first, const rbSolverPair* second,
                               rbContactLanes* lanes) {
  rbBodyLanes A = rbBodyLanesLoad(first->a, second->a);
  rbBodyLanes B = rbBodyLanesLoad(first->b, second->b);
  // _mm_set_pd takes the high lane first, so first lands in lane 0 as in the gathers.
  const __m128d u = _mm_set_pd(second->u, first->u);
  const __m128d svrX = _mm_set_pd(second->surfaceVr.x, first->surfaceVr.x);
  const __m128d svrY = _mm_set_pd(second->surfaceVr.y, first->surfaceVr.y);
  const int both = rbSolverPairsLaneCount(first, second);
  for (int i = 0; i < both; i++) rbSolveContactLanes(&lanes[i], A, B, u, svrX, svrY);
  // Bodies are stored before the tail below runs, so the tail reads the velocities the paired rows
  // produced.
  rbBodyLanesStore(A, first->a, second->a);
  rbBodyLanesStore(B, first->b, second->b);
  // The longer pair's further contacts follow its own earlier ones; the other pair never sees them.
  const rbSolverPair* longer = first->count > both ? first : second;
  if (longer->count > both) {
    // The tail runs on a copy whose contacts pointer skips the shared rows. Its accumulators go
    // straight into the contacts, while the shared rows still wait in lanes for draining.
    rbSolverPair rest = *longer;
    rest.contacts += both;
    rest.count -= both;
    rbSolvePairDirect(&rest);
  }
  return both;
}

// Dispatches on the proxied flag of the pair.
void rbSolverPairSolve(const rbSolverPair* pair) {
  if (pair->proxied)
    rbSolvePairWithProxies(pair);
  else
    rbSolvePairDirect(pair);
}

// Solves one arbiter alone through a pair built from it.
void rbArbiterSolve(rbArbiter* arb) {
  rbSolverPair pair = rbSolverPairOf(arb);
  rbSolverPairSolve(&pair);
}

// ---- Impulses and response proxies -------------------------------------------------------------

// Velocity and bias impulses follow the same rule and differ only in the pair of fields they
// change; both go through these two helpers.
static void rbPushImpulse(const rbBody* body, rbVec2* v, double* w, rbVec2 j, rbVec2 r) {
  *v = rbVecAdd(*v, rbVecScale(j, body->mInv));
  *w += body->iInv * rbVecCross(r, j);
}

// The proxy takes the impulse through its own mass and moment, at the offset measured from the
// body that was hit.
static void rbPushProxyImpulse(rbBody* body, rbVec2 rbBody::*v, double rbBody::*w, rbVec2 j,
                               rbVec2 r) {
  // The impulse and its offset are both carried into the proxy's frame by the body's stored basis,
  // then applied with the proxy's own mass and moment.
  rbBody* proxy = body->responseProxy;
  rbVec2 jp = rbBasisTransform(j, body->proxyBasisA, body->proxyBasisB);
  rbVec2 rp = rbBasisTransform(r, body->proxyBasisA, body->proxyBasisB);
  rbPushImpulse(proxy, &(proxy->*v), &(proxy->*w), jp, rp);
}

static void rbPushPairImpulse(rbBody* a, rbBody* b, rbVec2 r1, rbVec2 r2, rbVec2 j,
                              rbVec2 rbBody::*v, double rbBody::*w) {
  // Body a takes the opposite of j. Each body's proxy is pushed before the body itself.
  rbVec2 ja = rbVecNeg(j);
  if (a->responseProxy) rbPushProxyImpulse(a, v, w, ja, r1);
  rbPushImpulse(a, &(a->*v), &(a->*w), ja, r1);
  if (b->responseProxy) rbPushProxyImpulse(b, v, w, j, r2);
  rbPushImpulse(b, &(b->*v), &(b->*w), j, r2);
}

// Pushes a velocity impulse into the body's proxy only; the body itself is untouched.
void rbProxyImpulse(rbBody* body, rbVec2 j, rbVec2 r) {
  rbPushProxyImpulse(body, &rbBody::v, &rbBody::w, j, r);
}

// Same as rbProxyImpulse but changes the proxy's bias velocity and bias spin.
void rbProxyBiasImpulse(rbBody* body, rbVec2 j, rbVec2 r) {
  rbPushProxyImpulse(body, &rbBody::vBias, &rbBody::wBias, j, r);
}

void rbApplyPairImpulseWithProxies(rbBody* a, rbBody* b, rbVec2 r1, rbVec2 r2, rbVec2 j) {
  rbPushPairImpulse(a, b, r1, r2, j, &rbBody::v, &rbBody::w);
}

void rbApplyPairBiasImpulseWithProxies(rbBody* a, rbBody* b, rbVec2 r1, rbVec2 r2, rbVec2 j) {
  rbPushPairImpulse(a, b, r1, r2, j, &rbBody::vBias, &rbBody::wBias);
}
