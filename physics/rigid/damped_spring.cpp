/*
 * Implements a damped spring as a constraint kind. prepareStep applies the whole spring impulse
 * once per step along the anchors' axis and sets up the damping. solveImpulse removes a share of
 * the relative speed along that axis in each iteration, and measureImpulse reports only the spring
 * part.
 */
#include "physics/rigid/damped_spring.h"

#include "physics/rigid/arbiter.h"
#include "physics/rigid/report.h"

static double rbDampedSpringDefaultForce(rbConstraint* constraint, double dist) {
  rbDampedSpring* spring = (rbDampedSpring*)constraint;
  return (spring->restLength - dist) * spring->stiffness;
}

// The spring force acts here, once per step, so a spring works even without solver iterations;
// the iterations only add the damping.
static void rbDampedSpringPrepareStep(rbConstraint* constraint, double dt) {
  rbDampedSpring* spring = (rbDampedSpring*)constraint;
  rbBody* a = constraint->a;
  rbBody* b = constraint->b;
  spring->r1 = rbVecRotate(spring->anchr1, a->rot);
  spring->r2 = rbVecRotate(spring->anchr2, b->rot);
  double dist;
  spring->n = rbConstraintAxis(a, b, spring->r1, spring->r2, &dist);
  double k = rbConstraintMassAlong(a, b, spring->r1, spring->r2, spring->n);
  spring->nMass = 1.0 / k;
  spring->targetVrn = 0.0;
  // vCoef is the share of axial speed to remove; with damping*dt*k equal to ln 2 it is 0.5. When
  // the anchors coincide, n is zero and no impulse results.
  spring->vCoef = 1.0 - std::exp(-spring->damping * dt * k);

  double f = spring->springForceFunc(constraint, dist);
  spring->jAcc = f * dt;
  // jAcc keeps this spring impulse; the damping impulses are never added to it.
  rbApplyPairImpulse(a, b, spring->r1, spring->r2, rbVecScale(spring->n, f * dt));
}

// Empty because nothing is carried between steps: each prepareStep applies the spring impulse
// afresh.
static void rbDampedSpringReapplyImpulse(rbConstraint*, double) {}

static void rbDampedSpringSolveImpulse(rbConstraint* constraint) {
  rbDampedSpring* spring = (rbDampedSpring*)constraint;
  rbVec2 n = spring->n;
  double vrn =
      rbVecDot(rbRelativeVelocity(constraint->a, constraint->b, spring->r1, spring->r2), n);
  double vDamp = (spring->targetVrn - vrn) * spring->vCoef;
  // targetVrn becomes the speed this impulse aims for, so later passes damp only as far as the
  // speed has moved from it. With vrn -2 and vCoef 0.5, vDamp is 1 and the target becomes -1, and
  // a next pass that sees -1 applies nothing.
  spring->targetVrn = vrn + vDamp;
  rbApplyPairImpulse(constraint->a, constraint->b, spring->r1, spring->r2,
                     rbVecScale(n, vDamp * spring->nMass));
}

static double rbDampedSpringMeasureImpulse(rbConstraint* constraint) {
  return ((rbDampedSpring*)constraint)->jAcc;
}

static const rbConstraintKindOps dampedSpringClass = {
    rbDampedSpringPrepareStep, rbDampedSpringReapplyImpulse, rbDampedSpringSolveImpulse,
    rbDampedSpringMeasureImpulse};

const rbConstraintKindOps* rbDampedSpringGetClass() { return &dampedSpringClass; }

rbDampedSpring* rbDampedSpringConstruct(rbDampedSpring* spring, rbBody* a, rbBody* b, rbVec2 anchr1,
                                        rbVec2 anchr2, double restLength, double stiffness,
                                        double damping) {
  rbConstraintConstruct(&spring->constraint, &dampedSpringClass, a, b);
  spring->anchr1 = anchr1;
  spring->anchr2 = anchr2;
  spring->restLength = restLength;
  spring->stiffness = stiffness;
  spring->damping = damping;
  spring->springForceFunc = rbDampedSpringDefaultForce;
  spring->jAcc = 0.0;
  return spring;
}

rbConstraint* rbDampedSpringCreate(rbBody* a, rbBody* b, rbVec2 anchr1, rbVec2 anchr2,
                                   double restLength, double stiffness, double damping) {
  rbDampedSpring* spring = (rbDampedSpring*)rbCalloc(1, sizeof(rbDampedSpring));
  return &rbDampedSpringConstruct(spring, a, b, anchr1, anchr2, restLength, stiffness, damping)
              ->constraint;
}
