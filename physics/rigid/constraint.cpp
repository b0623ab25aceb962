#include "physics/rigid/constraint.h"

#include <cmath>
#include <cstdlib>

void rbConstraintConstruct(rbConstraint* constraint, const rbConstraintKindOps* klass, rbBody* a, rbBody* b) {
  constraint->klass = klass;
  constraint->a = a;
  constraint->b = b;
  constraint->space = nullptr;
  constraint->nextA = nullptr;
  constraint->nextB = nullptr;
  constraint->maxForce = INFINITY;
  // Computed in single precision: the value the engine has always tuned its joints with.
  constraint->errorBias = (double)std::pow(0.9f, 60.0f);
  constraint->maxBias = INFINITY;
  constraint->preSolve = nullptr;
  constraint->postSolve = nullptr;
  constraint->userData = nullptr;
}

void rbConstraintDelete(rbConstraint* constraint) { std::free(constraint); }
