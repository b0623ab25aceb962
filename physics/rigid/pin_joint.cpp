/*
 * Solves the pin joint as one impulse along the anchors' axis, recomputed each step. PrepareStep
 * caches offsets, axis, effective mass, bias and impulse limit; ReapplyImpulse warm-starts with
 * the last step's accumulated impulse; SolveImpulse then iterates on that accumulated impulse,
 * clamped in both directions so the rod both pushes and pulls.
 */
#include "physics/rigid/pin_joint.h"

#include "physics/rigid/arbiter.h"
#include "physics/rigid/report.h"

static void rbPinJointPrepareStep(rbConstraint* constraint, double dt) {
  rbPinJoint* joint = (rbPinJoint*)constraint;
  rbBody* a = constraint->a;
  rbBody* b = constraint->b;
  joint->r1 = rbVecRotate(joint->anchr1, a->rot);
  joint->r2 = rbVecRotate(joint->anchr2, b->rot);
  double dist;
  joint->n = rbConstraintAxis(a, b, joint->r1, joint->r2, &dist);
  // nMass is the inverse of the bodies' combined resistance to an impulse along n at these
  // offsets.
  joint->nMass = 1.0 / rbConstraintMassAlong(a, b, joint->r1, joint->r2, joint->n);

  double maxBias = constraint->maxBias;
  // The bias is the relative speed along n that closes the distance error: kept 2.0, now 2.1,
  // coefficient 0.1 and dt 0.01 give -1, so the anchors are driven together at 1 unit per second,
  // within maxBias.
  joint->bias = rbFClamp(-rbConstraintBiasCoef(constraint, dt) * (dist - joint->dist) / dt,
                         -maxBias, maxBias);
  joint->jnMax = rbConstraintMaxImpulse(constraint, dt);
}

static void rbPinJointReapplyImpulse(rbConstraint* constraint, double dtRatio) {
  rbPinJoint* joint = (rbPinJoint*)constraint;
  rbVec2 j = rbVecScale(joint->n, joint->jnAcc * dtRatio);
  rbApplyPairImpulse(constraint->a, constraint->b, joint->r1, joint->r2, j);
}

static void rbPinJointSolveImpulse(rbConstraint* constraint) {
  rbPinJoint* joint = (rbPinJoint*)constraint;
  rbVec2 n = joint->n;
  double vrn = rbVecDot(rbRelativeVelocity(constraint->a, constraint->b, joint->r1, joint->r2), n);
  // Only the change in the clamped accumulated impulse is applied, so the total stays within
  // ±jnMax over all iterations.
  double jn = (joint->bias - vrn) * joint->nMass;
  double jnOld = joint->jnAcc;
  joint->jnAcc = rbFClamp(jnOld + jn, -joint->jnMax, joint->jnMax);
  rbApplyPairImpulse(constraint->a, constraint->b, joint->r1, joint->r2,
                     rbVecScale(n, joint->jnAcc - jnOld));
}

static double rbPinJointMeasureImpulse(rbConstraint* constraint) {
  return rbFAbs(((rbPinJoint*)constraint)->jnAcc);
}

static const rbConstraintKindOps pinJointClass = {rbPinJointPrepareStep, rbPinJointReapplyImpulse,
                                                  rbPinJointSolveImpulse, rbPinJointMeasureImpulse};

const rbConstraintKindOps* rbPinJointGetClass() { return &pinJointClass; }

static rbVec2 rbAnchorInWorld(const rbBody* body, rbVec2 anchor) {
  return body ? rbBodyLocalToWorld(body, anchor) : anchor;
}

rbPinJoint* rbPinJointConstruct(rbPinJoint* joint, rbBody* a, rbBody* b, rbVec2 anchr1,
                                rbVec2 anchr2) {
  rbConstraintConstruct(&joint->constraint, &pinJointClass, a, b);
  joint->anchr1 = anchr1;
  joint->anchr2 = anchr2;
  joint->dist = rbVecDist(rbAnchorInWorld(a, anchr1), rbAnchorInWorld(b, anchr2));
  joint->jnAcc = 0.0;
  return joint;
}

rbConstraint* rbPinJointCreate(rbBody* a, rbBody* b, rbVec2 anchr1, rbVec2 anchr2) {
  rbPinJoint* joint = (rbPinJoint*)rbCalloc(1, sizeof(rbPinJoint));
  return &rbPinJointConstruct(joint, a, b, anchr1, anchr2)->constraint;
}
