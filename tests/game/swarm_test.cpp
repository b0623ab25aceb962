// The bug swarm: the steering force with its arrival zone and clamp, a swarm of twenty bugs made
// by its script that keeps to its disc while its event component shows the bugs' mean, and the
// frame's step for single bugs (heading, retargeting, an unbound bug, no bugs at all).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/config.h"
#include "game/swarm.h"
#include "tests/game/game_fixture.h"

namespace {

using vptest::GameWorldTest;

// Each case calls the steering function with a maximum speed of 2. A far target asks for that full
// speed along its direction, so (0,-20) gives (0,-2). Closer than ten units, the speed scales with
// distance, so a target 5 units off asks for 1. The force is that desired velocity minus the
// current one, so (1,0)-(1,0.5) is (0,-0.5), and it is then clamped in length to maxForce. A bug
// sitting on its target gets zero force, whatever its velocity.
TEST(SwarmSteering, SeeksAtMaxSpeedSlowsInsideTenUnitsAndClampsTheForce) {
  struct CaseC {
    const char* name;
    Vector2 target, position, velocity;
    float maxForce;
    Vector2 force;
  };
  const CaseC cases[] = {
      {"at the target", {3, 4}, {3, 4}, {1, 1}, 0.15f, {0, 0}},
      {"far, clamped to max force", {20, 0}, {0, 0}, {0, 0}, 0.15f, {0.15f, 0}},
      {"far, unclamped", {0, -20}, {0, 0}, {0, 0}, 100.0f, {0, -2}},
      {"inside the arrival zone", {5, 0}, {0, 0}, {0, 0}, 100.0f, {1, 0}},
      {"at exactly 10, no slowing", {0, 10}, {0, 0}, {0, 0}, 100.0f, {0, 2}},
      {"desired minus velocity", {5, 0}, {0, 0}, {1, 0.5f}, 100.0f, {0, -0.5f}},
  };
  for (const CaseC& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector2 force = ComputeSteeringForce(c.target, c.position, c.velocity, 2.0f, c.maxForce);
    EXPECT_NEAR(force.x, c.force.x, 1e-6f);
    EXPECT_NEAR(force.y, c.force.y, 1e-6f);
  }
}

// The points come from rand(), so reseeding with the same value must repeat the first point
// exactly.
TEST(SwarmSteering, RandomPointsStayInTheDiscAndFollowTheSeed) {
  srand(9);
  const Vector2 first = RandomPointInDisc({10, -3}, 7.0f);
  for (int i = 0; i < 1000; ++i) {
    const Vector2 p = RandomPointInDisc({10, -3}, 7.0f);
    ASSERT_LE(std::hypot(p.x - 10.0f, p.y + 3.0f), 7.0f + 1e-5f);
  }
  srand(9);
  EXPECT_EQ(RandomPointInDisc({10, -3}, 7.0f), first);
}

// Object 0 carries only the event component; objects 1 to 20 are the bugs, and only the
// odd-numbered ones get a sound emitter.
TEST_F(GameWorldTest, SwarmOfTwentyKeepsToItsDiscAndItsEventShowsTheMean) {
  const uint32_t area = LoadGameArea();
  const uint32_t swarm = CreateActor(area, "SwarmCpp");
  AddObject(area, swarm, kEvent);
  for (int i = 1; i <= 20; ++i)
    AddObject(area, swarm, kSprite | kLight | (i % 2 ? unsigned{kSoundEmitter} : 0u));
  EXPECT_EQ(RunScript(area, "swarm.lua", "swarm = " + std::to_string(swarm)), "");
  const SwarmC& ext = Extension<SwarmC>(area, swarm);
  ASSERT_EQ(ext.Bugs().size(), 20u);

  // This is the largest distance any bug reaches from the disc centre (10,5) over all 600 frames,
  // which is ten seconds at 1/60.
  float farthest = 0.0f;
  for (int frame = 0; frame < 600; ++frame) {
    Frame(1.0 / 60.0);
    Vector2 sum(0, 0);
    for (size_t b = 0; b < ext.Bugs().size(); ++b) {
      const SwarmBugC& bug = ext.Bugs()[b];
      sum = sum + bug.position;
      farthest = std::max(farthest, std::hypot(bug.position.x - 10.0f, bug.position.y - 5.0f));
      // Targets must stay inside the radius-7 disc, while positions may overshoot it.
      ASSERT_LE(std::hypot(bug.target.x - 10.0f, bug.target.y - 5.0f), 7.0f + 1e-4f);
      ObjectC& shown = Object(area, swarm, bug.objectIndex);
      ASSERT_EQ(shown.sprite->GetPosition(), bug.position);
      ASSERT_EQ(shown.light->GetPosition(), (Vector4{bug.position.x, bug.position.y, 0, 1}));
      if (shown.soundEmitter.IsValid()) {
        ASSERT_EQ(shown.soundEmitter->GetPosition(), bug.position);
      }
      // The object itself stays put: only its components show the bug.
      ASSERT_EQ(shown.GetPosition(), Vector2(0, 0));
    }
    // The swarm writes the bugs' mean position to object 0's event component every frame.
    const Vector2 event = Object(area, swarm, 0).eventObject->GetPosition();
    ASSERT_FLOAT_EQ(event.x, sum.x / 20.0f) << frame;
    ASSERT_FLOAT_EQ(event.y, sum.y / 20.0f) << frame;
  }
  // Slow turning lets a bug overshoot its target a little, never leave the swarm.
  EXPECT_LE(farthest, 7.0f * 1.5f);
}

// The event component starts at (-1,-1), so a frame that writes no mean leaves it there for the
// tests to spot.
class SwarmStepTest : public GameWorldTest {
 protected:
  SwarmStepTest() {
    area_ = LoadGameArea();
    swarm_ = CreateActor(area_, "SwarmCpp");
    AddObject(area_, swarm_, kEvent, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i) AddObject(area_, swarm_, kSprite | kLight);
    Object(area_, swarm_, 0).eventObject->SetPosition(-1.0f, -1.0f);
  }
  SwarmC& Swarm() { return Extension<SwarmC>(area_, swarm_); }
  // This creates a bug and binds it to the actor's object at the given index. The setters must
  // follow CreateBug, because they address the index it returns.
  int Bug(int object, Vector2 position, Vector2 velocity, Vector2 target) {
    const int bug = Swarm().CreateBug();
    Swarm().SetBugObIndex(bug, object);
    Swarm().SetBugPos(bug, position);
    Swarm().SetBugVel(bug, velocity);
    Swarm().SetBugTarget(bug, target);
    return bug;
  }
  Vector2 Event() { return Object(area_, swarm_, 0).eventObject->GetPosition(); }
  uint32_t area_ = 0, swarm_ = 0;
};

TEST_F(SwarmStepTest, ABugSpeedsUpTowardsItsTargetAndFacesItsHeading) {
  const int seeking = Bug(1, {0, 0}, {0, 0}, {20, 0});
  Bug(2, {0, 0}, {0, -1}, {0, -1000});
  Frame(1.0 / 60.0);
  const Vector2 v = Swarm().GetBugVel(seeking);
  // Starting from rest, the force is clamped to 0.15. The velocity grows by that force times 5/60,
  // and the position then grows by the velocity times the same 5/60.
  EXPECT_NEAR(v.x, 5.0f / 60.0f * 0.15f, 1e-7f);
  EXPECT_NEAR(Swarm().GetBugPos(seeking).x, 5.0f / 60.0f * v.x, 1e-8f);
  // A heading of (0,-1) faces 3π/2, and a heading along +x faces 0.
  EXPECT_FLOAT_EQ(Object(area_, swarm_, 2).sprite->GetRotation(), 4.712389f);
  EXPECT_EQ(Object(area_, swarm_, 1).sprite->GetRotation(), 0.0f);
}

TEST_F(SwarmStepTest, ATargetWithinTwoUnitsIsRedrawnInTheDisc) {
  // With speed 0 and the disc centred at (100,100), only retargeting can change a bug.
  Swarm().SetSpeed(0.0f);  // nothing moves, so the distances stay as set
  Swarm().SetPosition(100.0f, 100.0f);
  // A target exactly 2 units away counts as reached and is redrawn; one just beyond 2 is kept.
  const int at = Bug(1, {0, 0}, {0, 0}, {2, 0});
  const int beyond = Bug(2, {0, 0}, {0, 0}, {2.000025f, 0});
  const int onTarget = Bug(3, {5, 5}, {0, 0}, {5, 5});
  Frame(1.0 / 60.0);
  for (int bug : {at, onTarget}) {
    const Vector2 t = Swarm().GetBugTarget(bug);
    EXPECT_LE(std::hypot(t.x - 100.0f, t.y - 100.0f), 7.0f + 1e-4f) << bug;
  }
  EXPECT_EQ(Swarm().GetBugTarget(beyond), Vector2(2.000025f, 0));
  EXPECT_EQ(Swarm().GetBugPos(onTarget), Vector2(5, 5));
}

TEST_F(SwarmStepTest, AnUnboundBugStopsTheFrameAndNoBugsWriteNoMean) {
  // No bugs: nothing to average, the event component stays where it was.
  Frame(1.0 / 60.0);
  EXPECT_EQ(Event(), Vector2(-1.0f, -1.0f));

  // The bug bound to index -1 sits between two bound bugs, so the test can see where the frame
  // stops.
  const int first = Bug(1, {0, 0}, {0, 0}, {20, 0});
  const int unbound = Bug(-1, {0, 0}, {0, 0}, {20, 0});
  const int later = Bug(2, {0, 0}, {0, 0}, {20, 0});
  TakeConsole();
  Frame(1.0 / 60.0);
  EXPECT_NE(TakeConsole().find("ERROR: object index out of range: -1\n"), std::string::npos);
  EXPECT_GT(Swarm().GetBugPos(first).x, 0.0f);
  // The frame moves this bug before it looks up its object, fails there, and skips both the later
  // bug and the mean.
  EXPECT_GT(Swarm().GetBugPos(unbound).x, 0.0f);  // moved before its object was looked up
  EXPECT_EQ(Swarm().GetBugPos(later), Vector2(0, 0));
  EXPECT_EQ(Event(), Vector2(-1.0f, -1.0f));

  // Once every bug is bound, the whole frame runs, and the mean covers all three bugs.
  Swarm().SetBugObIndex(unbound, 3);
  Frame(1.0 / 60.0);
  EXPECT_GT(Swarm().GetBugPos(later).x, 0.0f);
  EXPECT_FLOAT_EQ(Event().x, (Swarm().GetBugPos(first).x + Swarm().GetBugPos(unbound).x +
                              Swarm().GetBugPos(later).x) /
                                 3.0f);
}

}  // namespace
