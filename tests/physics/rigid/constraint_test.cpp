#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "physics/rigid/constraint.h"
#include "physics/rigid/damped_spring.h"
#include "physics/rigid/arbiter.h"
#include "physics/rigid/pin_joint.h"
#include "physics/rigid/pivot_joint.h"
#include "physics/rigid/rotary_spring.h"
#include "rigid_fixtures.h"

// The joints' arithmetic on two bodies directly, one step's preparation and iterations at a time.

namespace {

constexpr double kDt = 1.0 / 60.0;

// Two free bodies of different mass; the constraint under test is deleted with them.
struct TwoBodies : testing::Test {
  rbBody* a = rbBodyCreate(2.0, 3.0);
  rbBody* b = rbBodyCreate(1.0, 0.5);
  rbConstraint* c = nullptr;
  ~TwoBodies() override {
    rbConstraintDelete(c);
    rbBodyDelete(a);
    rbBodyDelete(b);
  }
  void Step(int iterations, double dt = kDt) {
    c->klass->prepareStep(c, dt);
    for (int i = 0; i < iterations; i++) c->klass->solveImpulse(c);
  }
  rbVec2 Momentum() const { return rbVecAdd(rbVecScale(a->v, a->m), rbVecScale(b->v, b->m)); }
};

double BiasCoef(double dt) { return 1.0 - std::pow((double)std::pow(0.9f, 60.0f), dt); }

TEST(RigidConstraint, HeadDefaultsAndKinds) {
  rbBody* a = rbBodyCreate(1.0, 1.0);
  rbBody* b = rbBodyCreate(1.0, 1.0);
  struct Case {
    rbConstraint* c;
    const rbConstraintKindOps* klass;
  };
  const Case cases[] = {
      {rbPivotJointCreate(a, b, rbV(0, 0), rbV(0, 0)), rbPivotJointGetClass()},
      {rbPinJointCreate(a, b, rbV(0, 0), rbV(0, 0)), rbPinJointGetClass()},
      {rbDampedSpringCreate(a, b, rbV(0, 0), rbV(0, 0), 1, 1, 1), rbDampedSpringGetClass()},
      {rbDampedRotarySpringCreate(a, b, 0, 1, 1), rbDampedRotarySpringGetClass()},
  };
  for (const Case& k : cases) {
    const rbConstraint* c = k.c;
    EXPECT_EQ(c->klass, k.klass);
    EXPECT_EQ(c->a, a);
    EXPECT_EQ(c->b, b);
    EXPECT_EQ(c->space, nullptr);
    EXPECT_EQ(c->nextA, nullptr);
    EXPECT_EQ(c->nextB, nullptr);
    EXPECT_EQ(c->maxForce, INFINITY);
    EXPECT_EQ(c->maxBias, INFINITY);
    // 0.9^60 taken in single precision, not the double value 0.0017970103.
    EXPECT_NEAR(c->errorBias, 0.0017970074, 1e-10);
    EXPECT_EQ(c->errorBias, (double)(float)c->errorBias);
    EXPECT_EQ(c->preSolve, nullptr);
    EXPECT_EQ(c->postSolve, nullptr);
    EXPECT_EQ(c->userData, nullptr);
    rbConstraintDelete(k.c);
  }
  // The four kinds are told apart by their class records.
  EXPECT_NE(rbPivotJointGetClass(), rbPinJointGetClass());
  EXPECT_NE(rbDampedSpringGetClass(), rbDampedRotarySpringGetClass());
  rbConstraintDelete(nullptr);
  rbBodyDelete(a);
  rbBodyDelete(b);
}

using RigidPivotJoint = TwoBodies;

// With the anchors together the joint only cancels the anchors' relative velocity, in one
// iteration, without changing the total momentum.
TEST_F(RigidPivotJoint, CoincidentAnchorsCancelRelativeVelocity) {
  rbBodyMoveTo(b, rbV(2, 0));
  rbBodyTurnTo(b, 0.3);
  rbVec2 anchr2 = rbVecRotate(rbV(-1, 0), rbVecForAngle(-0.3));  // world (1, 0), as a's (1, 0)
  c = rbPivotJointCreate(a, b, rbV(1, 0), anchr2);
  a->v = rbV(0, 1);
  a->w = -0.7;
  b->v = rbV(1, -1);
  b->w = 0.5;
  rbVec2 before = Momentum();
  Step(1);
  rbPivotJoint* joint = (rbPivotJoint*)c;
  EXPECT_THAT(joint->bias, VecNear(rbV(0, 0), 1e-15));
  EXPECT_THAT(rbRelativeVelocity(a, b, joint->r1, joint->r2), VecNear(rbV(0, 0), 1e-12));
  EXPECT_THAT(Momentum(), VecNear(before, 1e-12));
  EXPECT_NEAR(c->klass->measureImpulse(c), rbVecLength(joint->jAcc), 0.0);
  EXPECT_GT(c->klass->measureImpulse(c), 0.0);
}

// Apart, the anchors are driven together at the bias speed; the accumulated impulse is limited by
// the max force, and the warm start gives back the accumulated impulse scaled by the step ratio.
TEST_F(RigidPivotJoint, BiasClampAndWarmStart) {
  rbBody* ground = rbBodyCreateStatic();
  rbBodyMoveTo(b, rbV(1, 0.5));
  c = rbPivotJointCreate(ground, b, rbV(0, 0), rbV(0, 0.5));  // b's anchor at world (1, 1)
  rbPivotJoint* joint = (rbPivotJoint*)c;
  Step(1);
  rbVec2 bias = rbVecScale(rbV(1, 1), -BiasCoef(kDt) / kDt);
  EXPECT_THAT(joint->bias, VecNear(bias, 1e-12));
  EXPECT_THAT(rbRelativeVelocity(ground, b, joint->r1, joint->r2), VecNear(bias, 1e-12));
  EXPECT_EQ(ground->v, rbV(0, 0));

  rbVec2 jAcc = joint->jAcc;
  b->v = rbV(0, 0);
  b->w = 0;
  c->klass->reapplyImpulse(c, 0.5);
  EXPECT_THAT(b->v, VecNear(rbVecScale(jAcc, 0.5 * b->mInv), 1e-15));

  c->maxBias = 0.25;
  c->maxForce = 6.0;  // at most 0.1 per step
  joint->jAcc = rbV(0, 0);
  b->v = rbV(-40, 30);
  Step(3);
  EXPECT_NEAR(rbVecLength(joint->bias), 0.25, 1e-15);
  EXPECT_NEAR(c->klass->measureImpulse(c), 0.1, 1e-15);
  rbBodyDelete(ground);
}

// The coefficient is kept between steps; any change of error bias or step, down to a zero's
// sign, must give the fresh value.
TEST_F(RigidPivotJoint, BiasCoefficientFollowsErrorBiasAndStep) {
  c = rbPivotJointCreate(a, b, rbV(0, 0), rbV(0, 0));
  const double tuned = c->errorBias;
  struct Case {
    double errorBias;
    double dt;
  } cases[] = {{tuned, kDt}, {tuned, kDt}, {tuned, kDt / 2}, {0.5, kDt / 2}, {tuned, kDt},
               {0.0, -1.0},  {-0.0, -1.0}, {NAN, kDt},       {NAN, kDt},     {0.5, NAN}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.errorBias << " " << k.dt);
    c->errorBias = k.errorBias;
    double expected = 1.0 - std::pow(k.errorBias, k.dt);
    double got = rbConstraintBiasCoef(c, k.dt);
    if (std::isnan(expected))
      EXPECT_TRUE(std::isnan(got));
    else
      EXPECT_EQ(got, expected);
  }
}

using RigidPinJoint = TwoBodies;

TEST_F(RigidPinJoint, DistanceIsTakenAtConstruction) {
  struct Case {
    bool nullA;
    rbVec2 anchr1;
    double angleB;
    rbVec2 anchr2;
    double expected;
  };
  const Case cases[] = {
      {false, rbV(0, 0), 0.0, rbV(0, 0), 3.0},
      {false, rbV(0, 0), M_PI / 2, rbV(1, 0), std::sqrt(10.0)},  // b's anchor turns to (3, 1)
      {true, rbV(0, 4), 0.0, rbV(0, 0), 5.0},                    // no body: a world point
      {false, rbV(3, 0), 0.0, rbV(0, 0), 0.0},
  };
  rbBodyMoveTo(b, rbV(3, 0));
  for (const Case& k : cases) {
    rbBodyTurnTo(b, k.angleB);
    rbConstraint* pin = rbPinJointCreate(k.nullA ? nullptr : a, b, k.anchr1, k.anchr2);
    EXPECT_NEAR(((rbPinJoint*)pin)->dist, k.expected, 1e-15) << k.anchr1;
    rbConstraintDelete(pin);
  }
}

// Separating bodies are held at the distance: the normal relative speed goes, the tangential
// one stays, and the measured impulse is positive although the joint pulls.
TEST_F(RigidPinJoint, HoldsTheDistanceAlongTheRod) {
  rbBodyMoveTo(b, rbV(3, 4));
  c = rbPinJointCreate(a, b, rbV(0, 0), rbV(0, 0));
  rbPinJoint* joint = (rbPinJoint*)c;
  b->v = rbV(3 + 4, 4 - 3);  // 5 outward along (0.6, 0.8), 5 along (0.8, -0.6)
  rbVec2 before = Momentum();
  Step(1);
  EXPECT_EQ(joint->bias, 0.0);
  rbVec2 vr = rbRelativeVelocity(a, b, joint->r1, joint->r2);
  EXPECT_NEAR(rbVecDot(vr, rbV(0.6, 0.8)), 0.0, 1e-12);
  EXPECT_NEAR(rbVecDot(vr, rbV(0.8, -0.6)), 5.0, 1e-12);
  EXPECT_THAT(Momentum(), VecNear(before, 1e-12));
  EXPECT_LT(joint->jnAcc, 0.0);
  EXPECT_EQ(c->klass->measureImpulse(c), -joint->jnAcc);

  // Stretched by 1: the bias pulls back at a fraction of the error per step.
  rbBodyMoveTo(b, rbV(6, 8));
  Step(0);
  EXPECT_NEAR(joint->bias, -BiasCoef(kDt) * 5.0 / kDt, 1e-12);
}

TEST_F(RigidPinJoint, CoincidentAnchorsApplyNothing) {
  c = rbPinJointCreate(a, b, rbV(0, 0), rbV(0, 0));
  b->v = rbV(1, 2);
  b->w = 3;
  Step(4);
  c->klass->reapplyImpulse(c, 1.0);
  EXPECT_EQ(((rbPinJoint*)c)->n, rbV(0, 0));
  EXPECT_EQ(a->v, rbV(0, 0));
  EXPECT_EQ(a->w, 0.0);
  EXPECT_EQ(b->v, rbV(1, 2));
  EXPECT_EQ(b->w, 3.0);
  EXPECT_EQ(c->klass->measureImpulse(c), 0.0);
}

using RigidDampedSpring = TwoBodies;

// The spring impulse is given in the preparation, so it acts with no iterations at all.
TEST_F(RigidDampedSpring, SpringActsWithoutIterations) {
  struct Case {
    double x;          // b's distance from a along x, rest length 1
    double expectedJ;  // signed spring impulse: negative pulls together
  };
  const Case cases[] = {{2.0, -10.0 * kDt}, {0.5, 5.0 * kDt}, {1.0, 0.0}};
  for (const Case& k : cases) {
    a->v = b->v = rbV(0, 0);
    rbBodyMoveTo(b, rbV(k.x, 0));
    c = rbDampedSpringCreate(a, b, rbV(0, 0), rbV(0, 0), 1.0, 10.0, 0.0);
    Step(0);
    EXPECT_NEAR(c->klass->measureImpulse(c), k.expectedJ, 1e-15) << k.x;
    EXPECT_THAT(b->v, VecNear(rbV(k.expectedJ * b->mInv, 0), 1e-15)) << k.x;
    EXPECT_THAT(a->v, VecNear(rbV(-k.expectedJ * a->mInv, 0), 1e-15)) << k.x;
    c->klass->reapplyImpulse(c, 1.0);  // nothing to warm-start
    EXPECT_THAT(b->v, VecNear(rbV(k.expectedJ * b->mInv, 0), 1e-15)) << k.x;
    rbConstraintDelete(c);
    c = nullptr;
  }
}

// Damping takes the relative normal speed down by exp(-damping * dt * k) once per step: further
// iterations aim at the speed the first one reached.
TEST_F(RigidDampedSpring, DampingOncePerStep) {
  rbBodyMoveTo(b, rbV(1, 0));
  c = rbDampedSpringCreate(a, b, rbV(0, 0), rbV(0, 0), 1.0, 10.0, 6.0);
  b->v = rbV(3, 0);
  Step(1);
  double k = a->mInv + b->mInv;
  double vrn = b->v.x - a->v.x;
  EXPECT_NEAR(vrn, 3.0 * std::exp(-6.0 * kDt * k), 1e-12);
  c->klass->solveImpulse(c);
  c->klass->solveImpulse(c);
  EXPECT_NEAR(b->v.x - a->v.x, vrn, 1e-12);
}

using RigidRotarySpring = TwoBodies;

TEST_F(RigidRotarySpring, TurnsBackByRelativeAngleAndDamps) {
  rbBodyTurnTo(a, 0.1);
  c = rbDampedRotarySpringCreate(a, b, 0.0, 100.0, 0.0);
  Step(0);
  double j = 0.1 * 100.0 * kDt;
  EXPECT_NEAR(a->w, -j * a->iInv, 1e-15);
  EXPECT_NEAR(b->w, j * b->iInv, 1e-15);
  EXPECT_EQ(a->v, rbV(0, 0));
  EXPECT_EQ(c->klass->measureImpulse(c), 0.0);

  rbConstraintDelete(c);
  rbBodyTurnTo(a, 0.0);
  a->w = 2.0;
  b->w = 0.0;
  c = rbDampedRotarySpringCreate(a, b, 0.0, 0.0, 4.0);
  Step(1);
  double moment = a->iInv + b->iInv;
  EXPECT_NEAR(a->w - b->w, 2.0 * std::exp(-4.0 * kDt * moment), 1e-12);
  EXPECT_NEAR(a->w * a->i + b->w * b->i, 2.0 * a->i, 1e-12);  // angular momentum kept
}

using RigidJointProxy = TwoBodies;

// A body's response proxy receives every impulse a point joint gives the body, turned through the
// proxy bases and applied at the body's own offset; the rotary spring passes nothing on.
TEST_F(RigidJointProxy, ReceivesPointJointImpulsesOnly) {
  struct Case {
    const char* name;
    std::function<rbConstraint*(rbBody*, rbBody*)> make;
    bool reachesProxy;
  };
  const Case cases[] = {
      {"pin",
       [](rbBody* x, rbBody* y) { return rbPinJointCreate(x, y, rbV(0, 0), rbV(0.5, 0.25)); },
       true},
      {"pivot",
       [](rbBody* x, rbBody* y) { return rbPivotJointCreate(x, y, rbV(0, 0), rbV(0.5, 0.25)); },
       true},
      {"spring",
       [](rbBody* x, rbBody* y) {
         return rbDampedSpringCreate(x, y, rbV(0, 0), rbV(0.5, 0.25), 1, 10, 2);
       },
       true},
      {"rotary", [](rbBody* x, rbBody* y) { return rbDampedRotarySpringCreate(x, y, 0, 10, 2); },
       false},
  };
  const rbBasis quarter = {rbV(0, 1), rbV(-1, 0)};  // (x, y) reaches the proxy as (y, -x)
  rbBody* proxy = rbBodyCreate(4.0, 2.0);
  rbBodySetResponseProxy(b, proxy);
  rbBodySetResponseProxyBasisA(b, quarter.u, quarter.v);
  for (const Case& k : cases) {
    rbBodyMoveTo(b, rbV(2, 1));
    rbBodyTurnTo(b, 0.2);
    a->v = proxy->v = rbV(0, 0);
    a->w = proxy->w = 0;
    b->v = rbV(1.5, -0.5);
    b->w = 1.0;
    c = k.make(a, b);
    Step(3);
    c->klass->reapplyImpulse(c, 1.0);
    if (k.reachesProxy) {
      // What b received, seen as an impulse at its anchor offset; a received the opposite.
      rbVec2 j = rbVecScale(a->v, -a->m);
      rbVec2 r = rbVecRotate(rbV(0.5, 0.25), b->rot);
      ASSERT_GT(rbVecLength(j), 1e-3) << k.name;
      rbVec2 jp = rbBasisTransform(j, quarter, rbBasisIdentity());
      rbVec2 rp = rbBasisTransform(r, quarter, rbBasisIdentity());
      EXPECT_THAT(proxy->v, VecNear(rbVecScale(jp, proxy->mInv), 1e-6)) << k.name;
      EXPECT_NEAR(proxy->w, proxy->iInv * rbVecCross(rp, jp), 1e-6) << k.name;
    } else {
      EXPECT_NE(b->w, 1.0) << k.name;
      EXPECT_EQ(proxy->v, rbV(0, 0)) << k.name;
      EXPECT_EQ(proxy->w, 0.0) << k.name;
    }
    rbConstraintDelete(c);
    c = nullptr;
  }
  rbBodyDelete(proxy);
}

}  // namespace
