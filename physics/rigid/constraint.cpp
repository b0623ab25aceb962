#include "physics/rigid/constraint.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

void rbConstraintConstruct(rbConstraint* constraint, const rbConstraintKindOps* klass, rbBody* a,
                           rbBody* b) {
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
  // Unset: NaN inputs match only NaN inputs, whose coefficient is NaN as well.
  constraint->biasCoefErrorBias = NAN;
  constraint->biasCoefDt = NAN;
  constraint->biasCoef = NAN;
}

// Inputs are compared bit for bit: a zero's sign can change the power's result.
static bool rbSameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

double rbConstraintBiasCoef(rbConstraint* constraint, double dt) {
  if (!rbSameBits(constraint->biasCoefErrorBias, constraint->errorBias) ||
      !rbSameBits(constraint->biasCoefDt, dt)) {
    constraint->biasCoefErrorBias = constraint->errorBias;
    constraint->biasCoefDt = dt;
    constraint->biasCoef = 1.0 - std::pow(constraint->errorBias, dt);
  }
  return constraint->biasCoef;
}

void rbConstraintDelete(rbConstraint* constraint) { std::free(constraint); }
