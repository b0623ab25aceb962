#pragma once
// A damped spring pulls or pushes a point of body a and a point of body b toward a rest length and
// damps their relative speed along the line between them.

#include "physics/rigid/constraint.h"

// The spring force for the anchors' current distance; positive pushes the anchors apart.
typedef double (*rbDampedSpringForceFunc)(rbConstraint* spring, double dist);

struct rbDampedSpring {
  rbConstraint constraint;
  rbVec2 anchr1;  // local to a
  rbVec2 anchr2;  // local to b
  double restLength;
  double stiffness;
  double damping;
  rbDampedSpringForceFunc springForceFunc;
  double targetVrn;
  double vCoef;
  rbVec2 r1, r2;
  double nMass;
  rbVec2 n;
  double jAcc;  // the spring's own impulse of the last step
};

const rbConstraintKindOps* rbDampedSpringGetClass();
// The force defaults to (rest length - distance) * stiffness.
rbDampedSpring* rbDampedSpringConstruct(rbDampedSpring* spring, rbBody* a, rbBody* b, rbVec2 anchr1,
                                        rbVec2 anchr2, double restLength, double stiffness,
                                        double damping);
rbConstraint* rbDampedSpringCreate(rbBody* a, rbBody* b, rbVec2 anchr1, rbVec2 anchr2,
                                   double restLength, double stiffness, double damping);
