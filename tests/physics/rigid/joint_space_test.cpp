#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "physics/rigid/damped_spring.h"
#include "physics/rigid/pin_joint.h"
#include "physics/rigid/pivot_joint.h"
#include "physics/rigid/rotary_spring.h"
#include "physics/rigid/space.h"
#include "rigid_fixtures.h"
#include "tests/support/space_fixtures.h"

// The joints as the space steps them.

namespace {

// A scene whose constraints are detached and freed before its bodies.
struct JointScene : rigidtest::Scene {
  std::vector<rbConstraint*> constraints;
  ~JointScene() {
    for (rbConstraint* c : constraints) {
      if (c->space) rbSpaceDetachConstraint(space, c);
      rbConstraintDelete(c);
    }
  }
  rbConstraint* Join(rbConstraint* c) {
    rbSpaceInsertConstraint(space, c);
    constraints.push_back(c);
    return c;
  }
};

// A bob on a rod swings down from the horizontal and keeps its distance from the pivot.
TEST(RigidJointStep, PinPendulumKeepsItsLength) {
  JointScene scene;
  scene.space->gravity = rbV(0, -19.6);
  rbBody* bob = scene.Body(1.0, 0.1, rbV(3, 0));
  rbConstraint* pin =
      scene.Join(rbPinJointCreate(scene.space->staticBody, bob, rbV(0, 0), rbV(0, 0)));
  double lowest = 0.0;
  for (int i = 0; i < 600; i++) {
    rbSpaceStep(scene.space, 1.0 / 60.0);
    // The step drifts outward by about v^2 dt^2 / 2r and the bias takes back a tenth of the
    // error per step: at the bottom's 10.8 m/s that settles near 0.05.
    ASSERT_NEAR(rbVecLength(bob->p), 3.0, 0.06) << "step " << i;
    ASSERT_GE(pin->klass->measureImpulse(pin), 0.0);
    lowest = rbFMin(lowest, bob->p.y);
  }
  EXPECT_LT(lowest, -2.95);  // it did swing through the bottom
}

// A chain of links on pivot joints hangs from a fixed point without coming apart.
TEST(RigidJointStep, PivotChainStaysJoined) {
  JointScene scene;
  scene.space->gravity = rbV(0, -19.6);
  std::vector<rbBody*> links;
  rbBody* previous = scene.space->staticBody;
  for (int i = 0; i < 10; i++) {
    rbBody* link = scene.Body(1.0, rbBoxMoment(1.0, 1.0, 0.25), rbV(0.5 + i, 0));
    rbVec2 anchorOnPrevious = i == 0 ? rbV(0, 0) : rbV(0.5, 0);
    scene.Join(rbPivotJointCreate(previous, link, anchorOnPrevious, rbV(-0.5, 0)));
    links.push_back(link);
    previous = link;
  }
  scene.Run(300);
  for (size_t i = 0; i < links.size(); i++) {
    rbVec2 start = rbBodyLocalToWorld(links[i], rbV(-0.5, 0));
    rbVec2 end = i == 0 ? rbV(0, 0) : rbBodyLocalToWorld(links[i - 1], rbV(0.5, 0));
    EXPECT_LT(rbVecDist(start, end), 0.05) << "link " << i;
  }
  EXPECT_LT(links.back()->p.y, -5.0);  // hanging, no longer horizontal
}

// The spring's impulse comes with the step's preparation, so it acts even with no iterations.
TEST(RigidJointStep, DampedSpringActsWithZeroIterations) {
  JointScene scene;
  scene.space->iterations = 0;
  rbBody* a = scene.Body(1.0, 1.0, rbV(0, 0));
  rbBody* b = scene.Body(1.0, 1.0, rbV(3, 0));
  scene.Join(rbDampedSpringCreate(a, b, rbV(0, 0), rbV(0, 0), 1.0, 20.0, 0.0));
  rbSpaceStep(scene.space, 1.0 / 60.0);
  EXPECT_NEAR(b->v.x, -40.0 / 60.0, 1e-12);  // (1 - 3) * 20 * dt on a unit mass
  EXPECT_NEAR(a->v.x, 40.0 / 60.0, 1e-12);
  scene.Run(10);
  EXPECT_LT(rbVecDist(a->p, b->p), 2.5);
}

// Joints and contacts share bodies here: a chain hangs over balls, with a spring across it. The
// solver overlaps the iterations of joint chains and interleaves pairs that share no body, which
// must give the same bits as solving every unit in turn; a response proxy (an impulse reaching a
// third body) turns both off.
TEST(RigidJointStep, GoldenHashOfAChainOverBalls) {
  struct Case {
    bool grid;
    bool proxy;
    uint64_t golden;
  } cases[] = {{false, false, 15956231426919048258ull},
               {true, false, 14405651969424249020ull},
               {false, true, 15956231426919048258ull}};
  uint32_t firstId = 1u << 22;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.grid ? "grid hash" : "bounds tree") + (c.proxy ? ", proxy" : ""));
    rigidtest::StartShapeIdsAt(firstId);
    firstId += 1000;
    JointScene scene;
    scene.EngineSettings();
    if (c.grid) rbSpaceSelectSpatialHash(scene.space, 2.0, 1000);
    scene.Ground(0.0, 40.0, 0.7);
    std::vector<rbBody*> balls;
    for (int k = 0; k < 6; k++) balls.push_back(scene.Ball(rbV(1.0 + 1.6 * k, 0.5), 0.5, 0.2, 0.7));
    std::vector<rbBody*> links;
    rbBody* previous = scene.space->staticBody;
    for (int i = 0; i < 12; i++) {
      rbBody* link = scene.Box(rbV(0.5 + i, 4.0), 1.0, 0.25, 0.7);
      link->shapeList->group = 1;  // links pass through each other
      scene.Join(
          rbPivotJointCreate(previous, link, i == 0 ? rbV(0, 4) : rbV(0.5, 0), rbV(-0.5, 0)));
      links.push_back(link);
      previous = link;
    }
    scene.Join(rbDampedSpringCreate(links[2], links[9], rbV(0, 0), rbV(0, 0), 5.0, 40.0, 1.0));
    rbBody* proxy = rbBodyCreate(3.0, 1.0);  // outside the space: only proxy impulses move it
    if (c.proxy) rbBodySetResponseProxy(balls[2], proxy);
    scene.Run(240);
    EXPECT_EQ(rigidtest::HashBodies(scene.bodies), c.golden);
    EXPECT_NE(proxy->v.x == 0.0 && proxy->v.y == 0.0, c.proxy);
    rbBodyResetResponseProxy(balls[2]);
    rbBodyDelete(proxy);
  }
}

// A body's response proxy takes what a pin gives the body (turned through the proxy bases) but
// nothing of a rotary spring, which acts on the body's spin alone.
TEST(RigidJointStep, ResponseProxyReceivesPinButNotRotaryImpulses) {
  struct Case {
    bool pin;
  };
  for (const Case k : {Case{true}, Case{false}}) {
    JointScene scene;
    scene.space->gravity = rbV(0, -10);
    rbBody* body = scene.Body(2.0, 1.0, rbV(0, -3));
    rbBodyTurnTo(body, 0.5);
    rbBody* proxy = rbBodyCreate(4.0, 1.0);  // not in the space: only proxy impulses move it
    rbBodySetResponseProxy(body, proxy);
    rbBodySetResponseProxyBasisA(body, rbV(0, 1), rbV(-1, 0));  // (x, y) reaches it as (y, -x)
    rbBody* ground = scene.space->staticBody;
    scene.Join(k.pin ? rbPinJointCreate(ground, body, rbV(0, 0), rbV(0, 0))
                     : rbDampedRotarySpringCreate(body, ground, 0.0, 50.0, 1.0));
    rbSpaceStep(scene.space, 0.1);
    if (k.pin) {
      // The pin held the body against gravity: it gave (0, m g dt) upward.
      EXPECT_NEAR(body->v.y, 0.0, 1e-9);
      EXPECT_THAT(proxy->v, VecNear(rbV(2.0 * 10.0 * 0.1 / 4.0, 0), 1e-6));
    } else {
      EXPECT_NEAR(body->v.y, -1.0, 1e-12);
      EXPECT_LT(body->w, 0.0);  // turned back toward the rest angle
      EXPECT_EQ(proxy->v, rbV(0, 0));
      EXPECT_EQ(proxy->w, 0.0);
    }
    rbBodyDelete(proxy);
  }
}

}  // namespace
