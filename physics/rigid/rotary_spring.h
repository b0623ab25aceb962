#pragma once
// A damped rotary spring turns body a and body b toward a rest angle between them and damps their
// relative spin. It acts on angular velocities alone, so no response proxy is involved.

#include "physics/rigid/constraint.h"

// The spring torque for the relative angle (a's angle minus b's); positive turns a back.
typedef double (*rbDampedRotarySpringTorqueFunc)(rbConstraint* spring, double relativeAngle);

struct rbDampedRotarySpring {
  rbConstraint constraint;
  double restAngle;
  double stiffness;
  double damping;
  rbDampedRotarySpringTorqueFunc springTorqueFunc;
  double targetWrn;
  double wCoef;
  double iSum;  // 1 / (a's inverse moment + b's)
};

const rbConstraintKindOps* rbDampedRotarySpringGetClass();
// The torque defaults to (relative angle - rest angle) * stiffness.
rbDampedRotarySpring* rbDampedRotarySpringConstruct(rbDampedRotarySpring* spring, rbBody* a,
                                                    rbBody* b, double restAngle, double stiffness,
                                                    double damping);
rbConstraint* rbDampedRotarySpringCreate(rbBody* a, rbBody* b, double restAngle, double stiffness,
                                         double damping);
