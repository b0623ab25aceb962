#include "map_builder/triangulate.h"

#include <algorithm>
#include <cstddef>

namespace {

double Cross(const Vector2& o, const Vector2& a, const Vector2& b) {
  return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

}  // namespace

// Ear clipping.
void Triangulate(std::vector<Vector2> points, std::vector<TriangleC>& out) {
  double area = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vector2& p = points[i];
    const Vector2& q = points[(i + 1) % points.size()];
    area += double(p.x) * q.y - double(q.x) * p.y;
  }
  if (area < 0) std::reverse(points.begin(), points.end());
  std::size_t guard = points.size() * points.size() + 8;
  while (points.size() > 3 && guard-- > 0) {
    bool clipped = false;
    for (std::size_t i = 0; i < points.size() && !clipped; ++i) {
      const Vector2& a = points[(i + points.size() - 1) % points.size()];
      const Vector2& b = points[i];
      const Vector2& c = points[(i + 1) % points.size()];
      if (Cross(a, b, c) <= 0) continue;
      bool inside = false;
      for (const Vector2& p : points) {
        if (&p == &a || &p == &b || &p == &c) continue;
        if (Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0) inside = true;
      }
      if (inside) continue;
      out.push_back({a, b, c});
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) break;  // not simple: what is left is dropped rather than guessed
  }
  if (points.size() == 3 && Cross(points[0], points[1], points[2]) > 0)
    out.push_back({points[0], points[1], points[2]});
}
