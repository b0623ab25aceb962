#pragma once
// The data of the ground walk graph that navigation builds and searches: a node is a ground
// point, an edge carries its jump arcs (none for a plain walking edge).

#include <vector>

#include "foundation/curve.h"
#include "foundation/graph.h"

struct GroundNodeC {
  float x = 0.0f;
  float y = 0.0f;
};

struct GroundEdgeC {
  std::vector<Curve> arcs;
};

using GroundGraphC = GraphC<GroundNodeC, GroundEdgeC>;
