#pragma once
// A pin joint keeps a point of body a at a fixed distance from a point of body b, like a rigid rod
// hinged at both ends.

#include "physics/rigid/constraint.h"

struct rbPinJoint {
  rbConstraint constraint;
  rbVec2 anchr1;  // local to a
  rbVec2 anchr2;  // local to b
  double dist;    // the distance kept
  rbVec2 r1, r2;
  rbVec2 n;  // from a's anchor toward b's; zero while the anchors coincide
  double nMass;
  double jnAcc;
  double jnMax;
  double bias;
};

const rbConstraintKindOps* rbPinJointGetClass();
// The distance kept is the anchors' distance now; a null body's anchor is taken as a world point.
rbPinJoint* rbPinJointConstruct(rbPinJoint* joint, rbBody* a, rbBody* b, rbVec2 anchr1,
                                rbVec2 anchr2);
rbConstraint* rbPinJointCreate(rbBody* a, rbBody* b, rbVec2 anchr1, rbVec2 anchr2);
