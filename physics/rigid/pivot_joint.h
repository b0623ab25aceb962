#pragma once
// A pivot joint pins a point of body a to a point of body b; the bodies may turn about it freely.

#include "physics/rigid/constraint.h"

struct rbPivotJoint {
  rbConstraint constraint;
  rbVec2 anchr1;          // local to a
  rbVec2 anchr2;          // local to b
  rbVec2 r1, r2;          // the anchors turned into world offsets
  rbVec2 r1Perp, r2Perp;  // and those turned a quarter further
  rbVec2 k1, k2;          // rows of the inverse of the 2x2 effective mass matrix
  rbVec2 jAcc;
  double jMaxLen;
  double jMaxLenSq;
  rbVec2 bias;
};

const rbConstraintKindOps* rbPivotJointGetClass();
rbPivotJoint* rbPivotJointConstruct(rbPivotJoint* joint, rbBody* a, rbBody* b, rbVec2 anchr1,
                                    rbVec2 anchr2);
rbConstraint* rbPivotJointCreate(rbBody* a, rbBody* b, rbVec2 anchr1, rbVec2 anchr2);
