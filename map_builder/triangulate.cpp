/*
 * Maps each index triangle from CutPolygon back to its points and appends it.
 */
#include "map_builder/triangulate.h"

#include "foundation/polygon_triangles.h"

void Triangulate(std::vector<Vector2> points, std::vector<TriangleC>& out) {
  for (const PolygonTriangleC& t : CutPolygon(points).triangles)
    out.push_back({points[t[0]], points[t[1]], points[t[2]]});
}
