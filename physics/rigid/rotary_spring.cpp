/*
 * Gives the damped rotary spring its constraint callbacks. The prepare step applies the whole
 * spring torque as one impulse and sets the damping factors. Each solve iteration only damps
 * relative spin, while reapply does nothing and measure reports zero.
 */
#include "physics/rigid/rotary_spring.h"

#include "physics/rigid/report.h"

static double rbDampedRotarySpringDefaultTorque(rbConstraint* constraint, double relativeAngle) {
  rbDampedRotarySpring* spring = (rbDampedRotarySpring*)constraint;
  return (relativeAngle - spring->restAngle) * spring->stiffness;
}

// As with the damped spring, the spring torque acts once here and the iterations only damp.
static void rbDampedRotarySpringPrepareStep(rbConstraint* constraint, double dt) {
  rbDampedRotarySpring* spring = (rbDampedRotarySpring*)constraint;
  rbBody* a = constraint->a;
  rbBody* b = constraint->b;
  double moment = a->iInv + b->iInv;
  // If both inverse moments are zero, moment is 0 and iSum becomes infinite.
  spring->iSum = 1.0 / moment;
  // wCoef is the fraction of relative spin removed per solve; damping 2, dt 0.1 and moment 5 give
  // 1 - e^-1 ≈ 0.632.
  spring->wCoef = 1.0 - std::exp(-spring->damping * dt * moment);
  // Resetting the target to 0 makes the first solve of each step aim to remove wCoef of the whole
  // spin.
  spring->targetWrn = 0.0;

  // The torque times dt is an angular impulse, subtracted from a and added to b.
  double j = spring->springTorqueFunc(constraint, a->a - b->a) * dt;
  a->w -= j * a->iInv;
  b->w += j * b->iInv;
}

static void rbDampedRotarySpringReapplyImpulse(rbConstraint*, double) {}

static void rbDampedRotarySpringSolveImpulse(rbConstraint* constraint) {
  rbDampedRotarySpring* spring = (rbDampedRotarySpring*)constraint;
  rbBody* a = constraint->a;
  rbBody* b = constraint->b;
  double wrn = a->w - b->w;
  // After the first solve, targetWrn holds the spin this solve left behind, so a later pass damps
  // only changes made by other constraints. For example, with spin 4, target 0 and wCoef 0.5,
  // wDamp is -2 and the spin drops to 2.
  double wDamp = (spring->targetWrn - wrn) * spring->wCoef;
  spring->targetWrn = wrn + wDamp;
  // Scaling by iSum and splitting by each inverse moment changes a's spin minus b's spin by
  // exactly wDamp.
  double j = wDamp * spring->iSum;
  a->w += j * a->iInv;
  b->w -= j * b->iInv;
}

static double rbDampedRotarySpringMeasureImpulse(rbConstraint*) { return 0.0; }

static const rbConstraintKindOps dampedRotarySpringClass = {
    rbDampedRotarySpringPrepareStep, rbDampedRotarySpringReapplyImpulse,
    rbDampedRotarySpringSolveImpulse, rbDampedRotarySpringMeasureImpulse};

const rbConstraintKindOps* rbDampedRotarySpringGetClass() { return &dampedRotarySpringClass; }

rbDampedRotarySpring* rbDampedRotarySpringConstruct(rbDampedRotarySpring* spring, rbBody* a,
                                                    rbBody* b, double restAngle, double stiffness,
                                                    double damping) {
  rbConstraintConstruct(&spring->constraint, &dampedRotarySpringClass, a, b);
  spring->restAngle = restAngle;
  spring->stiffness = stiffness;
  spring->damping = damping;
  spring->springTorqueFunc = rbDampedRotarySpringDefaultTorque;
  return spring;
}

rbConstraint* rbDampedRotarySpringCreate(rbBody* a, rbBody* b, double restAngle, double stiffness,
                                         double damping) {
  rbDampedRotarySpring* spring = (rbDampedRotarySpring*)rbCalloc(1, sizeof(rbDampedRotarySpring));
  return &rbDampedRotarySpringConstruct(spring, a, b, restAngle, stiffness, damping)->constraint;
}
