/*
 * Builds the ground walk-and-jump graph from a collision world and searches it a slice each frame.
 * A build maps the world into an occupancy grid and marks each empty cell above an occupied one as
 * standable. It then turns those cells into a walk graph, downsamples it three times and adds jump
 * edges. Build does this on the frame. StartRebuild runs the same BuildGraph on a thread against a
 * copied world, and FinishRebuild or the destructor ends that single job_. Every new graph goes
 * through AdoptGraph, which restarts or replans the agents' requests. PlanWalk shortens the ends
 * of each found route with straight walkable stretches.
 */
#include "navigation/ground_nav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>

#include "foundation/config.h"
#include "foundation/graph_search.h"
#include "foundation/stream_line.h"
#include "foundation/streams.h"
#include "navigation/world_queries_internal.h"

namespace {

// Whole cells over the extent; NaN or absurd sizes count as none.
int CellCount(float min, float max, float cell) {
  // The small epsilon keeps rounding error from adding a cell: 10 / 0.5 still gives 20 when the
  // division lands a hair above it, while 10.2 / 1 gives 11.
  const double count = std::ceil((static_cast<double>(max) - min) / cell - 1e-6);
  // The 1e9 bound keeps the cast to int in range. NaN, infinities and empty or reversed extents
  // give 0.
  return std::isfinite(count) && count > 0.0 && count < 1e9 ? static_cast<int>(count) : 0;
}

}  // namespace

// ---- The grid ----------------------------------------------------------------------------------

int GroundNavDescC::CellsX() const { return CellCount(minX, maxX, cellSize); }
int GroundNavDescC::CellsY() const { return CellCount(minY, maxY, cellSize); }

// Returns an empty string when the description is usable, otherwise the first failed check. The
// later tests only mean something once the earlier ones pass: the cell counts need finite,
// positive sizes.
std::string GroundNavDescC::Problem() const {
  std::ostringstream why;
  const bool finite = std::isfinite(cellSize) && std::isfinite(minX) && std::isfinite(minY) &&
                      std::isfinite(maxX) && std::isfinite(maxY) && std::isfinite(jumpReach);
  if (!finite) {
    why << "cell size, extents and jump reach must be numbers";
  } else if (!(cellSize > 0.0f)) {
    why << "cell size must be positive, was " << cellSize;
  } else if (CellsX() < 2 || CellsY() < 2) {
    why << "the extents must hold at least 2 x 2 cells";
  } else if (static_cast<long long>(CellsX()) * CellsY() > kMaxCells) {
    why << "the grid would have " << static_cast<long long>(CellsX()) * CellsY()
        << " cells, more than " << kMaxCells;
  } else if (!(jumpReach >= 0.0f && jumpReach <= 1000.0f)) {
    why << "jump reach must be between 0 and 1000, was " << jumpReach;
  }
  return why.str();
}

// The graph starts empty, so Update does nothing until a build is adopted.
GroundNavC::GroundNavC(std::string name, RefC<RigidCollisionSpaceC> world, RefC<NavSpaceC> space,
                       const GroundNavDescC& desc)
    : NavBufferC(std::move(name), std::move(world), std::move(space)),
      desc_(desc),
      graph_(std::make_shared<GroundGraphC>()) {}

GroundNavC::~GroundNavC() {
  // The thread reads the job's world copy and probe until it returns, so it is stopped and joined
  // before EndJob frees them.
  if (job_ != nullptr) {
    job_->stop.store(true, std::memory_order_relaxed);
    job_->thread.join();
    EndJob();
  }
}

void GroundNavC::SetupSpace() {
  if (!world_.IsNull()) world_->UseSpatialHash(10.0);
}

// graph_ holds a fresh empty graph while BuildGround runs, then gets the old one back, and the
// built one goes to AdoptGraph. When BuildGround finds no world, that empty graph is what gets
// adopted.
void GroundNavC::Build() {
  auto graph = std::make_shared<GroundGraphC>();
  graph.swap(graph_);
  BuildGround();
  graph.swap(graph_);
  AdoptGraph(std::move(graph));
}

void GroundNavC::CreateWalkGrid(WalkGridC& grid, const GroundNavDescC& desc) {
  const int cellsX = desc.CellsX();
  const int cellsY = desc.CellsY();
  // The far edges are rounded up to whole cells, so min 0, max 10.2 and cell 1 give 11 cells
  // ending at 11.
  grid.Create(desc.minX, desc.minY, desc.minX + static_cast<float>(cellsX) * desc.cellSize,
              desc.minY + static_cast<float>(cellsY) * desc.cellSize, cellsX, cellsY);
}

void GroundNavC::BuildGround() {
  if (world_.IsNull() || probe_.IsNull()) {
    ReportError(VP_METHOD("GroundNavC::Build"), " nav buffer ", name_, " has no collision space");
    return;
  }
  graph_ = BuildGraph(*world_, *probe_, desc_);
}

std::shared_ptr<GroundGraphC> GroundNavC::BuildGraph(RigidCollisionSpaceC& world,
                                                     CollisionShapeC& probe,
                                                     const GroundNavDescC& desc,
                                                     const std::atomic<bool>* stop) {
  // A null stop means the build cannot be stopped. Otherwise each stage is followed by a check,
  // and a stopped build returns null.
  auto graph = std::make_shared<GroundGraphC>();
  // Scoped so that both grids are freed before the build returns.
  {
    WalkGridC occupancy;
    CreateWalkGrid(occupancy, desc);
    MapWorld(world, probe, occupancy, 0, stop);
    if (StopAsked(stop)) return nullptr;
    WalkGridC standable;
    CreateWalkGrid(standable, desc);
    WriteStreamLine(std::cout, "DEBUG: building walk grid");
    MarkStandableCells(occupancy, standable);
    // Swapping with an empty vector frees the occupancy cells' memory before the walk graph is
    // built, which clear would not.
    std::vector<char>().swap(occupancy.storage.cells);
    WriteStreamLine(std::cout, "DEBUG: building walk graph");
    BuildWalkGraph(*graph, standable, world, stop);
  }
  if (StopAsked(stop)) return nullptr;
  WriteStreamLine(std::cout, "DEBUG: downsampling graph");
  for (int pass = 0; pass < 3; ++pass) DownsampleGraph(*graph);
  WriteStreamLine(std::cout, "DEBUG: building jump edges");
  BuildJumpEdges(*graph, world, desc.jumpReach, stop);
  return StopAsked(stop) ? nullptr : graph;
}

// ---- Rebuilds away from the frame -----------------------------------------------------------

bool GroundNavC::StartRebuild(RefC<RigidCollisionSpaceC> copy) {
  if (job_ != nullptr || copy.IsNull()) return false;
  job_ = std::make_unique<RebuildJobC>();
  job_->world = std::move(copy);
  job_->probe = CreateProbe(*job_->world);
  if (job_->probe.IsNull()) {
    EndJob();
    return false;
  }
  RebuildJobC* job = job_.get();
  // The description is copied, so a later change to desc_ does not reach the running build.
  const GroundNavDescC desc = desc_;
  // The copy and its probe belong to the thread until it ends; nothing else touches them.
  job->thread = std::thread([job, desc] {
    job->graph = BuildGraph(*job->world, *job->probe, desc, &job->stop);
    // The release store pairs with FinishRebuild's acquire load, so whoever sees done also sees
    // the graph written above.
    job->done.store(true, std::memory_order_release);
  });
  return true;
}

bool GroundNavC::FinishRebuild(bool wait) {
  if (job_ == nullptr) return false;
  // Without waiting, this answers true only once the thread is finished. True means the job is
  // over, and a null graph from a stopped build is dropped rather than adopted.
  if (!wait && !job_->done.load(std::memory_order_acquire)) return false;
  job_->thread.join();
  std::shared_ptr<GroundGraphC> graph = std::move(job_->graph);
  EndJob();
  if (graph != nullptr) AdoptGraph(std::move(graph));
  return true;
}

void GroundNavC::EndJob() {
  // Needs job_ to be set. The probe is deleted from the copy before the copy itself is released
  // and deleted.
  if (!job_->world.IsNull()) {
    if (!job_->probe.IsNull()) job_->world->DeleteBody(job_->probe);
    job_->world->Release();
    job_->world.Delete();
  }
  job_.reset();
}

void GroundNavC::AdoptGraph(std::shared_ptr<GroundGraphC> graph) {
  graph_ = std::move(graph);
  built_ = true;
  // A search may not span two graphs: requests still pending start again on the new one, and
  // found paths are searched again from where their agent stands, on the new graph.
  for (auto& entry : agents_) {
    RefC<GroundAgentC> agent = entry.second.Cast<GroundAgentC>();
    if (agent.IsNull()) continue;
    Vector2 at;
    const HostIdC host{static_cast<uint32_t>(agent->hostUniqueId),
                       static_cast<uint32_t>(agent->hostObjectIndex)};
    // With no host-position callback, or none that places this host, replanning starts from the
    // request's own start.
    const bool placed = hostPosition_ && hostPosition_(host, at);
    for (auto& request : agent->Requests()) {
      GroundPathC& path = *request.second;
      if (path.cleanUp != 0) continue;
      if (!path.GetIsProcessed())
        path.Restart();
      else if (path.GetFound())
        path.BeginReplan(placed ? at : path.Request().start);
    }
  }
}

std::pair<int, int> GroundNavC::MarkedRows(const WalkGridC& grid) {
  const std::vector<char>& cells = grid.storage.cells;
  const std::size_t count =
      std::min(cells.size(), static_cast<std::size_t>(std::max(grid.totalCells, 0)));
  // No columns or no cells give {0, -1}, an empty row range that makes MarkStandableCells' loop
  // run zero times.
  if (grid.countX <= 0 || count == 0) return {0, -1};
  // Eight cells at a time: a level covers a sliver of a big grid, and this runs over all of it.
  const auto marked = [&](std::size_t i) {
    uint64_t word = 0;
    std::memcpy(&word, cells.data() + i, sizeof word);
    return word != 0;
  };
  std::size_t first = 0;
  while (first + 8 <= count && !marked(first)) first += 8;
  while (first < count && cells[first] == 0) ++first;
  if (first == count) return {0, -1};
  std::size_t last = count;
  while (last >= first + 8 && !marked(last - 8)) last -= 8;
  while (last > first && cells[last - 1] == 0) --last;
  const auto width = static_cast<std::size_t>(grid.countX);
  // Indices turn into rows by the row width: with 100 columns, a first marked cell at 250 and a
  // last at 1234 give rows 2 to 12.
  return {static_cast<int>(first / width), static_cast<int>((last - 1) / width)};
}

void GroundNavC::MarkStandableCells(WalkGridC& occupancy, WalkGridC& standable) {
  const int width = occupancy.countX;
  const char* below = occupancy.storage.cells.data();
  char* out = standable.storage.cells.data();
  // Only a row above an occupied one can hold a standable cell.
  const auto [firstRow, lastRow] = MarkedRows(occupancy);
  // Starting at row 1 or later keeps row - width in range, and stopping after lastRow + 1 skips
  // rows with nothing beneath. Both grids must have the same size, as CreateWalkGrid gives them
  // from one description.
  for (int y = std::max(1, firstRow + 1); y < occupancy.countY && y <= lastRow + 1; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) {
      // A cell is standable when it is empty and the cell one row lower is occupied. Only 1s are
      // written.
      if (below[row + x] == 0 && below[row - width + x] != 0) out[row + x] = 1;
    }
  }
}

// ---- Closest node and the per-frame search ----------------------------------------------------

int32_t GroundNavC::GetClosestNode(const GroundGraphC& graph, const Vector2& point) {
  if (graph.GetNodeMap().empty()) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: graph had no nodes in GroundNavC::GetClosestNode" << LineEnd;
    return -1;
  }
  // A node counts only if its squared distance is under 1e10, so a point 100000 units or more from
  // every node gets -1.
  float best = 1e10f;
  int64_t result = -1;
  for (const auto& entry : graph.GetNodeMap()) {
    const float dx = entry.second.data.x - point.x;
    const float dy = entry.second.data.y - point.y;
    const float d = dx * dx + dy * dy;
    // Strictly nearer wins; among equals the smaller id, as a scan in id order would choose.
    if (d < best || (d == best && result >= 0 && entry.first < result)) {
      best = d;
      result = entry.first;
    }
  }
  return static_cast<int32_t>(result);
}

void GroundNavC::Update() {
  // Fewer than two nodes leave no path to find. The warning repeats every frame while agents
  // exist.
  if (graph_->GetNodeMap().size() < 2) {
    if (!agents_.empty()) {
      StreamLockC lock(StreamMutex());
      gWarningStream << "WARNING: nav space \"ground\" has no valid map (less than 2 nodes), but "
                        "does have agents"
                     << LineEnd;
    }
    return;
  }
  for (auto& entry : agents_) {
    RefC<GroundAgentC> agent = entry.second.Cast<GroundAgentC>();
    if (agent.IsNull()) {
      StreamLockC lock(StreamMutex());
      gErrorStream << "ERROR: agent did not pass cast conversion in ground nav update" << LineEnd;
      continue;
    }
    AdvanceRequests(*agent);
  }
}

int32_t GroundNavC::GetStartNode(const GroundGraphC& graph, RigidCollisionSpaceC* world,
                                 const Vector2& point) {
  constexpr float kGroundDepth = 100.0f;
  Vector2 ground;
  Vector2 normal;
  // An agent more than kAirborne above ground found within 100 units below it starts from the node
  // nearest that ground point. Otherwise it starts from the node nearest the point itself.
  if (world != nullptr && !graph.GetNodeMap().empty() &&
      navquery::FirstSegmentHit(*world, point, {point.x, point.y - kGroundDepth},
                                navquery::kAllLayers, 0, ground, normal) &&
      point.y - ground.y > kAirborne)
    return GetClosestNode(graph, ground);
  return GetClosestNode(graph, point);
}

// One frame's share of a search: false while it goes on; true once it has ended, with the route
// in `route` (empty when there is none).
bool GroundNavC::AdvanceSearch(GroundPathRequestC& request, DijkstraStateC& search,
                               RigidCollisionSpaceC* world, std::vector<unsigned int>& route) {
  route.clear();
  // Nodes are looked up once per request; later frames go straight on with the stored search.
  if (request.startNode == -1 || request.goalNode == -1) {
    const int32_t a = GetStartNode(*graph_, world, request.start);
    Vector2 ground;
    // A goal meant for the ground is dropped onto level ground within kGoalAboveGround below it,
    // when there is any, and otherwise used as given.
    const bool toGround = request.toGround && world != nullptr &&
                          GroundBelow(*world, request.goal, kGoalAboveGround, ground);
    const int32_t b = GetClosestNode(*graph_, toGround ? ground : request.goal);
    if (a == -1 || b == -1) {
      StreamLockC lock(StreamMutex());
      gWarningStream << "WARNING: cannot find 2 closest nodes for ground path. Outcome was: a=" << a
                     << " b=" << b << LineEnd;
      gWarningStream << "\t\tPoints were: " << request.start << " " << request.goal << LineEnd;
      return true;
    }
    request.startNode = a;
    request.goalNode = b;
  }
  const GroundEdgeCostFO cost{RefC<GroundGraphC>(graph_.get())};
  if (!search.done)
    GraphDijkstras(*graph_, static_cast<unsigned int>(request.startNode),
                   static_cast<unsigned int>(request.goalNode), cost, search);
  if (!search.done) return false;
  route = search.path;
  return true;
}

void GroundNavC::AdvanceRequests(GroundAgentC& agent) {
  RigidCollisionSpaceC* world = world_.IsNull() ? nullptr : world_.operator->();
  std::vector<unsigned int> route;
  for (auto& entry : agent.Requests()) {
    GroundPathC& path = *entry.second;
    if (!path.GetIsProcessed()) {
      if (!AdvanceSearch(path.Request(), path.Search(), world, route)) continue;
      // A route of fewer than two nodes (none, or start and goal on one node) is marked done
      // without a track.
      if (route.size() < 2)
        path.MarkProcessed(graph_);
      else
        path.BuildTrack(route, graph_);
      if (world != nullptr && path.cleanUp == 0) PlanWalk(path, *world, false);
    } else if (path.IsReplanning() && path.cleanUp == 0) {
      if (!AdvanceSearch(path.ReplanRequest(), path.ReplanSearch(), world, route)) continue;
      const GroundPathRequestC& replan = path.ReplanRequest();
      // Already at the goal's node: the route walked so far still ends where it should.
      const bool arrived = route.size() == 1 && replan.startNode == replan.goalNode;
      if (arrived)
        path.FinishReplan({}, graph_);
      else if (route.size() < 2)
        path.EndReplan();
      else
        path.FinishReplan(route, graph_);
      // Only a replan that produced a route of two or more nodes gets its tail stretch planned
      // again.
      if (world != nullptr && route.size() >= 2) PlanWalk(path, *world, true);
    }
  }
}

// ---- The walk's stretches ----------------------------------------------------------------------

namespace {

// The stretch test: ground is looked for from kStepUp above the straight line to kStepUp below
// it, every kSampleStep, and must lie within kStepUp of it; the line kClearance above the ground
// must be free. Half a cell keeps a gap or a wall the grid can see from slipping between samples.
constexpr float kSampleStep = 0.25f;
constexpr float kStepUp = 0.35f;
constexpr float kClearance = 0.45f;
constexpr float kLevelEnough = 0.5f;  // as the walk nodes' ground

}  // namespace

bool GroundNavC::GroundBelow(RigidCollisionSpaceC& world, const Vector2& point, float depth,
                             Vector2& ground) {
  Vector2 normal;
  // The ray starts 0.1 above the point, so ground at the point's own height is still hit. It
  // counts only when the normalized normal's y exceeds 0.5, a surface under 60 degrees from level.
  if (!navquery::FirstSegmentHit(world, {point.x, point.y + 0.1f}, {point.x, point.y - depth},
                                 navquery::kAllLayers, 0, ground, normal))
    return false;
  Vector2Normalize(normal);
  return normal.y > kLevelEnough;
}

bool GroundNavC::WalkableStretch(RigidCollisionSpaceC& world, const Vector2& a, const Vector2& b) {
  const float length = std::hypot(b.x - a.x, b.y - a.y);
  if (!std::isfinite(length)) return false;
  Vector2 hit;
  Vector2 normal;
  if (length > 0.0f &&
      navquery::FirstSegmentHit(world, {a.x, a.y + kClearance}, {b.x, b.y + kClearance},
                                navquery::kAllLayers, 0, hit, normal))
    return false;
  // Samples fall every kSampleStep or closer, both ends included: length 1 gives four steps and
  // five samples, and length 0 gives one sample at a.
  const int samples = static_cast<int>(std::ceil(length / kSampleStep));
  for (int i = 0; i <= samples; ++i) {
    const float f = samples == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(samples);
    const Vector2 q{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
    if (!navquery::FirstSegmentHit(world, {q.x, q.y + kStepUp}, {q.x, q.y - kStepUp},
                                   navquery::kAllLayers, 0, hit, normal))
      return false;
    Vector2Normalize(normal);
    // Each sample needs level-enough ground within kStepUp above or below the straight line.
    if (!(normal.y > kLevelEnough) || std::fabs(hit.y - q.y) > kStepUp) return false;
  }
  return true;
}

void GroundNavC::PlanWalk(GroundPathC& path, RigidCollisionSpaceC& world, bool replanned) const {
  const std::vector<unsigned int>& ids = path.NodeIds();
  const std::size_t n = ids.size();
  const GroundGraphC& graph = *graph_;
  const auto at = [&](std::size_t i) {
    const GroundNodeC& node = graph.GetNodeConst(ids[i]).data;
    return Vector2{node.x, node.y};
  };
  // A stretch may only stand in for a walk edge: a jump's ends are apart for a reason.
  const auto walkEdge = [&](std::size_t i) {
    return graph.HasEdge(ids[i], ids[i + 1]) &&
           graph.GetEdgeDataConst(ids[i], ids[i + 1]).arcs.empty();
  };
  Vector2 goal;
  const bool goalOn = GroundBelow(world, path.Request().goal, kGoalAboveGround, goal);
  Vector2 start;
  // A replan keeps the agent's current start, so only a new plan looks for ground under the start.
  const bool startOn = !replanned && GroundBelow(world, path.Request().start, kAirborne, start);
  // A new plan of at most one walk edge becomes a single straight walk when start and goal both
  // have ground and the stretch between them is walkable.
  if (!replanned && startOn && goalOn && n <= 2 && (n < 2 || walkEdge(0)) &&
      WalkableStretch(world, start, goal)) {
    path.SetDirectWalk(start, goal);
    return;
  }
  if (n < 2) return;
  // The tail first: arriving where sent matters more than leaving from where one stands.
  GroundPathC::StretchC tail;
  if (goalOn) {
    // Skip 1 walks straight from the second-to-last node to the goal, bypassing the last node;
    // skip 0 walks from the last node.
    if (walkEdge(n - 2) && WalkableStretch(world, at(n - 2), goal))
      tail = {true, goal, 1};
    else if (WalkableStretch(world, at(n - 1), goal))
      tail = {true, goal, 0};
  }
  if (replanned) {
    path.SetWalkTail(tail);
    return;
  }
  GroundPathC::StretchC head;
  if (startOn) {
    // The head may skip the first node only while a node remains after the tail's skip. With two
    // nodes and a tail that skips one, the head must start at node 0.
    if (n - 1 - tail.skip >= 1 && walkEdge(0) && WalkableStretch(world, start, at(1)))
      head = {true, start, 1};
    else if (WalkableStretch(world, start, at(0)))
      head = {true, start, 0};
  }
  path.SetWalk(head, tail);
}

// ---- Debug drawing -----------------------------------------------------------------------------

void GroundNavC::DebugDraw(DebugShapeQueueC& queue) {
  DebugShapeLineSinkC sink(queue);
  for (const auto& entry : graph_->GetNodeMap()) {
    const GroundNodeC& node = entry.second.data;
    // Each node is a small square turned by π/4. Walk edges are drawn as lines and jump edges as
    // their arcs.
    PushDebugQuad(queue, node.x, node.y, 0.7853982f, 0.15f, 0.15f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                  0.2f);
    for (const auto& edge : entry.second.outEdges) {
      if (edge.second.arcs.empty()) {
        const GroundNodeC& other = graph_->GetNodeConst(edge.first).data;
        PushDebugLine(queue, other.x, other.y, node.x, node.y, 0.0f, 1.0f, 1.0f, 0.5f);
      } else {
        for (const Curve& arc : edge.second.arcs)
          Curve::DebugDraw(sink, arc, 1.0f, 1.0f, 0.0f, 0.75f);
      }
    }
  }
}
