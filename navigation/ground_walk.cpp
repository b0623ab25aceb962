// Walk graph stages of the ground build: nodes on the real ground surface below standable cells,
// walk edges to the eight neighbours, and the downsampling passes that thin long chains.

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "navigation/ground_nav.h"
#include "navigation/world_queries_internal.h"

namespace {

// Neighbour order: east first, then counter-clockwise.
constexpr int kNeighbourOffsets[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                         {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// The ground below a cell must lie within this distance of its corner.
constexpr float kRayAbove = 0.1f;
constexpr float kRayBelow = 1.5f;
// Surfaces less than 60 degrees from level carry nodes.
constexpr float kMinUpDot = 0.5f;

void AddWalkNodeForCell(GroundGraphC& graph, WalkGridC& standable, RigidCollisionSpaceC& world,
                        int x, int y) {
  const Vector2 p = standable.GetCellPosition(x, y);
  Vector2 hit;
  Vector2 normal;
  if (!navquery::FirstSegmentHit(world, {p.x, p.y + kRayAbove}, {p.x, p.y - kRayBelow},
                                 navquery::kAllLayers, 0, hit, normal))
    return;
  Vector2Normalize(normal);
  if (!(normal.y > kMinUpDot)) return;
  const unsigned int id =
      static_cast<unsigned int>(x) + static_cast<unsigned int>(y) * standable.countX;
  if (graph.HasNode(id)) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "INTERNAL ERROR" << LineEnd;
  }
  graph.InsertNode(id, {hit.x, hit.y});
}

void ConnectWalkNeighbours(GroundGraphC& graph, const WalkGridC& standable, int x, int y) {
  const unsigned int width = static_cast<unsigned int>(standable.countX);
  const unsigned int id = static_cast<unsigned int>(x) + static_cast<unsigned int>(y) * width;
  if (!graph.HasNode(id)) return;
  for (const auto& offset : kNeighbourOffsets) {
    const int nx = x + offset[0];
    const int ny = y + offset[1];
    if (nx < 0 || nx >= standable.countX || ny < 0 || ny >= standable.countY) continue;
    const unsigned int other =
        static_cast<unsigned int>(nx) + static_cast<unsigned int>(ny) * width;
    if (graph.HasNode(other)) graph.AddEdge(id, other, GroundEdgeC{});
  }
}

}  // namespace

void GroundNavC::BuildWalkGraph(GroundGraphC& graph, WalkGridC& standable,
                                RigidCollisionSpaceC& world, const std::atomic<bool>* stop) {
  // The standable cells in row order, found once for both passes.
  std::vector<int> cells;
  const char* data = standable.storage.cells.data();
  const auto [firstRow, lastRow] = MarkedRows(standable);
  const int end = std::min(standable.totalCells, (lastRow + 1) * standable.countX);
  for (int i = std::max(0, firstRow * standable.countX); i < end; ++i)
    if (data[i] != 0) cells.push_back(i);
  for (int i : cells) {
    if (StopAsked(stop)) return;
    AddWalkNodeForCell(graph, standable, world, i % standable.countX, i / standable.countX);
  }
  for (int i : cells)
    ConnectWalkNeighbours(graph, standable, i % standable.countX, i / standable.countX);
}

void GroundNavC::DownsampleGraph(GroundGraphC& graph) {
  std::vector<unsigned int> ids;
  ids.reserve(graph.GetNodeMap().size());
  for (const auto& entry : graph.GetNodeMap()) ids.push_back(entry.first);
  std::sort(ids.begin(), ids.end());

  // Candidates have exactly two neighbours and never neighbour each other.
  std::vector<unsigned int> candidates;
  std::unordered_set<unsigned int> candidateSet;
  std::vector<unsigned int> adjacent;
  for (unsigned int id : ids) {
    const auto& edges = graph.GetNodeConst(id).outEdges;
    if (edges.size() != 2) continue;
    bool free = true;
    for (const auto& edge : edges) free = free && candidateSet.count(edge.first) == 0;
    if (!free) continue;
    candidates.push_back(id);
    candidateSet.insert(id);
  }

  for (unsigned int id : candidates) {
    adjacent.clear();
    graph.GetAdjacentNodes(id, adjacent);
    if (adjacent.size() != 2) continue;
    std::sort(adjacent.begin(), adjacent.end());
    graph.RemoveNode(id);
    graph.AddEdge(adjacent[0], adjacent[1], GroundEdgeC{});
    graph.AddEdge(adjacent[1], adjacent[0], GroundEdgeC{});
  }
}
