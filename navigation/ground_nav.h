#pragma once
// The "ground" navigation map: a graph whose nodes are points on walkable ground and whose edges
// are walks between neighbouring points and jumps along parabolic arcs, built on demand from the
// navigation occluders' collision world and searched a few nodes per frame.
//
// A build runs in stages, each public so that it can be measured and tested on its own:
//   1. occupancy grid: the map process rasterises the occluders (cells of 0.5 over
//      (-1280, -1280)..(1280, 1280), node id x + 5120 * y);
//   2. standable cells: free cells with an occupied cell directly below (world y points up);
//   3. walk graph: one node per standable cell with level-enough ground within 1.5 below it,
//      joined to its eight neighbours;
//   4. three downsampling passes that thin chains of two-neighbour nodes;
//   5. jump edges between separate pieces within reach, along arcs that touch no occluder.
// Both grids live only for the build (2 x 25 MiB); only the graph persists.
//
// The graph's fixed enumeration order, used wherever order matters (downsampling, the closest
// node, the search's ties), is ascending node id.

#include <cstdint>
#include <memory>

#include "foundation/curve.h"
#include "foundation/ground_graph.h"
#include "navigation/nav_buffer.h"

class GroundNavC : public NavBufferC {
 public:
  static constexpr int kCellsPerSide = 5120;
  static constexpr float kWorldMin = -1280.0f;
  static constexpr float kWorldMax = 1280.0f;
  static constexpr float kJumpReach = 7.5f;

  GroundNavC(std::string name, RefC<RigidCollisionSpaceC> world, RefC<NavSpaceC> space);

  void Build() override;
  void DebugDraw(DebugShapeQueueC& queue) override;
  void SetupSpace() override;
  void Update() override;

  // The whole build from an empty graph.
  void BuildGround();

  const std::shared_ptr<GroundGraphC>& GetGraph() const { return graph_; }

  // The nearest node to the point (the first in id order among equally near ones); -1 for an
  // empty graph (reported) or a point farther than 100000 from every node.
  static int32_t GetClosestNode(const GroundGraphC& graph, const Vector2& point);

  // ---- Build stages ----
  static void CreateWalkGrid(WalkGridC& grid);
  static void MarkStandableCells(WalkGridC& occupancy, WalkGridC& standable);
  static void BuildWalkGraph(GroundGraphC& graph, WalkGridC& standable, RigidCollisionSpaceC& world);
  static void DownsampleGraph(GroundGraphC& graph);
  static void BuildJumpEdges(GroundGraphC& graph, RigidCollisionSpaceC& world, float reach);
  // True when the arc, tested as three chords in both directions, touches a shape; the first and
  // last 0.1 of its time are left out so that it may start and end on the ground.
  static bool ArcCollides(RigidCollisionSpaceC& world, const Curve& arc);

 private:
  void AdvanceRequests(GroundAgentC& agent);

  std::shared_ptr<GroundGraphC> graph_;
};
VP_CLASS_NAME(GroundNavC)
