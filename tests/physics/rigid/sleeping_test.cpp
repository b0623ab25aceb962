#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "physics/rigid/space.h"
#include "rigid_fixtures.h"
#include "tests/support/space_fixtures.h"

namespace {

using rigidtest::Scene;

double SumOf(const rbArbiter* arb) {
  double sum = 0.0;
  for (int i = 0; i < arb->count; i++) sum += arb->contacts[i].jnAcc;
  return sum;
}

// A box on the ground and a stack of two beside it, all settled and asleep.
struct SleepingScene {
  Scene scene;
  rbShape* ground;
  rbShape* ledge;  // a second static shape, under the stack only
  rbBody* single;
  rbBody* lower;
  rbBody* upper;
  SleepingScene() {
    scene.EngineSettings();
    scene.space->iterations = 25;
    ground = scene.Ground(0.0, 10.0);
    ledge = scene.Ground(0.0, 4.0);
    rbPolyShapeReplaceVerts(
        ledge, 4, std::array<rbVec2, 4>{rbV(8, -2), rbV(8, 0), rbV(12, 0), rbV(12, -2)}.data(),
        rbV(0, 0));
    rbSpaceRefreshStatic(scene.space);
    single = scene.Box(rbV(-3, 0.5), 1, 1);
    lower = scene.Box(rbV(10, 0.5), 1, 1);
    upper = scene.Box(rbV(10, 1.5), 1, 1);
  }
  // Steps until every body sleeps; false when that takes more than limit steps.
  bool SettleAsleep(int limit = 600) {
    for (int i = 0; i < limit; i++) {
      if (rbBodyIsAsleep(single) && rbBodyIsAsleep(lower) && rbBodyIsAsleep(upper)) return true;
      scene.Run(1);
    }
    return false;
  }
};

TEST(RigidSleeping, NothingSleepsWithTheDefaultThreshold) {
  Scene scene;
  scene.space->gravity = rbV(0, -19.6);
  scene.Ground();
  rbBody* box = scene.Box(rbV(0, 0.5), 1, 1);
  scene.Run(300);
  EXPECT_FALSE(rbBodyIsAsleep(box));
  EXPECT_EQ(box->node.idleTime, 0.0);
}

// Idle means moving with no more energy than gravity gives in one step, for the sleep time, as a
// group; static bodies join no group, so separate piles sleep apart.
TEST(RigidSleeping, RestingBodiesSleepInGroupsAfterTheSleepTime) {
  SleepingScene s;
  s.scene.Run(59);
  EXPECT_FALSE(rbBodyIsAsleep(s.single));
  EXPECT_NEAR(s.single->node.idleTime, 59.0 / 60.0, 1e-9);
  s.scene.Run(1);
  ASSERT_TRUE(s.SettleAsleep(5));
  EXPECT_EQ(s.single->node.root, s.single);
  EXPECT_EQ(s.single->node.next, nullptr);
  EXPECT_EQ(s.lower->node.root, s.upper->node.root);
  EXPECT_NE(s.single->node.root, s.lower->node.root);
  rbSpace* space = s.scene.space;
  EXPECT_EQ(space->bodies->count, 0);
  EXPECT_EQ(space->sleepingComponents->count, 2);
  EXPECT_EQ(space->arbiters->count, 0);
  EXPECT_EQ(space->cachedArbiters->entries, 0);
  EXPECT_EQ(rbBroadphaseCount(space->activeShapes), 0);
  EXPECT_EQ(rbBroadphaseCount(space->staticShapes), 5);
  EXPECT_NEAR(SumOf(s.single->arbiterList), 1.0 * 19.6 / 60.0, 1e-3);  // kept while asleep
}

// A body slower than the threshold but never still for a whole second stays awake.
TEST(RigidSleeping, MotionAboveTheThresholdResetsTheIdleTime) {
  Scene scene;
  scene.EngineSettings();
  rbBody* floater = scene.Ball(rbV(0, 10), 0.5);
  scene.space->gravity = rbV(0, 0);
  scene.space->idleSpeedThreshold = 0.1;
  floater->v = rbV(0.2, 0);
  scene.Run(120);
  EXPECT_FALSE(rbBodyIsAsleep(floater));
  floater->v = rbV(0.05, 0);
  scene.Run(61);
  EXPECT_TRUE(rbBodyIsAsleep(floater));
}

// A group stays awake while any one of its bodies moves, whichever body of the body list the
// search starts from and whichever it meets first: four balls resting in a row, one of them
// spinning (friction 0, so it passes nothing on), inserted in every order. An idle pair beside
// them sleeps.
TEST(RigidSleeping, OneMovingBodyKeepsItsWholeGroupAwakeInEveryListOrder) {
  int order[4] = {0, 1, 2, 3};
  do {
    for (int spinning = 0; spinning < 4; spinning++) {
      SCOPED_TRACE("insertion order " + std::to_string(order[0]) + std::to_string(order[1]) +
                   std::to_string(order[2]) + std::to_string(order[3]) + ", spinning " +
                   std::to_string(spinning));
      Scene scene;
      scene.space->sleepTimeThreshold = 0.1;
      scene.space->idleSpeedThreshold = 0.5;
      rbBody* row[4];
      // 0.01 apart inside each other, well within the slop: the row touches but nothing pushes.
      for (int k : order) row[k] = scene.Ball(rbV(0.99 * k, 0), 0.5);
      rbBody* idleA = scene.Ball(rbV(10, 0), 0.5);
      rbBody* idleB = scene.Ball(rbV(10.99, 0), 0.5);
      row[spinning]->w = 10.0;
      scene.Run(30);
      for (rbBody* body : row) EXPECT_FALSE(rbBodyIsAsleep(body));
      EXPECT_TRUE(rbBodyIsAsleep(idleA));
      EXPECT_EQ(idleA->node.root, idleB->node.root);
      EXPECT_EQ(scene.space->arbiters->count, 3);
      EXPECT_EQ(scene.space->bodies->count, 4);
    }
  } while (std::next_permutation(order, order + 4));
}

// The sleeping search marks the bodies it has seen with a pass count that comes round again after
// 65535 steps. A group woken just when the count reaches the mark it was put to sleep with must
// still be searched, and sleep again like a group woken at any other step: with a sleep time
// shorter than a step, in the first step after the wake.
TEST(RigidSleeping, AGroupWokenWhenThePassCountComesRoundSleepsOnTime) {
  auto stepsToSleepAfterWake = [](bool atItsOwnMark) {
    Scene scene;
    scene.space->sleepTimeThreshold = 0.01;
    scene.space->idleSpeedThreshold = 0.5;
    rbBody* a = scene.Ball(rbV(0, 0), 0.5);
    scene.Ball(rbV(0.99, 0), 0.5);
    scene.Ball(rbV(10, 0), 0.5)->w = 10.0;  // keeps the passes counting
    scene.Run(30);
    EXPECT_TRUE(rbBodyIsAsleep(a));
    const uint16_t mark = a->groupPass;
    auto nextPass = [&] {
      return (uint16_t)(scene.space->sleepPass == 65535 ? 1 : scene.space->sleepPass + 1);
    };
    if (atItsOwnMark) {
      while (nextPass() != mark) scene.Run(1);
    } else {
      scene.Run(1000);
    }
    rbBodyWake(a);
    int steps = 0;
    while (!rbBodyIsAsleep(a) && steps < 100) {
      scene.Run(1);
      steps++;
    }
    return steps;
  };
  EXPECT_EQ(stepsToSleepAfterWake(false), 1);
  EXPECT_EQ(stepsToSleepAfterWake(true), 1);
}

TEST(RigidSleeping, WakingBringsTheWholeGroupBack) {
  struct Case {
    const char* what;
    std::function<void(SleepingScene&)> wake;
  } cases[] = {
      {"moved", [](SleepingScene& s) { rbBodyMoveTo(s.upper, rbV(10.1, 1.5)); }},
      {"turned", [](SleepingScene& s) { rbBodyTurnTo(s.lower, 0.01); }},
      {"mass changed", [](SleepingScene& s) { rbBodyChangeMass(s.upper, 2.0); }},
      {"pushed", [](SleepingScene& s) { rbBodyAddImpulse(s.upper, rbV(1, 0), rbV(0, 0)); }},
      {"ledge removed", [](SleepingScene& s) { rbSpaceDetachShape(s.scene.space, s.ledge); }},
      {"hit by a falling ball",
       [](SleepingScene& s) {
         s.scene.Ball(rbV(10, 3.5), 0.5);
         s.scene.Run(40);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SleepingScene s;
    ASSERT_TRUE(s.SettleAsleep());
    c.wake(s);
    EXPECT_FALSE(rbBodyIsAsleep(s.lower));
    EXPECT_FALSE(rbBodyIsAsleep(s.upper));
    EXPECT_TRUE(rbBodyIsAsleep(s.single)) << "only the touched group wakes";
    rbSpace* space = s.scene.space;
    EXPECT_TRUE(rbPtrArrayContains(space->bodies, s.lower));
    EXPECT_TRUE(rbPtrArrayContains(space->bodies, s.upper));
    EXPECT_EQ(space->sleepingComponents->count, 1);
    rbShape* shape = s.upper->shapeList;
    EXPECT_TRUE(rbBroadphaseContains(space->activeShapes, shape, shape->id));
    EXPECT_FALSE(rbBroadphaseContains(space->staticShapes, shape, shape->id));
    EXPECT_GT(space->arbiters->count, 0) << "the kept contacts go back to the solver";
  }
}

// A body woken from a callback cannot join while the step runs; it joins when the step ends.
TEST(RigidSleeping, WakesUnderTheLockWaitForItsRelease) {
  SleepingScene s;
  ASSERT_TRUE(s.SettleAsleep());
  rbSpace* space = s.scene.space;
  rbSpaceLockBegin(space);
  rbBodyWake(s.single);
  rbBodyWake(s.single);
  rbSpaceWakeBody(space, s.single);
  EXPECT_EQ(space->rousedBodies->count, 1);
  EXPECT_FALSE(rbPtrArrayContains(space->bodies, s.single));
  rbSpaceLockBegin(space);
  rbSpaceLockEnd(space, true);
  EXPECT_EQ(space->rousedBodies->count, 1) << "only the last release runs the wakes";
  rbSpaceLockEnd(space, true);
  EXPECT_EQ(space->rousedBodies->count, 0);
  EXPECT_TRUE(rbPtrArrayContains(space->bodies, s.single));
  EXPECT_EQ(space->bodies->count, 1);
}

// A body outside any space is never integrated, so it cannot settle with the group it touches:
// it keeps the group awake.
TEST(RigidSleeping, ARogueBodyKeepsWakingWhatItTouches) {
  SleepingScene s;
  ASSERT_TRUE(s.SettleAsleep());
  rbBody* rogue = rbBodyCreate(1, 1);
  rbBodyMoveTo(rogue, rbV(-3, 1.4));
  rbShape* probe = rbCircleShapeCreate(rogue, 0.5, rbV(0, 0));
  rbSpaceInsertShape(s.scene.space, probe);
  s.scene.Run(120);
  EXPECT_FALSE(rbBodyIsAsleep(s.single));
  rbSpaceDetachShape(s.scene.space, probe);
  rbShapeDelete(probe);
  rbBodyDelete(rogue);
}

TEST(RigidSleeping, MotionEnergyOfInfiniteMassesAtRestIsZero) {
  rbBody* ground = rbBodyCreateStatic();
  EXPECT_EQ(rbBodyMotionEnergy(ground), 0.0);
  rbBody* body = rbBodyCreate(2, 3);
  body->v = rbV(1, 2);
  body->w = 2;
  EXPECT_EQ(rbBodyMotionEnergy(body), 2 * 5 + 3 * 4);
  rbBodyDelete(ground);
  rbBodyDelete(body);
}

// Bad input never reaches a body in the checked build.
TEST(RigidBodyInput, NonFiniteValuesAreRefused) {
  if (!rbChecked) GTEST_SKIP() << "the release build trusts the layer above";
  struct Case {
    const char* what;
    std::function<void(rbBody*)> set;
    std::string message, condition;
  } cases[] = {
      {"position", [](rbBody* b) { rbBodyMoveTo(b, rbV(NAN, 0)); }, "Position must be finite.",
       "rbVecIsFinite(p)"},
      {"angle", [](rbBody* b) { rbBodyTurnTo(b, INFINITY); }, "Angle must be finite.",
       "std::isfinite(angle)"},
      {"impulse", [](rbBody* b) { rbBodyAddImpulse(b, rbV(0, -INFINITY), rbV(0, 0)); },
       "Impulse and offset must be finite.", "rbVecIsFinite(j) && rbVecIsFinite(r)"},
      {"force offset", [](rbBody* b) { rbBodyAddForce(b, rbV(0, 1), rbV(NAN, 0)); },
       "Force and offset must be finite.", "rbVecIsFinite(f) && rbVecIsFinite(r)"},
      {"gravity basis", [](rbBody* b) { rbBodySetGravityBasisA(b, rbV(1, 0), rbV(0, NAN)); },
       "Basis vectors must be finite.", "rbVecIsFinite(u) && rbVecIsFinite(v)"},
      {"proxy basis",
       [](rbBody* b) { rbBodySetResponseProxyBasisB(b, rbV(INFINITY, 0), rbV(0, 1)); },
       "Basis vectors must be finite.", "rbVecIsFinite(u) && rbVecIsFinite(v)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(c.set(rbBodyCreate(1, 1)),
                 rigidtest::AbortReport(c.message, c.condition, "body.cpp"));
  }
}

}  // namespace
