#pragma once
// Cutting a simple polygon into triangles, for the bodies and occluders of a map's shapes.

#include <vector>

#include "foundation/vector.h"

struct TriangleC {
  Vector2 a, b, c;
};

// Counter-clockwise triangles of the polygon appended to `out`, whichever way it winds, in work
// near linear in its points (foundation/polygon_triangles.h). A polygon that is not simple loses
// what cannot be cut rather than gaining a guess.
void Triangulate(std::vector<Vector2> points, std::vector<TriangleC>& out);
