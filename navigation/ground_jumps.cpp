// Jump edges of the ground build. After downsampling the walk graph falls apart into pieces (one
// per ledge, platform or floor); every node gets a directed jump edge to each node of another
// piece within reach for which a parabolic arc through an apex above the midpoint touches no
// occluder. Pieces are told apart by a component label per node, so membership costs one lookup
// and memory stays linear in the node count.

#include <algorithm>
#include <cmath>
#include <deque>
#include <iostream>
#include <unordered_map>
#include <vector>

#include "foundation/stream_line.h"
#include "foundation/streams.h"
#include "navigation/ground_nav.h"
#include "navigation/world_queries_internal.h"

namespace {

constexpr double kArcDuration = 3.0;
constexpr float kFirstApex = 2.0f;
constexpr float kApexStep = 1.5f;
constexpr float kHighestApex = 4.0f;
constexpr float kMinJumpWidth = 0.6f;
// The ends of an arc may rest on the ground.
constexpr float kArcEndMargin = 0.1f;

// Node id -> label of the piece it belongs to (walk edges always come in both directions, so
// what is reachable from a node is its piece).
std::unordered_map<unsigned int, unsigned int> LabelPieces(const GroundGraphC& graph) {
  std::unordered_map<unsigned int, unsigned int> labels;
  labels.reserve(graph.GetNodeMap().size());
  std::vector<unsigned int> ids;
  for (const auto& entry : graph.GetNodeMap()) ids.push_back(entry.first);
  std::sort(ids.begin(), ids.end());
  std::deque<unsigned int> queue;
  for (unsigned int start : ids) {
    if (labels.count(start) != 0) continue;
    labels[start] = start;
    queue.push_back(start);
    while (!queue.empty()) {
      const unsigned int h = queue.front();
      queue.pop_front();
      for (const auto& edge : graph.GetNodeConst(h).outEdges)
        if (labels.emplace(edge.first, start).second) queue.push_back(edge.first);
    }
  }
  return labels;
}

Vector2 ArcPoint(const Curve& arc, float t) {
  const float x = t * static_cast<float>(arc.speed) + static_cast<float>(arc.startX);
  const float y =
      static_cast<float>(arc.A) * x * x + static_cast<float>(arc.B) * x + static_cast<float>(arc.C);
  return {x, y};
}

bool SegmentBlocked(RigidCollisionSpaceC& world, const Vector2& a, const Vector2& b) {
  Vector2 point;
  Vector2 normal;
  return navquery::FirstSegmentHit(world, a, b, navquery::kAllLayers, 0, point, normal) ||
         navquery::FirstSegmentHit(world, b, a, navquery::kAllLayers, 0, point, normal);
}

}  // namespace

bool GroundNavC::ArcCollides(RigidCollisionSpaceC& world, const Curve& arc) {
  const float duration = static_cast<float>(arc.duration);
  const float stop = std::max(duration - kArcEndMargin, 0.0f);
  for (float t = std::min(duration, kArcEndMargin); t < stop; t += 1.0f) {
    float end = std::min(t + 1.0f, duration);
    if (end >= stop) end = stop;
    if (SegmentBlocked(world, ArcPoint(arc, t), ArcPoint(arc, end))) return true;
  }
  return false;
}

void GroundNavC::BuildJumpEdges(GroundGraphC& graph, RigidCollisionSpaceC& world, float reach,
                                const std::atomic<bool>* stop) {
  WriteStreamLine(std::cout, "DEBUG: building connected set");
  const std::unordered_map<unsigned int, unsigned int> labels = LabelPieces(graph);

  WriteStreamLine(std::cout, "DEBUG: testing proxy");
  // Nodes sorted by x, so each node looks only at the band of nodes within reach in x.
  struct EntryC {
    float x, y;
    unsigned int id;
  };
  std::vector<EntryC> byX;
  byX.reserve(graph.GetNodeMap().size());
  for (const auto& entry : graph.GetNodeMap())
    byX.push_back({entry.second.data.x, entry.second.data.y, entry.first});
  std::sort(byX.begin(), byX.end(), [](const EntryC& a, const EntryC& b) {
    return a.x < b.x || (a.x == b.x && a.id < b.id);
  });
  const float reachSquared = reach * reach;
  std::vector<std::pair<unsigned int, unsigned int>> pairs;
  for (const EntryC& n : byX) {
    if (StopAsked(stop)) return;
    const unsigned int label = labels.at(n.id);
    auto first = std::lower_bound(byX.begin(), byX.end(), n.x - reach,
                                  [](const EntryC& e, float x) { return e.x < x; });
    for (auto m = first; m != byX.end() && m->x <= n.x + reach; ++m) {
      if (m->x == n.x || labels.at(m->id) == label) continue;
      const float dx = n.x - m->x;
      const float dy = n.y - m->y;
      if (dx * dx + dy * dy <= reachSquared) pairs.emplace_back(n.id, m->id);
    }
  }

  WriteStreamLine(std::cout, "DEBUG: computing jump arcs");
  for (const auto& [from, to] : pairs) {
    if (StopAsked(stop)) return;
    const GroundNodeC n = graph.GetNodeConst(from).data;
    const GroundNodeC m = graph.GetNodeConst(to).data;
    if (std::fabs(n.x - m.x) < kMinJumpWidth) continue;
    const Vector2 mid{(n.x + m.x) / 2.0f, (n.y + m.y) / 2.0f};
    // Apex heights 2.0 and 3.5; the loop ends on reaching the highest, which is never tried.
    for (float h = kFirstApex; h < kHighestApex; h = std::min(h + kApexStep, kHighestApex)) {
      const Curve arc(kArcDuration, {n.x, n.y}, {mid.x, mid.y + h}, {m.x, m.y});
      if (!ArcCollides(world, arc)) {
        graph.AddEdge(from, to, GroundEdgeC{{arc}});
        break;
      }
    }
  }
}
