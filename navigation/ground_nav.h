#pragma once
// The "ground" navigation map: a graph whose nodes are points on walkable ground and whose edges
// are walks between neighbouring points and jumps along parabolic arcs, built on demand from the
// navigation occluders' collision world and searched a few nodes per frame.
//
// A build runs in stages, each public so that it can be measured and tested on its own:
//   1. occupancy grid: the map process rasterises the occluders (by default cells of 0.5 over
//      (-1280, -1280)..(1280, 1280), node id x + 5120 * y; GroundNavDescC for other grids);
//   2. standable cells: free cells with an occupied cell directly below (world y points up);
//   3. walk graph: one node per standable cell with level-enough ground within 1.5 below it,
//      joined to its eight neighbours;
//   4. three downsampling passes that thin chains of two-neighbour nodes;
//   5. jump edges between separate pieces within reach, along arcs that touch no occluder.
// Both grids live only for the build (2 x 25 MiB); only the graph persists.
//
// The graph's fixed enumeration order, used wherever order matters (downsampling, the closest
// node, the search's ties), is ascending node id.
//
// A build makes a new graph object and puts it in place of the old one; a path keeps the graph it
// was found on, so it never reads node ids that a later build dropped. Agents' paths follow the
// new graph: pending requests start again, found paths are searched again from where their agent
// stands (nav_path.h, "Replanning").
//
// Remaps after the first run on a thread of their own: the space hands over a copy of the
// occluder world, the whole build runs there, and FinishRebuild puts the result in place at a
// frame boundary (the first build runs where it is asked for, as before, so a level that maps its
// ground at load can ask for paths at once). A map that goes while its rebuild runs stops it
// within a few queries and waits only for that.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/curve.h"
#include "foundation/ground_graph.h"
#include "navigation/nav_buffer.h"

// The grid a ground map is built over and how far its jumps reach. The defaults are the game's
// "ground" map. The grid covers whole cells: max is rounded up to min + a whole number of cells.
struct GroundNavDescC {
  static constexpr long long kMaxCells = 5120LL * 5120LL;

  float cellSize = 0.5f;
  float minX = -1280.0f;
  float minY = -1280.0f;
  float maxX = 1280.0f;
  float maxY = 1280.0f;
  float jumpReach = 7.5f;

  int CellsX() const;
  int CellsY() const;
  // Empty when the grid can be built (finite, positive cells, at least 2 x 2 of them and no more
  // than kMaxCells, a jump reach of 0 to 1000); otherwise why not.
  std::string Problem() const;
};

class GroundNavC : public NavBufferC {
 public:
  GroundNavC(std::string name, RefC<RigidCollisionSpaceC> world, RefC<NavSpaceC> space,
             const GroundNavDescC& desc = {});
  ~GroundNavC() override;

  void Build() override;
  void DebugDraw(DebugShapeQueueC& queue) override;
  void SetupSpace() override;
  void Update() override;

  bool HasBeenBuilt() const override { return built_; }
  bool StartRebuild(RefC<RigidCollisionSpaceC> copy) override;
  bool IsRebuilding() const override { return job_ != nullptr; }
  bool FinishRebuild(bool wait) override;

  // The whole build from an empty graph, into the map's current graph.
  void BuildGround();
  // The whole build over any world with its probe, into a new graph; null when `stop` was set
  // before it ended.
  static std::shared_ptr<GroundGraphC> BuildGraph(RigidCollisionSpaceC& world,
                                                  CollisionShapeC& probe,
                                                  const GroundNavDescC& desc,
                                                  const std::atomic<bool>* stop = nullptr);

  const std::shared_ptr<GroundGraphC>& GetGraph() const { return graph_; }
  const GroundNavDescC& GetDesc() const { return desc_; }

  // The nearest node to the point (the first in id order among equally near ones); -1 for an
  // empty graph (reported) or a point farther than 100000 from every node.
  static int32_t GetClosestNode(const GroundGraphC& graph, const Vector2& point);
  // The node a path from the point starts at: for a point in the air (more than kAirborne above
  // the ground below it), the node nearest that ground; otherwise GetClosestNode.
  static int32_t GetStartNode(const GroundGraphC& graph, RigidCollisionSpaceC* world,
                              const Vector2& point);
  static constexpr float kAirborne = 0.75f;

  // ---- The walk's stretches (nav_path.h, "The walk") ----
  // The ground under the point: the first level-enough surface at most `depth` below it.
  static bool GroundBelow(RigidCollisionSpaceC& world, const Vector2& point, float depth,
                          Vector2& ground);
  // True when an agent can walk straight from ground point a to ground point b: level-enough
  // ground under the whole stretch, never more than a small step from the straight line (no
  // gap, no other floor), and nothing in the way just above it (no wall).
  static bool WalkableStretch(RigidCollisionSpaceC& world, const Vector2& a, const Vector2& b);
  // A goal farther above the ground than this gets no stretch: the walk ends at the route's node.
  static constexpr float kGoalAboveGround = 1.5f;

  // ---- Build stages ----
  static void CreateWalkGrid(WalkGridC& grid, const GroundNavDescC& desc);
  static void MarkStandableCells(WalkGridC& occupancy, WalkGridC& standable);
  // The first and last rows holding a marked cell ({0, -1} when none).
  static std::pair<int, int> MarkedRows(const WalkGridC& grid);
  // A set `stop` ends this stage and the jumps' early, with the graph half made.
  static void BuildWalkGraph(GroundGraphC& graph, WalkGridC& standable, RigidCollisionSpaceC& world,
                             const std::atomic<bool>* stop = nullptr);
  static void DownsampleGraph(GroundGraphC& graph);
  static void BuildJumpEdges(GroundGraphC& graph, RigidCollisionSpaceC& world, float reach,
                             const std::atomic<bool>* stop = nullptr);
  // True when the arc, tested as three chords in both directions, touches a shape; the first and
  // last 0.1 of its time are left out so that it may start and end on the ground.
  static bool ArcCollides(RigidCollisionSpaceC& world, const Curve& arc);

 private:
  struct RebuildJobC {
    RefC<RigidCollisionSpaceC> world;
    RefC<CollisionShapeC> probe;
    std::shared_ptr<GroundGraphC> graph;
    std::atomic<bool> done{false};
    // Set when the map goes before the build ends: its result would go unused.
    std::atomic<bool> stop{false};
    std::thread thread;
  };

  void AdvanceRequests(GroundAgentC& agent);
  // The walk's stretches of a path just found (or of its replanned route's end).
  void PlanWalk(GroundPathC& path, RigidCollisionSpaceC& world, bool replanned) const;
  bool AdvanceSearch(GroundPathRequestC& request, DijkstraStateC& search,
                     RigidCollisionSpaceC* world, std::vector<unsigned int>& route);
  // Puts the graph in place and sends the agents' paths after it.
  void AdoptGraph(std::shared_ptr<GroundGraphC> graph);
  void EndJob();

  GroundNavDescC desc_;
  std::shared_ptr<GroundGraphC> graph_;
  std::unique_ptr<RebuildJobC> job_;
  bool built_ = false;
};
VP_CLASS_NAME(GroundNavC)
