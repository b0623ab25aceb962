/*
 * Solves the pivot joint, which drives b's anchor onto a's, as a two-dimensional impulse.
 * PrepareStep builds the inverse of the 2x2 effective mass as rows k1 and k2, plus a positional
 * bias; ReapplyImpulse warm-starts with the accumulated impulse; SolveImpulse applies the change
 * in that impulse, whose length is clamped to jMaxLen, taking a proxy-aware path when either body
 * has a responseProxy.
 */
#include "physics/rigid/pivot_joint.h"

#include "physics/rigid/arbiter.h"
#include "physics/rigid/pivot_joint_internal.h"
#include "physics/rigid/report.h"

static void rbPivotJointPrepareStep(rbConstraint* constraint, double dt) {
  rbPivotJoint* joint = (rbPivotJoint*)constraint;
  rbBody* a = constraint->a;
  rbBody* b = constraint->b;
  joint->r1 = rbVecRotate(joint->anchr1, a->rot);
  joint->r2 = rbVecRotate(joint->anchr2, b->rot);
  rbVec2 r1 = joint->r1;
  rbVec2 r2 = joint->r2;
  joint->r1Perp = rbVecPerp(r1);
  joint->r2Perp = rbVecPerp(r2);

  // The effective mass is a full 2x2 matrix: a point impulse also turns both bodies.
  double m = a->mInv + b->mInv;
  double k11 = m + a->iInv * (r1.y * r1.y) + b->iInv * (r2.y * r2.y);
  double k12 = -a->iInv * r1.x * r1.y - b->iInv * r2.x * r2.y;
  double k21 = k12;
  double k22 = m + a->iInv * (r1.x * r1.x) + b->iInv * (r2.x * r2.x);
  // k is symmetric, so its inverse is (k22, -k12; -k21, k11) / det, stored row by row so an
  // impulse is two dot products.
  double det = k11 * k22 - k12 * k21;
  joint->k1 = rbV(k22 / det, -k12 / det);
  joint->k2 = rbV(-k21 / det, k11 / det);

  joint->jMaxLen = rbConstraintMaxImpulse(constraint, dt);
  joint->jMaxLenSq = joint->jMaxLen * joint->jMaxLen;
  rbVec2 delta = rbVecSub(rbVecAdd(b->p, r2), rbVecAdd(a->p, r1));
  // delta runs from a's anchor to b's; scaled by -coef/dt and clamped to length maxBias it becomes
  // the relative velocity that closes the gap, e.g. delta (0.02, 0) with coefficient 0.2 and dt
  // 0.01 gives (-0.4, 0).
  joint->bias = rbVecClamp(rbVecScale(delta, -rbConstraintBiasCoef(constraint, dt) / dt),
                           constraint->maxBias);
}

static void rbPivotJointReapplyImpulse(rbConstraint* constraint, double dtRatio) {
  rbPivotJoint* joint = (rbPivotJoint*)constraint;
  rbApplyPairImpulse(constraint->a, constraint->b, joint->r1, joint->r2,
                     rbVecScale(joint->jAcc, dtRatio));
}

// Kept out of line so that the direct path needs no stack frame.
[[gnu::noinline]] static void rbPivotJointSolveWithProxies(rbPivotJoint* joint, rbBody* a,
                                                           rbBody* b) {
  const rbVec2 r1 = joint->r1;
  const rbVec2 r2 = joint->r2;
  rbVec2 v = rbVecSub(joint->bias, rbRelativeVelocity(a, b, r1, r2));
  rbVec2 j = rbV(rbVecDot(v, joint->k1), rbVecDot(v, joint->k2));
  rbVec2 jOld = joint->jAcc;
  // Clamping the accumulated vector by length, not each axis, keeps the total impulse inside a
  // circle of radius jMaxLen; only the difference from jOld is applied.
  joint->jAcc = rbVecClamp(rbVecAdd(jOld, j), joint->jMaxLen);
  rbApplyPairImpulseWithProxies(a, b, r1, r2, rbVecSub(joint->jAcc, jOld));
}

static void rbPivotJointSolveImpulse(rbConstraint* constraint) {
  rbPivotJoint* joint = (rbPivotJoint*)constraint;
  rbBody* a = constraint->a;
  rbBody* b = constraint->b;
  if (a->responseProxy || b->responseProxy)
    rbPivotJointSolveWithProxies(joint, a, b);
  else
    rbPivotJointSolveUnproxied(joint, a, b);
}

static double rbPivotJointMeasureImpulse(rbConstraint* constraint) {
  return rbVecLength(((rbPivotJoint*)constraint)->jAcc);
}

static const rbConstraintKindOps pivotJointClass = {
    rbPivotJointPrepareStep, rbPivotJointReapplyImpulse, rbPivotJointSolveImpulse,
    rbPivotJointMeasureImpulse};

const rbConstraintKindOps* rbPivotJointGetClass() { return &pivotJointClass; }

rbPivotJoint* rbPivotJointConstruct(rbPivotJoint* joint, rbBody* a, rbBody* b, rbVec2 anchr1,
                                    rbVec2 anchr2) {
  rbConstraintConstruct(&joint->constraint, &pivotJointClass, a, b);
  joint->anchr1 = anchr1;
  joint->anchr2 = anchr2;
  // The accumulated impulse starts at zero, so the first step has nothing to warm-start.
  joint->jAcc = rbV(0.0, 0.0);
  return joint;
}

rbConstraint* rbPivotJointCreate(rbBody* a, rbBody* b, rbVec2 anchr1, rbVec2 anchr2) {
  rbPivotJoint* joint = (rbPivotJoint*)rbCalloc(1, sizeof(rbPivotJoint));
  return &rbPivotJointConstruct(joint, a, b, anchr1, anchr2)->constraint;
}
