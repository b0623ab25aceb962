#pragma once
// Rigid bodies. Besides its rigid-body state a body carries a response proxy (another body that
// receives a transformed copy of the impulses this body receives) and a gravity basis (gravity
// is transformed for this body alone). A body with a null space is rogue: no space integrates it,
// though its shapes still collide. Static bodies (infinite mass, infinite idle time) are rogue.

#include <cstddef>
#include <cstdint>

#include "physics/rigid/vec.h"

struct rbBody;
struct rbShape;
struct rbArbiter;
struct rbConstraint;
struct rbSpace;

typedef void (*rbBodyVelocityFunc)(rbBody* body, rbVec2 gravity, double damping, double dt);
typedef void (*rbBodyPositionFunc)(rbBody* body, double dt);

// A 2x2 matrix given by its two vectors.
struct rbBasis {
  rbVec2 u;
  rbVec2 v;
};

// Membership of a sleeping group: the group's root, the next member, and how long the body has
// been nearly still.
struct rbComponentNode {
  rbBody* root;
  rbBody* next;
  double idleTime;
};

struct rbBody {
  // Grouped by cache line (bodies are allocated on a line): first what the solver reads and
  // writes for every contact, then what the broad phase, the sleeping groups and the arbiter
  // passes read each step, then the integration's own fields.
  rbVec2 v;
  double w;  // angular velocity
  rbVec2 vBias;
  double wBias;
  double mInv;
  double iInv;

  rbVec2 p;    // centre of gravity in world space
  rbVec2 rot;  // (cos a, sin a)
  rbComponentNode node;
  rbArbiter* arbiterList;

  double m;
  double i;
  rbBody* responseProxy;
  rbConstraint* constraintList;
  rbShape* shapeList;
  rbSpace* space;
  rbBodyVelocityFunc velocityFunc;
  rbBodyPositionFunc positionFunc;

  rbVec2 f;  // accumulated force, kept until rbBodyClearForces
  double a;  // angle
  double t;  // accumulated torque
  double vLimit;
  double wLimit;
  void* userData;
  uint8_t isProxy;
  uint8_t hasGravityBasis;
  uint16_t groupPass;  // the space's last sleeping pass that found the body awake (sleeping.cpp)
  int32_t solverLast;  // the step's last solving position that touches the body (step.cpp)

  rbBasis proxyBasisA;
  rbBasis proxyBasisB;
  rbBasis gravityBasisA;
  rbBasis gravityBasisB;
};
static_assert(offsetof(rbBody, p) == 64, "the solver's fields fill the first cache line");

// x through the matrices A and B: the two dot products with A's vectors are rounded through
// single precision, then recombined with B's vectors.
inline rbVec2 rbBasisTransform(rbVec2 x, const rbBasis& A, const rbBasis& B) {
  double s = (double)(float)rbVecDot(x, A.u);
  double t = (double)(float)rbVecDot(x, A.v);
  return rbVecAdd(rbVecScale(B.u, s), rbVecScale(B.v, t));
}
inline rbBasis rbBasisIdentity() { return rbBasis{rbV(1.0, 0.0), rbV(0.0, 1.0)}; }

rbBody* rbBodyCreate(double mass, double moment);
rbBody* rbBodyConstruct(rbBody* body, double mass, double moment);
rbBody* rbBodyCreateStatic();
rbBody* rbBodyConstructStatic(rbBody* body);
void rbBodyDelete(rbBody* body);  // null is accepted

inline bool rbBodyIsStatic(const rbBody* body) { return body->node.idleTime == INFINITY; }
inline bool rbBodyIsRogue(const rbBody* body) { return body->space == nullptr; }
inline bool rbBodyIsAsleep(const rbBody* body) { return body->node.root != nullptr; }

// Each of these wakes the body first.
void rbBodyChangeMass(rbBody* body, double m);
void rbBodyChangeMoment(rbBody* body, double i);
void rbBodyTurnTo(rbBody* body, double angle);
void rbBodyMoveTo(rbBody* body, rbVec2 p);
// r is the world-space offset from the body's position; the response proxy is not involved.
void rbBodyAddImpulse(rbBody* body, rbVec2 j, rbVec2 r);
void rbBodyAddForce(rbBody* body, rbVec2 f, rbVec2 r);
void rbBodyClearForces(rbBody* body);

void rbBodyIntegrateVelocity(rbBody* body, rbVec2 gravity, double damping, double dt);
void rbBodyIntegratePosition(rbBody* body, double dt);
inline rbVec2 rbBodyLocalToWorld(const rbBody* body, rbVec2 v) {
  return rbVecAdd(body->p, rbVecRotate(v, body->rot));
}

// Response proxy and gravity basis. A null body is reported on the standard output and ignored.
// None of these wakes the body.
void rbBodySetResponseProxy(rbBody* body, rbBody* proxy);
void rbBodyResetResponseProxy(rbBody* body);
void rbBodySetIsProxy(rbBody* body, bool flag);
void rbBodySetResponseProxyBasisA(rbBody* body, rbVec2 u, rbVec2 v);
void rbBodySetResponseProxyBasisB(rbBody* body, rbVec2 u, rbVec2 v);
void rbBodySetGravityBasisA(rbBody* body, rbVec2 u, rbVec2 v);
void rbBodySetGravityBasisB(rbBody* body, rbVec2 u, rbVec2 v);

// Lists of shapes, arbiters and constraints attached to the body.
void rbBodyLinkShape(rbBody* body, rbShape* shape);
void rbBodyUnlinkShape(rbBody* body, rbShape* shape);
void rbBodyUnlinkConstraint(rbBody* body, rbConstraint* constraint);
typedef void (*rbBodyArbiterFunc)(rbBody* body, rbArbiter* arbiter, void* data);
// Reads each arbiter from this body's side (sets its swapped flag) before calling func.
void rbBodyForEachArbiter(rbBody* body, rbBodyArbiterFunc func, void* data);

// Waking and sleeping groups. A rogue body is never woken.
void rbBodyWake(rbBody* body);
void rbComponentActivate(rbBody* root);
