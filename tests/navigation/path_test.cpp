// Path requests searched by the ground map's per-frame update, on graphs written by hand into the
// map: the search's budget and cost bound, the closest-node lookup, and the timed track that
// paths are sampled along (walks straight, jumps along their arcs).

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/graph_search.h"
#include "nav_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using navtest::NavFixture;

const GroundEdgeC kWalk{};

struct PathFixture : NavFixture {
  void Node(unsigned int id, float x, float y) { Graph().InsertNode(id, {x, y}); }
  void Walk(unsigned int a, unsigned int b) {
    Graph().AddEdge(a, b, kWalk);
    Graph().AddEdge(b, a, kWalk);
  }
  // A jump a -> b along the arc through an apex h above the midpoint.
  void Jump(unsigned int a, unsigned int b, float h) {
    const GroundNodeC p = Graph().GetNode(a).data;
    const GroundNodeC q = Graph().GetNode(b).data;
    Graph().AddEdge(
        a, b,
        GroundEdgeC{{Curve(3.0, {p.x, p.y}, {(p.x + q.x) / 2, (p.y + q.y) / 2 + h}, {q.x, q.y})}});
  }
  // Nodes 0..n-1 at x = 0, 1, 2, ... joined by walks.
  void Chain(unsigned int n) {
    for (unsigned int i = 0; i < n; ++i) Node(i, static_cast<float>(i), 0.0f);
    for (unsigned int i = 0; i + 1 < n; ++i) Walk(i, i + 1);
  }
};

TEST_F(PathFixture, ARequestAdvancesThirteenNodesPerFrameAndEndsWithTheUnboundedRoute) {
  // A ladder: two rails of 30 nodes with rungs every third node and a jump shortcut.
  for (unsigned int i = 0; i < 30; ++i) {
    Node(i, static_cast<float>(i), 0.0f);
    Node(100 + i, static_cast<float>(i), 1.0f);
  }
  for (unsigned int i = 0; i + 1 < 30; ++i) {
    Walk(i, i + 1);
    Walk(100 + i, 101 + i);
  }
  for (unsigned int i = 0; i < 30; i += 3) Walk(i, 100 + i);
  Jump(103, 110, 2.0f);
  RefC<GroundAgentC> agent = Agent();
  GroundPathRefC path = agent->CreatePathRequest({0, 1}, {29, 0}, nullptr);

  space.UpdateBuffers();
  EXPECT_FALSE(path->GetIsProcessed());
  EXPECT_EQ(path->Search().settled.size(), 13u);
  EXPECT_EQ(path->Request().startNode, 100);
  EXPECT_EQ(path->Request().goalNode, 29);
  EXPECT_GT(RunUntilProcessed(*path), 0);
  ASSERT_TRUE(path->GetFound());

  DijkstraStateC whole;
  ASSERT_TRUE(
      GraphDijkstras(Graph(), 100, 29, GroundEdgeCostFO{RefC<GroundGraphC>(&Graph())}, whole));
  EXPECT_EQ(path->NodeIds(), whole.path);
  EXPECT_EQ(path->NodeIds()[1], 101u);
}

struct BoundCaseC {
  const char* name;
  float lastJump;  // the jump after the 115-walk chain (cost 345) costs 3 + this
  bool goalAfterJump;
  bool found;
};

TEST_F(PathFixture, TheGoalIsFoundWhenChosenEvenAtTheCostBound) {
  const BoundCaseC cases[] = {
      {"goal reached at exactly 350", 2.0f, false, true},
      {"a node at 351 before the goal ends the search", 3.0f, true, false},
  };
  for (const BoundCaseC& c : cases) {
    SCOPED_TRACE(c.name);
    Graph().Clear();
    Chain(116);
    Node(500, 115.0f + c.lastJump, 0.0f);
    Jump(115, 500, 2.0f);
    unsigned int goal = 500;
    if (c.goalAfterJump) {
      Node(501, 116.0f + c.lastJump, 0.0f);
      Walk(500, 501);
      goal = 501;
    }
    RefC<GroundAgentC> agent = Agent();
    GroundPathRefC path =
        agent->CreatePathRequest({0, 0}, {Graph().GetNode(goal).data.x, 0}, nullptr);
    ASSERT_GT(RunUntilProcessed(*path), 1);
    EXPECT_EQ(path->GetFound(), c.found);
    if (c.found) {
      EXPECT_EQ(path->Search().DistanceOf(goal), 350.0f);
    }
  }
}

TEST_F(PathFixture, RequestsThatCannotBeRoutedAreProcessedButNotFound) {
  Chain(4);
  Node(50, 20.0f, 0.0f);
  Node(51, 21.0f, 0.0f);
  Walk(50, 51);
  RefC<GroundAgentC> agent = Agent();
  GroundPathRefC same = agent->CreatePathRequest({0.2f, 0}, {-3.0f, 0}, nullptr);
  GroundPathRefC apart = agent->CreatePathRequest({0, 0}, {21.0f, 0}, nullptr);
  GroundPathRefC far = agent->CreatePathRequest({0, 0}, {200000.0f, 0}, nullptr);
  vptest::StdoutCapture out;
  for (int frame = 0; frame < 5; ++frame) space.UpdateBuffers();
  for (const GroundPathRefC& path : {same, apart, far}) {
    EXPECT_TRUE(path->GetIsProcessed());
    EXPECT_FALSE(path->GetFound());
  }
  EXPECT_NE(out.Text().find(
                "WARNING: cannot find 2 closest nodes for ground path. Outcome was: a=0 b=-1\n"
                "\t\tPoints were: 0 0  200000 0 \n"),
            std::string::npos);
  // An empty path has no position to give.
  EXPECT_EQ(far->GetPosAtTime(1.0f), (Vector2{0.0f, 0.0f}));
}

TEST_F(PathFixture, ClosestNodeIsTheFirstInIdOrderAmongEquals) {
  vptest::StdoutCapture out;
  EXPECT_EQ(GroundNavC::GetClosestNode(Graph(), {0, 0}), -1);
  EXPECT_NE(out.Text().find("ERROR: graph had no nodes in GroundNavC::GetClosestNode"),
            std::string::npos);
  Node(9, 1.0f, 0.0f);
  Node(4, -1.0f, 0.0f);
  Node(7, 0.0f, 3.0f);
  EXPECT_EQ(GroundNavC::GetClosestNode(Graph(), {0, 0}), 4);
  EXPECT_EQ(GroundNavC::GetClosestNode(Graph(), {0.9f, 0}), 9);
  EXPECT_EQ(GroundNavC::GetClosestNode(Graph(), {0, 2}), 7);
}

TEST_F(PathFixture, TimeAlongThePathIsDistanceWalkedStraightAndJumpedAlongTheArc) {
  Node(1, 0.0f, 0.0f);
  Node(2, 3.0f, 4.0f);  // a walk of 5
  Node(3, 9.0f, 4.0f);  // a jump of 6 through an apex 2 above (6, 4)
  Walk(1, 2);
  Jump(2, 3, 2.0f);
  RefC<GroundAgentC> agent = Agent();
  GroundPathRefC path = agent->CreatePathRequest({0, 0}, {9, 4}, nullptr);
  ASSERT_GT(RunUntilProcessed(*path), 0);
  ASSERT_EQ(path->NodeIds(), (std::vector<unsigned int>{1, 2, 3}));
  EXPECT_FLOAT_EQ(path->GetMaxTime(), 11.0f);

  struct SampleC {
    float time;
    Vector2 position;
  };
  const SampleC samples[] = {
      {0.0f, {0.0f, 0.0f}},  {2.5f, {1.5f, 2.0f}},  // halfway along the walk
      {8.0f, {6.0f, 6.0f}},   // halfway along the jump in time is the apex, halfway in x
      {9.5f, {7.5f, 5.5f}},   // three quarters: y = 6 - 2 * 0.5^2
      {11.0f, {9.0f, 4.0f}},  // at the end and beyond: the last node
      {50.0f, {9.0f, 4.0f}},
  };
  for (const SampleC& s : samples) {
    SCOPED_TRACE(s.time);
    const Vector2 p = path->GetPosAtTime(s.time);
    EXPECT_NEAR(p.x, s.position.x, 1e-4f);
    EXPECT_NEAR(p.y, s.position.y, 1e-4f);
  }

  GroundPathC::Itr it = path->Begin();
  EXPECT_EQ(path->GetItrNodeIds(it), (std::pair<unsigned int, unsigned int>{1, 2}));
  EXPECT_FALSE(path->GetItrEdgeIsJump(it));
  it = it.AdvanceByTime(6.0);
  EXPECT_EQ(path->GetItrNodeIds(it), (std::pair<unsigned int, unsigned int>{2, 3}));
  EXPECT_TRUE(path->GetItrEdgeIsJump(it));
  it = it.AdvanceByTime(6.0);
  EXPECT_EQ(path->GetItrNodeIds(it), (std::pair<unsigned int, unsigned int>{3, 3}));
  EXPECT_FALSE(path->GetItrEdgeIsJump(it));
  EXPECT_EQ(it.next, 3u);
}

TEST_F(PathFixture, ARemapRestartsPendingSearchesOnTheNewGraph) {
  Chain(60);
  RefC<GroundAgentC> agent = Agent();
  GroundPathRefC path = agent->CreatePathRequest({0, 0}, {59, 0}, nullptr);
  space.UpdateBuffers();
  ASSERT_FALSE(path->GetIsProcessed());
  // No occluders: the rebuilt graph is empty and the request waits instead of searching the
  // old graph's ids.
  Remap();
  EXPECT_EQ(Graph().GetNodeMap().size(), 0u);
  EXPECT_EQ(path->Request().startNode, -1);
  EXPECT_TRUE(path->Search().distances.empty());
}

TEST_F(PathFixture, TheGraphIsDrawnOnlyWhileTheSpaceFlagIsSet) {
  Node(1, 0.0f, 0.0f);
  Node(2, 3.0f, 0.0f);
  Node(3, 9.0f, 0.0f);
  Walk(1, 2);
  Jump(2, 3, 2.0f);
  space.UpdateBuffers();
  EXPECT_TRUE(space.debugShapes.empty());

  space.debugDraw = true;
  space.UpdateBuffers();
  int quads = 0, walks = 0, arcSegments = 0;
  for (const RefC<DebugShapeC>& shape : space.debugShapes) {
    if (shape->kind == kDebugQuad) {
      ++quads;
      EXPECT_FLOAT_EQ(shape->a, 0.2f);
    } else if (shape->kind == kDebugLine && shape->b == 1.0f) {
      ++walks;
      EXPECT_FLOAT_EQ(shape->a, 0.5f);
    } else if (shape->kind == kDebugLine && shape->r == 1.0f && shape->g == 1.0f) {
      ++arcSegments;
    }
  }
  EXPECT_EQ(quads, 3);
  EXPECT_EQ(walks, 2);
  EXPECT_EQ(arcSegments, 6);  // every 0.5 of the arc's 3.0
  ClearDebugShapes(space.debugShapes);
}

}  // namespace
