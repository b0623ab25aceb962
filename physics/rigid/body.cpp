/*
 * Builds rigid bodies, changes their mass, moment, pose and forces, integrates velocity and
 * position, stores the response-proxy and gravity-basis settings, and keeps the body's shape,
 * constraint and arbiter lists. The mass, moment, pose, impulse, force and force-clearing calls
 * wake the body first, while the proxy and basis setters check for null and leave sleep alone.
 * Velocity integration reads the gravity basis only while hasGravityBasis is set, and the basis
 * setters keep that flag current. Position integration consumes the bias velocities and then
 * zeroes them.
 */
#include "physics/rigid/body.h"

#include <cstdio>
#include <cstdlib>

#include "physics/rigid/arbiter.h"
#include "physics/rigid/constraint.h"
#include "physics/rigid/report.h"
#include "physics/rigid/shape.h"

rbBody* rbBodyCreate(double mass, double moment) {
  // The block comes from rbCallocLine so the body starts on a cache line, which the field grouping
  // in the header relies on.
  return rbBodyConstruct((rbBody*)rbCallocLine(sizeof(rbBody)), mass, moment);
}

rbBody* rbBodyConstruct(rbBody* body, double mass, double moment) {
  // Clearing space first makes the body rogue, so the rbBodyWake calls inside the mass, moment and
  // angle setters below do nothing during construction.
  body->space = nullptr;
  body->shapeList = nullptr;
  body->arbiterList = nullptr;
  body->constraintList = nullptr;
  // A null root means awake (rbBodyIsAsleep); idle time starts at zero.
  body->node = rbComponentNode{nullptr, nullptr, 0.0};
  body->velocityFunc = rbBodyIntegrateVelocity;
  body->positionFunc = rbBodyIntegratePosition;
  body->p = body->v = body->f = body->vBias = rbV(0.0, 0.0);
  body->w = body->t = body->wBias = 0.0;
  // Infinite limits mean the clamps in rbBodyIntegrateVelocity never bite until a caller lowers
  // them.
  body->vLimit = INFINITY;
  body->wLimit = INFINITY;
  body->userData = nullptr;
  body->responseProxy = nullptr;
  body->proxyBasisA = body->proxyBasisB = rbBasisIdentity();
  body->gravityBasisA = body->gravityBasisB = rbBasisIdentity();
  body->isProxy = 0;
  body->hasGravityBasis = 0;
  body->groupPass = 0;
  // Mass, moment and angle go through their setters so mInv, iInv and rot are derived from them in
  // one place.
  rbBodyChangeMass(body, mass);
  rbBodyChangeMoment(body, moment);
  rbBodyTurnTo(body, 0.0);
  return body;
}

rbBody* rbBodyCreateStatic() {
  return rbBodyConstructStatic((rbBody*)rbCallocLine(sizeof(rbBody)));
}

rbBody* rbBodyConstructStatic(rbBody* body) {
  // Infinite mass and moment give mInv = iInv = 0, so impulses leave the body unmoved; the
  // infinite idle time is what rbBodyIsStatic tests.
  rbBodyConstruct(body, INFINITY, INFINITY);
  body->node.idleTime = INFINITY;
  return body;
}

void rbBodyDelete(rbBody* body) { std::free(body); }

void rbBodyChangeMass(rbBody* body, double mass) {
  rbAssertHard(mass > 0.0f, "Mass must be positive and non-zero.");
  rbBodyWake(body);
  body->m = mass;
  // For example mass 2 gives mInv 0.5, and INFINITY passes the check and gives 0.
  body->mInv = 1.0 / mass;
}

void rbBodyChangeMoment(rbBody* body, double moment) {
  rbAssertHard(moment > 0.0f, "Moment of Inertia must be positive and non-zero.");
  rbBodyWake(body);
  body->i = moment;
  body->iInv = 1.0 / moment;
}

void rbBodyTurnTo(rbBody* body, double angle) {
  rbAssertChecked(std::isfinite(angle), "Angle must be finite.");
  rbBodyWake(body);
  body->a = angle;
  // The cosine and sine are cached in rot so rotating offsets needs no trigonometry.
  body->rot = rbVecForAngle(angle);
}

void rbBodyMoveTo(rbBody* body, rbVec2 p) {
  rbAssertChecked(rbVecIsFinite(p), "Position must be finite.");
  rbBodyWake(body);
  body->p = p;
}

void rbBodyAddImpulse(rbBody* body, rbVec2 j, rbVec2 r) {
  rbAssertChecked(rbVecIsFinite(j) && rbVecIsFinite(r), "Impulse and offset must be finite.");
  rbBodyWake(body);
  body->v = rbVecAdd(body->v, rbVecScale(j, body->mInv));
  // Example: j = (0, 2) at r = (1, 0) with iInv 0.5 gives r × j = 2, so w grows by 1.
  body->w += body->iInv * rbVecCross(r, j);
}

void rbBodyAddForce(rbBody* body, rbVec2 f, rbVec2 r) {
  rbAssertChecked(rbVecIsFinite(f) && rbVecIsFinite(r), "Force and offset must be finite.");
  rbBodyWake(body);
  body->f = rbVecAdd(body->f, f);
  // Forces add up across calls until rbBodyClearForces; an offset force also adds torque r × f.
  body->t += rbVecCross(r, f);
}

void rbBodyClearForces(rbBody* body) {
  rbBodyWake(body);
  body->f = rbV(0.0, 0.0);
  body->t = 0.0;
}

void rbBodyIntegrateVelocity(rbBody* body, rbVec2 gravity, double damping, double dt) {
  // Skipping the transform for identity bases also avoids rbBasisTransform's rounding of gravity
  // through single precision.
  if (body->hasGravityBasis)
    gravity = rbBasisTransform(gravity, body->gravityBasisA, body->gravityBasisB);
  rbVec2 accel = rbVecAdd(gravity, rbVecScale(body->f, body->mInv));
  // Damping scales the old velocity before acceleration times dt is added, and the result is
  // clamped to vLimit.
  body->v = rbVecClamp(rbVecAdd(rbVecScale(body->v, damping), rbVecScale(accel, dt)), body->vLimit);
  double wLimit = body->wLimit;
  // With w = 2, damping 1, t = 4, iInv 0.5 and dt 1 the sum is 4; a wLimit of 3 clamps it to 3.
  body->w = rbFClamp(body->w * damping + body->t * body->iInv * dt, -wLimit, wLimit);
}

void rbBodyIntegratePosition(rbBody* body, double dt) {
  body->p = rbVecAdd(body->p, rbVecScale(rbVecAdd(body->v, body->vBias), dt));
  body->a += (body->w + body->wBias) * dt;
  body->rot = rbVecForAngle(body->a);
  // Bias velocities only correct this step's position; zeroing them keeps them out of the next
  // step.
  body->vBias = rbV(0.0, 0.0);
  body->wBias = 0.0;
}

// ---- Response proxy and gravity basis ----------------------------------------------------------

static bool rbBodyPresent(const rbBody* body, const char* name) {
  // On null the message is printed and false returned, so the calling setter changes nothing.
  if (body) return true;
  std::printf("%s %s %s \n", "ERROR: called", name, "passing in a NULL!");
  return false;
}

static bool rbBasisIsIdentity(const rbBasis& basis) {
  // Exact comparison: only an exact identity matrix counts, so any perturbed basis keeps the
  // transform on.
  return basis.u.x == 1.0 && basis.u.y == 0.0 && basis.v.x == 0.0 && basis.v.y == 1.0;
}

static void rbBodyUpdateGravityFlag(rbBody* body) {
  // The flag is set if either basis differs from identity.
  body->hasGravityBasis =
      !(rbBasisIsIdentity(body->gravityBasisA) && rbBasisIsIdentity(body->gravityBasisB));
}

void rbBodySetResponseProxy(rbBody* body, rbBody* proxy) {
  if (rbBodyPresent(body, "rbBodySetResponseProxy - body")) body->responseProxy = proxy;
}

void rbBodyResetResponseProxy(rbBody* body) {
  if (rbBodyPresent(body, "rbBodyResetResponseProxy")) body->responseProxy = nullptr;
}

void rbBodySetIsProxy(rbBody* body, bool flag) {
  if (rbBodyPresent(body, "rbBodySetIsProxy")) body->isProxy = flag ? 1 : 0;
}

// Bases are matrices of finite numbers: one infinity would spread NaN through every impulse.
static rbBasis rbFiniteBasis(rbVec2 u, rbVec2 v) {
  rbAssertChecked(rbVecIsFinite(u) && rbVecIsFinite(v), "Basis vectors must be finite.");
  return rbBasis{u, v};
}

void rbBodySetResponseProxyBasisA(rbBody* body, rbVec2 u, rbVec2 v) {
  if (rbBodyPresent(body, "rbBodySetResponseProxyBasisA")) body->proxyBasisA = rbFiniteBasis(u, v);
}

void rbBodySetResponseProxyBasisB(rbBody* body, rbVec2 u, rbVec2 v) {
  if (rbBodyPresent(body, "rbBodySetResponseProxyBasisB")) body->proxyBasisB = rbFiniteBasis(u, v);
}

void rbBodySetGravityBasisA(rbBody* body, rbVec2 u, rbVec2 v) {
  // Only the gravity setters update a flag; the proxy bases take effect whenever responseProxy is
  // non-null.
  if (!rbBodyPresent(body, "rbBodySetGravityBasisA")) return;
  body->gravityBasisA = rbFiniteBasis(u, v);
  rbBodyUpdateGravityFlag(body);
}

void rbBodySetGravityBasisB(rbBody* body, rbVec2 u, rbVec2 v) {
  if (!rbBodyPresent(body, "rbBodySetGravityBasisB")) return;
  body->gravityBasisB = rbFiniteBasis(u, v);
  rbBodyUpdateGravityFlag(body);
}

// ---- Lists -------------------------------------------------------------------------------------

void rbBodyLinkShape(rbBody* body, rbShape* shape) {
  rbShape* first = body->shapeList;
  // New shapes go at the head, and a null prev marks the head.
  if (first) first->prev = shape;
  shape->next = first;
  shape->prev = nullptr;
  body->shapeList = shape;
}

void rbBodyUnlinkShape(rbBody* body, rbShape* shape) {
  rbShape* prev = shape->prev;
  rbShape* next = shape->next;
  if (prev) {
    prev->next = next;
  } else if (body->shapeList == shape) {
    body->shapeList = next;
  }
  if (next) next->prev = prev;
  shape->prev = nullptr;
  shape->next = nullptr;
}

void rbBodyUnlinkConstraint(rbBody* body, rbConstraint* constraint) {
  // The list is threaded through each constraint's nextA or nextB depending on which side the body
  // is; walking the link's address makes removing the head and a middle node the same assignment.
  rbConstraint** link = &body->constraintList;
  while (*link && *link != constraint) {
    rbConstraint* node = *link;
    link = node->a == body ? &node->nextA : &node->nextB;
  }
  // If the constraint is not found, *link is null and nothing changes.
  if (*link) *link = rbConstraintNext(constraint, body);
}

void rbBodyForEachArbiter(rbBody* body, rbBodyArbiterFunc func, void* data) {
  rbArbiter* arb = body->arbiterList;
  while (arb) {
    // The next arbiter is read before func runs, so func may unlink the current one; swapped makes
    // the rbArbiterRead calls answer from this body's side.
    rbArbiter* next = rbArbiterNext(arb, body);
    arb->swapped = (body == arb->bodyB);
    func(body, arb, data);
    arb = next;
  }
}
