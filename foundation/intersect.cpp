#include "foundation/intersect.h"

#include <cmath>

bool IntersectRayPlane(const Vector3& n, const Vector3& p0, const Vector3& o, const Vector3& d,
                       Vector3* hit) {
  const Vector3 w = o - p0;
  const float num = Dot3(n, w);
  const float den = Dot3(d, n);
  // A ray parallel to the plane meets it nowhere, unless it runs inside it: then its origin is
  // the hit, where 0/0 would hand the caller a NaN point.
  if (den == 0.0f && num != 0.0f) return false;
  const float t = den == 0.0f ? 0.0f : -(num / den);
  if (t < 0.0f) return false;
  if (hit != nullptr) *hit = d * t + o;
  return true;
}

bool RayHitsCircle(const Vector2& origin, const Vector2& centre, const Vector2& direction,
                   float radius) {
  const Vector2 toCentre = centre - origin;
  const float along = Dot2(direction, toCentre);
  const float c = Dot2(toCentre, toCentre) - radius * radius;
  return along * along - c > 0.0f;
}

bool CircleLineIntersections(const Vector2& centre, const Vector2& p, const Vector2& d,
                             float radius, Vector2* near, Vector2* far) {
  const Vector2 w = p - centre;
  const float a = Dot2(d, d);
  const float b = Dot2(d, w);
  const float c = Dot2(w, w) - radius * radius;
  const float disc = b * b - c * a;
  // A zero direction is a point, not a line: dividing by a would only yield infinities.
  if (disc < 0.0f || a == 0.0f) return false;
  const float s = std::sqrt(disc);
  const float t1 = (-b - s) / a;
  const float t2 = (s - b) / a;
  if (near != nullptr) *near = p + d * t1;
  if (far != nullptr) *far = p + d * t2;
  return true;
}
