// The walk: a found route with straight stretches over walkable ground from where the request
// started and to the goal itself, beside the route, whose nodes and times stay as they are.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <string>

#include "nav_fixtures.h"

namespace {

using navtest::NavFixture;

float Distance(const Vector2& a, const Vector2& b);
std::string Text(const Vector2& p);

struct WalkFixture : NavFixture {
  // A path found from start to goal (the test fails when it is not processed).
  GroundPathRefC Ask(RefC<GroundAgentC>& agent, Vector2 start, Vector2 goal,
                     bool toGround = false) {
    GroundPathRefC path = agent->CreatePathRequest(start, goal, nullptr);
    path->Request().toGround = toGround;
    EXPECT_GT(RunUntilProcessed(*path, 400), 0) << "from " << Text(start) << " to " << Text(goal);
    return path;
  }
  static Vector2 WalkEnd(const GroundPathC& path) {
    return path.GetWalkPosAtTime(path.GetWalkMaxTime());
  }
  static Vector2 RouteEnd(const GroundPathC& path) { return path.GetPosAtTime(path.GetMaxTime()); }
};

float Distance(const Vector2& a, const Vector2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::string Text(const Vector2& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

TEST_F(WalkFixture, StretchesAreWalkableOnlyOverOneFloorWithNothingInTheWay) {
  Box(-20.1f, -2.0f, -0.1f, 0.0f);  // floor, a gap from -0.1 to 1.1, floor again
  Box(1.1f, -2.0f, 20.1f, 0.0f);
  Box(5.1f, 0.0f, 5.9f, 3.0f);    // a wall
  Box(-9.1f, 0.0f, -7.9f, 1.0f);  // a step one unit up
  Box(-4.1f, 0.0f, -3.9f, 0.2f);  // a pebble
  HandleC<NavOccC> ramp = space.CreateOccluder({1, 0});
  ramp->AddTriangle({0.0f, 0.0f}, {4.0f, 1.0f}, {4.0f, 0.0f});
  ramp->SetPosition({10.0f, 0.0f});
  ramp->Enable();
  RigidCollisionSpaceC& world = *space.GetOccluderWorld();
  const struct {
    const char* what;
    Vector2 a, b;
    bool walkable;
  } cases[] = {
      {"level floor", {-7.0f, 0.0f}, {-1.0f, 0.0f}, true},
      {"a point", {-2.0f, 0.0f}, {-2.0f, 0.0f}, true},
      {"over a pebble", {-6.0f, 0.0f}, {-2.0f, 0.0f}, true},
      {"up a gentle ramp", {9.0f, 0.0f}, {13.0f, 0.75f}, true},
      {"across the gap", {-1.0f, 0.0f}, {2.0f, 0.0f}, false},
      {"through the wall", {3.0f, 0.0f}, {7.0f, 0.0f}, false},
      {"up the step", {-11.0f, 0.0f}, {-8.5f, 1.0f}, false},
      {"through the air", {-7.0f, 2.0f}, {-1.0f, 2.0f}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GroundNavC::WalkableStretch(world, c.a, c.b), c.walkable) << c.what;
    EXPECT_EQ(GroundNavC::WalkableStretch(world, c.b, c.a), c.walkable) << c.what << ", backwards";
  }
}

TEST_F(WalkFixture, AnAgentSentToTheMiddleOfALedgeArrivesThereNotAtItsCorner) {
  Box(-20.1f, -2.0f, 20.1f, 0.0f);
  Box(6.9f, 3.0f, 13.1f, 3.6f);  // a ledge, reached by a jump
  Remap();
  RefC<GroundAgentC> agent = Agent();
  const Vector2 click{9.3f, 3.9f};
  GroundPathRefC path = Ask(agent, {0.2f, 0.0f}, click);
  ASSERT_TRUE(path->GetFound());
  ASSERT_TRUE(path->GetWalkFound());
  // The route itself still ends at a node of the ledge, away from the click.
  EXPECT_GT(Distance(RouteEnd(*path), {9.3f, 3.6f}), 0.5f) << Text(RouteEnd(*path));
  EXPECT_LT(Distance(WalkEnd(*path), {9.3f, 3.6f}), 0.05f) << Text(WalkEnd(*path));
  // The walk starts where the agent stood and jumps where the route jumps.
  EXPECT_LT(Distance(path->GetWalkPosAtTime(0.0f), {0.2f, 0.0f}), 0.05f);
  float highest = -1.0f;
  for (float t = 0.0f; t <= path->GetWalkMaxTime(); t += 0.05f)
    highest = std::max(highest, path->GetWalkPosAtTime(t).y);
  EXPECT_GT(highest, 3.6f);
}

TEST_F(WalkFixture, AGoalOverAGapStillEndsAtTheRoutesNode) {
  Box(-20.1f, -2.0f, -0.1f, 0.0f);
  Box(3.1f, -2.0f, 20.1f, 0.0f);
  Remap();
  RefC<GroundAgentC> agent = Agent();
  for (const Vector2 goal : {Vector2{1.5f, 0.3f}, Vector2{1.5f, 3.0f}}) {
    GroundPathRefC path = Ask(agent, {-5.0f, 0.0f}, goal);
    ASSERT_TRUE(path->GetFound()) << Text(goal);
    const Vector2 end = WalkEnd(*path);
    EXPECT_EQ(end.x, RouteEnd(*path).x) << Text(goal);
    EXPECT_EQ(end.y, RouteEnd(*path).y) << Text(goal);
  }
}

TEST_F(WalkFixture, StartAndGoalNearestOneNodeWalkStraightThereWhereTheRouteHasNone) {
  Box(-0.1f, -1.0f, 8.1f, 0.0f);  // floor nodes at x = 0, 4 and 8
  Remap();
  RefC<GroundAgentC> agent = Agent();
  GroundPathRefC path = Ask(agent, {0.3f, 0.0f}, {1.2f, 0.33f});
  EXPECT_FALSE(path->GetFound());
  ASSERT_TRUE(path->GetWalkFound());
  EXPECT_NEAR(path->GetWalkMaxTime(), 0.9f, 1e-4f);
  EXPECT_LT(Distance(path->GetWalkPosAtTime(0.45f), {0.75f, 0.0f}), 1e-4f);
  EXPECT_LT(Distance(WalkEnd(*path), {1.2f, 0.0f}), 1e-4f);

  // Across the floor the walk leaves out the end nodes it would walk past and back.
  path = Ask(agent, {1.0f, 0.0f}, {7.0f, 0.2f});
  ASSERT_TRUE(path->GetFound());
  EXPECT_NEAR(path->GetWalkMaxTime(), 6.0f, 1e-3f);
  float x = 1.0f;
  for (float t = 0.0f; t <= 6.0f; t += 0.1f) {
    const Vector2 at = path->GetWalkPosAtTime(t);
    EXPECT_NEAR(at.x, 1.0f + t, 1e-3f);
    EXPECT_GE(at.x, x);
    x = at.x;
  }
  // The route answers as before: from node 0 to node 8.
  EXPECT_EQ(path->GetPosAtTime(0.0f).x, 0.0f);
  EXPECT_EQ(RouteEnd(*path).x, 8.0f);
}

TEST_F(WalkFixture, AFallingStartGetsNoStretchFromTheAir) {
  Box(-0.1f, -1.0f, 8.1f, 0.0f);
  Remap();
  RefC<GroundAgentC> agent = Agent();
  GroundPathRefC path = Ask(agent, {1.0f, 3.0f}, {7.0f, 0.0f});
  ASSERT_TRUE(path->GetWalkFound());
  EXPECT_NEAR(path->GetWalkPosAtTime(0.0f).y, 0.0f, 1e-4f);
  EXPECT_LT(Distance(WalkEnd(*path), {7.0f, 0.0f}), 1e-4f);
}

// The demo level clicked as a player would: random points in the open up to 1.5 above the ground,
// each walked to from where the last walk ended, asked for as the route (the Parts' request) and
// as the walk (to the ground under the click). Every walk is found and arrives; the figures are
// printed for the record.
TEST_F(WalkFixture, TheDemoLevelClickedAtRandomIsWalkedToEveryTime) {
  const float solids[4][4] = {
      {-16, 16, -10, 0}, {-1, 1, 0, 2}, {7, 13, 4.5f, 5.5f}, {4, 5.5f, 0, 1.5f}};
  for (const auto& s : solids) Box(s[0], s[2], s[1], s[3]);
  Remap();
  RefC<GroundAgentC> agent = Agent();
  const auto inside = [&](Vector2 p) {
    for (const auto& s : solids)
      if (p.x > s[0] && p.x < s[1] && p.y > s[2] && p.y < s[3]) return true;
    return false;
  };
  std::mt19937 random(56);
  std::uniform_real_distribution<float> across(-15.0f, 15.0f);
  std::uniform_real_distribution<float> up(0.0f, 6.0f);
  Vector2 at{-9.0f, 0.0f};
  int clicks = 0, routeMissing = 0, walkMissing = 0;
  float routeWorst = 0.0f, walkWorst = 0.0f;
  while (clicks < 266) {
    const Vector2 click{across(random), up(random)};
    Vector2 ground;
    if (inside(click) || !GroundNavC::GroundBelow(*space.GetOccluderWorld(), click,
                                                  GroundNavC::kGoalAboveGround, ground))
      continue;
    ++clicks;
    SCOPED_TRACE("click " + Text(click) + " from " + Text(at));
    GroundPathRefC route = Ask(agent, at, click);
    routeMissing += route->GetFound() ? 0 : 1;
    // The route's one "no path": start and goal nearest one node.
    if (!route->GetFound()) {
      EXPECT_EQ(route->Request().startNode, route->Request().goalNode);
    }
    if (route->GetFound()) routeWorst = std::max(routeWorst, Distance(RouteEnd(*route), ground));
    GroundPathRefC path = Ask(agent, at, click, true);
    walkMissing += path->GetWalkFound() ? 0 : 1;
    if (!path->GetWalkFound()) continue;
    const Vector2 end = WalkEnd(*path);
    EXPECT_LT(Distance(end, ground), 0.05f) << "ended at " << Text(end);
    walkWorst = std::max(walkWorst, Distance(end, ground));
    at = end;
  }
  EXPECT_EQ(walkMissing, 0);
  std::cout << "266 clicks within " << GroundNavC::kGoalAboveGround
            << " above open ground: route not found " << routeMissing << ", walk not found "
            << walkMissing << "; farthest end from the ground under a click: route " << routeWorst
            << ", walk " << walkWorst << "\n";
}

}  // namespace
