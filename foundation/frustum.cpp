/*
 * Extracts six normalised planes from the combined view-projection matrix and tests spheres
 * against them. ExtractFrustumPlanes must fill the planes before SphereOutsideFrustum reads them.
 */
#include "foundation/frustum.h"

#include <cmath>

void NormalizePlane(Plane& plane) {
  const float length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
  // A zero-length normal would divide by zero; the zeroed plane gives distance 0 for every point.
  if (length == 0.0f) {
    plane = Plane{};
    return;
  }
  const float f = 1.0f / length;
  plane.a *= f;
  plane.b *= f;
  plane.c *= f;
  plane.d *= f;
}

void ExtractFrustumPlanes(const Matrix4& a, const Matrix4& b, FrustumPlanes& planes) {
  const Matrix4 m = MultiplyMatrix4(a, b);
  auto column = [&m](int c) { return Plane{m.m[0][c], m.m[1][c], m.m[2][c], m.m[3][c]}; };
  auto add = [](const Plane& p, const Plane& q) {
    return Plane{p.a + q.a, p.b + q.b, p.c + q.c, p.d + q.d};
  };
  auto sub = [](const Plane& p, const Plane& q) {
    return Plane{p.a - q.a, p.b - q.b, p.c - q.c, p.d - q.d};
  };
  const Plane c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
  // The planes are sums and differences of column 3 with columns 0, 1 and 2; the near plane is
  // column 2 alone, so it keeps clip z at 0 or above.
  planes = {add(c3, c0), sub(c3, c0), sub(c3, c1), add(c3, c1), c2, sub(c3, c2)};
  for (Plane& plane : planes) NormalizePlane(plane);
}

bool SphereOutsideFrustum(const FrustumPlanes& planes, float x, float y, float z, float radius) {
  for (const Plane& plane : planes) {
    const float dot = plane.a * x + plane.b * y + plane.c * z;
    const float dist = dot + plane.d;
    // |dist| * dist keeps the sign of dist and compares squares without a square root; for
    // example, dist -3 and radius 2 give -9 < -4, which culls.
    if (std::fabs(dist) * dist < -(radius * radius)) return true;
  }
  return false;
}
