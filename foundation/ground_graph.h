#pragma once
// The data of the ground walk graph that navigation builds and searches: a node is a ground
// point, an edge carries its jump arcs (none for a plain walking edge), and GroundEdgeCostFO
// prices an edge for the shortest-path search.

#include <cmath>
#include <vector>

#include "foundation/curve.h"
#include "foundation/graph.h"
#include "foundation/ref.h"
#include "foundation/type_name.h"

struct GroundNodeC {
  float x = 0.0f;
  float y = 0.0f;
};

struct GroundEdgeC {
  std::vector<Curve> arcs;
};

VP_CLASS_NAME(GroundNodeC)
VP_CLASS_NAME(GroundEdgeC)

using GroundGraphC = GraphC<GroundNodeC, GroundEdgeC>;

// 3 for a walking edge; 3 plus the straight distance between the two ground points for a jump,
// so jumps are taken only when they save real walking. A missing edge is reported by the graph
// and counts as walking.
struct GroundEdgeCostFO {
  RefC<GroundGraphC> graph;

  float operator()(unsigned int from, unsigned int to) const {
    GroundGraphC* walk = graph.operator->();
    if (walk == nullptr || walk->GetEdgeData(from, to).arcs.empty()) return 3.0f;
    const GroundNodeC& a = walk->GetNode(from).data;
    const GroundNodeC& b = walk->GetNode(to).data;
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return 3.0f + std::sqrt(dx * dx + dy * dy);
  }
};
