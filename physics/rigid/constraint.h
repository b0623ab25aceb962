#pragma once
// The common head of every constraint kind and its table of operations.

#include "physics/rigid/body.h"

struct rbConstraint;

struct rbConstraintKindOps {
  void (*prepareStep)(rbConstraint* constraint, double dt);
  void (*reapplyImpulse)(rbConstraint* constraint, double dtRatio);
  void (*solveImpulse)(rbConstraint* constraint);
  double (*measureImpulse)(rbConstraint* constraint);
};

typedef void (*rbConstraintSolveFunc)(rbConstraint* constraint, rbSpace* space);

struct rbConstraint {
  const rbConstraintKindOps* klass;
  rbBody* a;
  rbBody* b;
  rbSpace* space;
  rbConstraint* nextA;  // next in a's constraint list
  rbConstraint* nextB;  // next in b's constraint list
  double maxForce;
  double errorBias;
  double maxBias;
  rbConstraintSolveFunc preSolve;
  rbConstraintSolveFunc postSolve;
  void* userData;
  // The last bias coefficient and the error bias and dt it came from: a power per joint per step
  // is a noticeable part of a step, and both inputs seldom change.
  double biasCoefErrorBias;
  double biasCoefDt;
  double biasCoef;
};

// The link of the constraint list that belongs to body.
inline rbConstraint* rbConstraintNext(const rbConstraint* constraint, const rbBody* body) {
  return constraint->a == body ? constraint->nextA : constraint->nextB;
}

// Sets the head: no space, unlinked, unlimited force and correction speed, and an error bias that
// leaves 0.9^60 of the error after one second.
void rbConstraintConstruct(rbConstraint* constraint, const rbConstraintKindOps* klass, rbBody* a,
                           rbBody* b);
// Frees the record (null is accepted); a constraint owns nothing else. Detach it from its space
// first.
void rbConstraintDelete(rbConstraint* constraint);

// ---- Shared by the kinds -----------------------------------------------------------------------

// The fraction of the positional error corrected in a step of dt.
double rbConstraintBiasCoef(rbConstraint* constraint, double dt);
inline double rbConstraintMaxImpulse(const rbConstraint* constraint, double dt) {
  return constraint->maxForce * dt;
}
// The velocity of b's anchor (offset r2) relative to a's (offset r1).
inline rbVec2 rbRelativeVelocity(const rbBody* a, const rbBody* b, rbVec2 r1, rbVec2 r2) {
  rbVec2 v1 = rbVecAdd(a->v, rbVecScale(rbVecPerp(r1), a->w));
  rbVec2 v2 = rbVecAdd(b->v, rbVecScale(rbVecPerp(r2), b->w));
  return rbVecSub(v2, v1);
}
// The unit direction from a's anchor (offset r1) to b's (offset r2), zero while they coincide;
// dist receives their distance.
inline rbVec2 rbConstraintAxis(const rbBody* a, const rbBody* b, rbVec2 r1, rbVec2 r2,
                               double* dist) {
  rbVec2 delta = rbVecSub(rbVecAdd(b->p, r2), rbVecAdd(a->p, r1));
  *dist = rbVecLength(delta);
  return rbVecScale(delta, 1.0 / (*dist == 0.0 ? INFINITY : *dist));
}
// The inverse mass that the two bodies show to an impulse along n at offsets r1 and r2.
inline double rbConstraintMassAlong(const rbBody* a, const rbBody* b, rbVec2 r1, rbVec2 r2,
                                    rbVec2 n) {
  double c1 = rbVecCross(r1, n);
  double c2 = rbVecCross(r2, n);
  return a->mInv + a->iInv * (c1 * c1) + b->mInv + b->iInv * (c2 * c2);
}
