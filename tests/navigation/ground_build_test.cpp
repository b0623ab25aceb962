// The ground map's build on small hand-made levels. Cells are 0.5 wide; a cell is occupied when
// the 0.5 box centred on its lower-left corner overlaps an occluder, and standable when it is
// free above an occupied one. So a floor whose top is at y = 0 and whose sides lie 0.1 beyond
// x = a and x = b is occupied up to the corner row y = 0, standable in the corner row y = 0.5 from
// x = a to x = b, and every standable corner finds the floor 0.6 below its ray's start: one node
// per half unit at (x, 0).

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "nav_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using navtest::CellId;
using navtest::NavFixture;

const GroundEdgeC kWalk{};

std::set<unsigned int> NodeIds(const GroundGraphC& graph) {
  std::set<unsigned int> ids;
  for (const auto& entry : graph.GetNodeMap()) ids.insert(entry.first);
  return ids;
}

std::set<unsigned int> RowIds(float fromX, float toX, float cornerY) {
  std::set<unsigned int> ids;
  for (float x = fromX; x <= toX; x += 0.5f) ids.insert(CellId(x, cornerY));
  return ids;
}

int CountJumpEdges(const GroundGraphC& graph) {
  int jumps = 0;
  for (const auto& entry : graph.GetNodeMap())
    for (const auto& edge : entry.second.outEdges) jumps += edge.second.arcs.empty() ? 0 : 1;
  return jumps;
}

// ---- Grids -------------------------------------------------------------------------------------

TEST(GroundGridTest, StandableCellsAreFreeCellsAboveOccupiedOnesAndNeverInRowZero) {
  WalkGridC occupancy;
  occupancy.Create(0, 0, 2, 2, 4, 4);
  WalkGridC standable;
  standable.Create(0, 0, 2, 2, 4, 4);
  // Column 0: occupied in row 0 only; column 1: rows 0 and 1; column 2: row 2 only; column 3: none.
  for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}, {2, 2}}) occupancy.GetCellDataAt(x, y) = 1;
  GroundNavC::MarkStandableCells(occupancy, standable);
  std::set<std::pair<int, int>> marked;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if (standable.GetCellDataAt(x, y) != 0) marked.insert({x, y});
  EXPECT_EQ(marked, (std::set<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}}));
}

TEST_F(NavFixture, TheMapProcessFillsTheCellsWhoseBoxesOverlapAnOccluder) {
  Box(-0.1f, -1.0f, 8.1f, 0.0f);
  // A box only in layers 8 to 15 leaves no trace.
  HiddenBox(20.1f, -1.0f, 30.1f, 0.0f);
  WalkGridC occupancy;
  GroundNavC::CreateWalkGrid(occupancy, GroundNavDescC{});
  vptest::StdoutCapture out;
  ASSERT_TRUE(ground->MapProcess(occupancy, 0));
  std::set<unsigned int> occupied;
  for (int i = 0; i < occupancy.totalCells; ++i)
    if (occupancy.storage.cells[i] != 0) occupied.insert(static_cast<unsigned int>(i));
  std::set<unsigned int> expected;
  for (float y : {-1.0f, -0.5f, 0.0f}) expected.merge(RowIds(0.0f, 8.0f, y));
  EXPECT_EQ(occupied, expected);
  EXPECT_NE(out.Text().find("DEBUG: starting map process\n"), std::string::npos);
}

TEST_F(NavFixture, AnEmptyWorldLeavesTheGridEmpty) {
  WalkGridC occupancy;
  GroundNavC::CreateWalkGrid(occupancy, GroundNavDescC{});
  vptest::StdoutCapture out;
  ground->MapProcess(occupancy, 0);
  EXPECT_EQ(std::count(occupancy.storage.cells.begin(), occupancy.storage.cells.end(), 1), 0);
  EXPECT_NE(out.Text().find("DEBUG: ending map process: 0 of grid was occluded\n"),
            std::string::npos);
}

// ---- Walk graph --------------------------------------------------------------------------------

// Runs the build up to the walk graph, without downsampling.
void BuildWalkGraphOnly(NavFixture& f) {
  WalkGridC occupancy;
  GroundNavC::CreateWalkGrid(occupancy, GroundNavDescC{});
  f.ground->MapProcess(occupancy, 0);
  WalkGridC standable;
  GroundNavC::CreateWalkGrid(standable, GroundNavDescC{});
  GroundNavC::MarkStandableCells(occupancy, standable);
  GroundNavC::BuildWalkGraph(f.Graph(), standable, *f.space.GetOccluderWorld());
}

TEST_F(NavFixture, AFloorGetsOneNodePerStandableCellOnItsSurfaceJoinedLeftAndRight) {
  Box(-0.1f, -1.0f, 8.1f, 0.0f);
  BuildWalkGraphOnly(*this);
  EXPECT_EQ(NodeIds(Graph()), RowIds(0.0f, 8.0f, 0.5f));
  const GroundNodeC node = Graph().GetNode(CellId(2.5f, 0.5f)).data;
  EXPECT_FLOAT_EQ(node.x, 2.5f);
  EXPECT_NEAR(node.y, 0.0f, 1e-5f);
  for (float x = 0.0f; x < 8.0f; x += 0.5f) {
    EXPECT_TRUE(Graph().HasEdge(CellId(x, 0.5f), CellId(x + 0.5f, 0.5f)));
    EXPECT_TRUE(Graph().HasEdge(CellId(x + 0.5f, 0.5f), CellId(x, 0.5f)));
  }
  EXPECT_EQ(Graph().GetNode(CellId(0.0f, 0.5f)).outEdges.size(), 1u);
}

TEST_F(NavFixture, AStepUpOneCellIsJoinedDiagonallyAndItsNodesLieOnTheGroundBelowTheCell) {
  // A floor at y = 0 up to x = 4.1, then a step at y = 0.5. The corner (4, 0.5) is occupied by
  // the step's box, so x = 4 stands in row 1.0, but its ray runs past the step's side and finds
  // the lower floor.
  Box(-0.1f, -1.0f, 4.1f, 0.0f);
  Box(4.1f, -1.0f, 8.1f, 0.5f);
  BuildWalkGraphOnly(*this);
  std::set<unsigned int> expected = RowIds(0.0f, 3.5f, 0.5f);
  expected.merge(RowIds(4.0f, 8.0f, 1.0f));
  EXPECT_EQ(NodeIds(Graph()), expected);
  EXPECT_NEAR(Graph().GetNode(CellId(4.0f, 1.0f)).data.y, 0.0f, 1e-5f);
  EXPECT_NEAR(Graph().GetNode(CellId(4.5f, 1.0f)).data.y, 0.5f, 1e-5f);
  EXPECT_TRUE(Graph().HasEdge(CellId(3.5f, 0.5f), CellId(4.0f, 1.0f)));
  EXPECT_TRUE(Graph().HasEdge(CellId(4.0f, 1.0f), CellId(3.5f, 0.5f)));
}

TEST_F(NavFixture, ASlopeOf45DegreesCarriesNodesAndGroundFartherThan1Point5BelowNone) {
  HandleC<NavOccC> slope = space.CreateOccluder({1, 0});
  slope->AddTriangle({0.0f, -0.1f}, {4.0f, 3.9f}, {4.0f, -0.1f});
  slope->Enable();
  BuildWalkGraphOnly(*this);
  // The corner (2, 2.5) is free above the occupied (2, 2.0); the slope lies at y = 1.9 there.
  ASSERT_TRUE(Graph().HasNode(CellId(2.0f, 2.5f)));
  EXPECT_NEAR(Graph().GetNode(CellId(2.0f, 2.5f)).data.y, 1.9f, 1e-4f);
  // The slope's vertical side faces +x: the corner column x = 4 finds ground, x = 4.5 none.
  for (const auto& entry : Graph().GetNodeMap()) EXPECT_LE(entry.second.data.x, 4.0f);
}

// ---- Downsampling ------------------------------------------------------------------------------

TEST(GroundDownsampleTest, ARunOf17KeepsItsEndsAndHalvesPerPass) {
  GroundGraphC graph;
  for (unsigned int i = 0; i < 17; ++i) graph.InsertNode(i, {static_cast<float>(i), 0.0f});
  for (unsigned int i = 0; i + 1 < 17; ++i) {
    graph.AddEdge(i, i + 1, kWalk);
    graph.AddEdge(i + 1, i, kWalk);
  }
  const std::set<unsigned int> after[] = {
      {0, 2, 4, 6, 8, 10, 12, 14, 16}, {0, 4, 8, 12, 16}, {0, 8, 16}};
  for (const auto& expected : after) {
    GroundNavC::DownsampleGraph(graph);
    EXPECT_EQ(NodeIds(graph), expected);
  }
  EXPECT_TRUE(graph.HasEdge(0, 8));
  EXPECT_TRUE(graph.HasEdge(8, 16));
  EXPECT_TRUE(graph.HasEdge(16, 8));
}

TEST(GroundDownsampleTest, ACornerOfATriangleGoesAndTheEdgeBetweenItsNeighboursStays) {
  GroundGraphC graph;
  for (unsigned int i = 0; i < 3; ++i) graph.InsertNode(i, {static_cast<float>(i), 0.0f});
  for (auto [a, b] : {std::pair{0u, 1u}, {1u, 2u}, {0u, 2u}}) {
    graph.AddEdge(a, b, kWalk);
    graph.AddEdge(b, a, kWalk);
  }
  vptest::StdoutCapture out;
  GroundNavC::DownsampleGraph(graph);
  EXPECT_EQ(NodeIds(graph), (std::set<unsigned int>{1, 2}));
  EXPECT_TRUE(graph.HasEdge(1, 2));
  EXPECT_TRUE(graph.HasEdge(2, 1));
  if (kChecked) {
    EXPECT_NE(
        out.Text().find("ERROR: cannot add edge between nodes: 1 and 2, node already existed"),
        std::string::npos);
  }
}

// ---- Jump edges --------------------------------------------------------------------------------

struct JumpCaseC {
  const char* name;
  float secondLeft;  // the second platform's left side; both are 4.2 wide, tops at y = 0
  bool lowBlocker;   // hidden block under the 2.0 arc
  bool ceiling;      // hidden ceiling over the 3.5 arc
  float apex;        // 0: no jump edge
};

TEST_F(NavFixture, JumpEdgesJoinPlatformsWithinReachAlongTheLowestFreeArc) {
  const JumpCaseC cases[] = {
      {"gap of 4", 7.9f, false, false, 2.0f},
      {"nodes exactly 7.5 apart", 11.4f, false, false, 2.0f},
      {"gap of 8 is out of reach", 11.9f, false, false, 0.0f},
      {"the 2.0 arc is blocked, the 3.5 arc is free", 7.9f, true, false, 3.5f},
      {"both arcs are blocked", 7.9f, true, true, 0.0f},
  };
  for (const JumpCaseC& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<HandleC<NavOccC>> level;
    level.push_back(Box(-0.1f, -1.0f, 4.1f, 0.0f));
    level.push_back(Box(c.secondLeft, -1.0f, c.secondLeft + 4.2f, 0.0f));
    if (c.lowBlocker) level.push_back(HiddenBox(5.8f, 1.5f, 6.2f, 1.9f));
    if (c.ceiling) level.push_back(HiddenBox(4.5f, 2.8f, 7.5f, 3.0f));
    Remap();

    // Each platform of 9 nodes is down to its two ends after three passes.
    const float near = c.secondLeft + 0.1f;
    const unsigned int a0 = CellId(0.0f, 0.5f), a4 = CellId(4.0f, 0.5f);
    const unsigned int b0 = CellId(near, 0.5f), b4 = CellId(near + 4.0f, 0.5f);
    EXPECT_EQ(NodeIds(Graph()), (std::set<unsigned int>{a0, a4, b0, b4}));
    EXPECT_TRUE(Graph().HasEdge(a0, a4));
    EXPECT_EQ(CountJumpEdges(Graph()), c.apex > 0.0f ? 2 : 0);
    if (c.apex > 0.0f) {
      for (auto [from, to] : {std::pair{a4, b0}, {b0, a4}}) {
        ASSERT_TRUE(Graph().HasEdge(from, to));
        const std::vector<Curve>& arcs = Graph().GetEdgeData(from, to).arcs;
        ASSERT_EQ(arcs.size(), 1u);
        const Vector2 start = arcs[0].PositionAt(0.0);
        const Vector2 apex = arcs[0].PositionAt(1.5);
        const Vector2 end = arcs[0].PositionAt(3.0);
        EXPECT_NEAR(start.x, Graph().GetNode(from).data.x, 1e-4f);
        EXPECT_NEAR(end.x, Graph().GetNode(to).data.x, 1e-4f);
        EXPECT_NEAR(apex.y, c.apex, 1e-4f);
      }
    }
    for (HandleC<NavOccC>& occluder : level) space.DeleteOccluder(occluder);
  }
}

// ---- Paths on built levels ---------------------------------------------------------------------

TEST_F(NavFixture, PathsOnBuiltLevelsWalkJumpOrFail) {
  Box(-0.1f, -1.0f, 4.1f, 0.0f);   // nodes at x = 0 and 4
  Box(7.9f, -1.0f, 12.1f, 0.0f);   // x = 8 and 12, a jump away
  Box(19.9f, -1.0f, 24.1f, 0.0f);  // x = 20 and 24, out of reach
  Remap();
  RefC<GroundAgentC> agent = Agent();
  GroundPathRefC walk = agent->CreatePathRequest({0.2f, 0.3f}, {3.9f, 0.0f}, nullptr);
  GroundPathRefC jump = agent->CreatePathRequest({0.0f, 0.0f}, {12.0f, 0.0f}, nullptr);
  GroundPathRefC none = agent->CreatePathRequest({0.0f, 0.0f}, {24.0f, 0.0f}, nullptr);
  ASSERT_GT(RunUntilProcessed(*none), 0);
  ASSERT_TRUE(walk->GetIsProcessed());
  ASSERT_TRUE(jump->GetIsProcessed());

  EXPECT_EQ(walk->NodeIds(), (std::vector<unsigned int>{CellId(0, 0.5f), CellId(4, 0.5f)}));
  EXPECT_FLOAT_EQ(walk->GetMaxTime(), 4.0f);
  EXPECT_NEAR(walk->GetPosAtTime(1.0f).x, 1.0f, 1e-5f);

  EXPECT_EQ(jump->NodeIds(), (std::vector<unsigned int>{CellId(0, 0.5f), CellId(4, 0.5f),
                                                        CellId(8, 0.5f), CellId(12, 0.5f)}));
  EXPECT_FLOAT_EQ(jump->GetMaxTime(), 12.0f);
  const Vector2 top = jump->GetPosAtTime(6.0f);
  EXPECT_NEAR(top.x, 6.0f, 1e-4f);
  EXPECT_NEAR(top.y, 2.0f, 1e-4f);

  EXPECT_FALSE(none->GetFound());
}

TEST_F(NavFixture, OccludersChangeTheGraphOnlyAtTheNextRemap) {
  HandleC<NavOccC> floor = Box(-0.1f, -1.0f, 8.1f, 0.0f);
  Remap();
  const std::set<unsigned int> built = NodeIds(Graph());
  EXPECT_EQ(built, (std::set<unsigned int>{CellId(0, 0.5f), CellId(4, 0.5f), CellId(8, 0.5f)}));

  floor->SetPosition({4.0f, 9.5f});  // the floor now has its top at y = 10
  Box(40.1f, -1.0f, 44.1f, 0.0f);
  HandleC<NavOccC> hidden = Box(60.1f, -1.0f, 64.1f, 0.0f);
  hidden->Disable();
  EXPECT_EQ(NodeIds(Graph()), built);
  EXPECT_NEAR(Graph().GetNode(CellId(4, 0.5f)).data.y, 0.0f, 1e-5f);

  Remap();
  EXPECT_EQ(NodeIds(Graph()),
            (std::set<unsigned int>{CellId(0, 10.5f), CellId(4, 10.5f), CellId(8, 10.5f),
                                    CellId(40.5f, 0.5f), CellId(44, 0.5f)}));
  EXPECT_NEAR(Graph().GetNode(CellId(4, 10.5f)).data.y, 10.0f, 1e-5f);
}

}  // namespace
