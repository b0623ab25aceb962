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
};

// The link of the constraint list that belongs to body.
inline rbConstraint* rbConstraintNext(const rbConstraint* constraint, const rbBody* body) {
  return constraint->a == body ? constraint->nextA : constraint->nextB;
}
