#include "navigation/ground_nav.h"

#include <iostream>

#include "foundation/config.h"
#include "foundation/graph_search.h"
#include "foundation/streams.h"

namespace {

void PrintConsoleLine(const char* text) {
  StreamLockC lock(StreamMutex());
  std::cout << text << std::endl;
}

}  // namespace

GroundNavC::GroundNavC(std::string name, RefC<RigidCollisionSpaceC> world, RefC<NavSpaceC> space)
    : NavBufferC(std::move(name), std::move(world), std::move(space)),
      graph_(std::make_shared<GroundGraphC>()) {}

void GroundNavC::SetupSpace() {
  if (!world_.IsNull()) world_->UseSpatialHash(10.0);
}

void GroundNavC::Build() {
  graph_->Clear();
  BuildGround();
  // A search may not span two graphs: requests still pending start again on the new one.
  for (auto& entry : agents_) {
    RefC<GroundAgentC> agent = entry.second.Cast<GroundAgentC>();
    if (agent.IsNull()) continue;
    for (auto& request : agent->Requests())
      if (!request.second->GetIsProcessed()) request.second->Restart();
  }
}

void GroundNavC::CreateWalkGrid(WalkGridC& grid) {
  grid.Create(kWorldMin, kWorldMin, kWorldMax, kWorldMax, kCellsPerSide, kCellsPerSide);
}

void GroundNavC::BuildGround() {
  if (world_.IsNull()) {
    ReportError(VP_METHOD("GroundNavC::Build"), " nav buffer ", name_, " has no collision space");
    return;
  }
  // Scoped so that both grids are freed before the build returns.
  {
    WalkGridC occupancy;
    CreateWalkGrid(occupancy);
    MapProcess(occupancy, 0);
    WalkGridC standable;
    CreateWalkGrid(standable);
    PrintConsoleLine("DEBUG: building walk grid");
    MarkStandableCells(occupancy, standable);
    std::vector<char>().swap(occupancy.storage.cells);
    PrintConsoleLine("DEBUG: building walk graph");
    BuildWalkGraph(*graph_, standable, *world_);
  }
  PrintConsoleLine("DEBUG: downsampling graph");
  for (int pass = 0; pass < 3; ++pass) DownsampleGraph(*graph_);
  PrintConsoleLine("DEBUG: building jump edges");
  BuildJumpEdges(*graph_, *world_, kJumpReach);
}

void GroundNavC::MarkStandableCells(WalkGridC& occupancy, WalkGridC& standable) {
  const int width = occupancy.countX;
  const char* below = occupancy.storage.cells.data();
  char* out = standable.storage.cells.data();
  for (int y = 1; y < occupancy.countY; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) {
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
  if (graph_->GetNodeMap().size() < 2) {
    if (!agents_.empty()) {
      StreamLockC lock(StreamMutex());
      gWarningStream << "WARNING: nav space \"ground\" has no valid map (less than 2 nodes), but does have agents"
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

void GroundNavC::AdvanceRequests(GroundAgentC& agent) {
  const GroundEdgeCostFO cost{RefC<GroundGraphC>(graph_.get())};
  for (auto& entry : agent.Requests()) {
    GroundPathC& path = *entry.second;
    if (path.GetIsProcessed()) continue;
    GroundPathRequestC& request = path.Request();
    if (request.startNode == -1 || request.goalNode == -1) {
      const int32_t a = GetClosestNode(*graph_, request.start);
      const int32_t b = GetClosestNode(*graph_, request.goal);
      if (a == -1 || b == -1) {
        StreamLockC lock(StreamMutex());
        gWarningStream << "WARNING: cannot find 2 closest nodes for ground path. Outcome was: a=" << a
                       << " b=" << b << LineEnd;
        gWarningStream << "\t\tPoints were: " << request.start << " " << request.goal << LineEnd;
        path.MarkProcessed(graph_);
        continue;
      }
      request.startNode = a;
      request.goalNode = b;
    }
    DijkstraStateC& search = path.Search();
    if (!search.done)
      GraphDijkstras(*graph_, static_cast<unsigned int>(request.startNode),
                     static_cast<unsigned int>(request.goalNode), cost, search);
    if (search.done) {
      if (search.path.size() < 2)
        path.MarkProcessed(graph_);
      else
        path.BuildTrack(search.path, graph_);
    }
  }
}

// ---- Debug drawing -----------------------------------------------------------------------------

void GroundNavC::DebugDraw(DebugShapeQueueC& queue) {
  DebugShapeLineSinkC sink(queue);
  for (const auto& entry : graph_->GetNodeMap()) {
    const GroundNodeC& node = entry.second.data;
    PushDebugQuad(queue, node.x, node.y, 0.7853982f, 0.15f, 0.15f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.2f);
    for (const auto& edge : entry.second.outEdges) {
      if (edge.second.arcs.empty()) {
        const GroundNodeC& other = graph_->GetNodeConst(edge.first).data;
        PushDebugLine(queue, other.x, other.y, node.x, node.y, 0.0f, 1.0f, 1.0f, 0.5f);
      } else {
        for (const Curve& arc : edge.second.arcs) Curve::DebugDraw(sink, arc, 1.0f, 1.0f, 0.0f, 0.75f);
      }
    }
  }
}
