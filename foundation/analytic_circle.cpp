/*
 * Computes how much of a circle lies beyond a line. The centre is the position plus the offset
 * turned by the rotation, and its side value chooses the case. A circle the line does not cut
 * counts fully or not at all. When the line cuts it, the chord's segment area is taken, or the
 * full area minus that segment, depending on the centre's side.
 */
#include "foundation/analytic_circle.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "foundation/intersect.h"
#include "foundation/streams.h"

namespace {

constexpr float kPi = 3.1415927f;

// Positive on the near side of the line, negative beyond it.
float SideValue(const Vector2& p, const Vector2& a, const Vector2& b, int side) {
  const float s = static_cast<float>(side);
  // n is perpendicular to b - a and flipped by side. For a = (0,0), b = (1,0) and side 1, n is
  // (0,1), so the point (0,-2) gives -2 and lies beyond the line.
  const Vector2 n{s * -(b.y - a.y), s * (b.x - a.x)};
  return Dot2(p - a, n);
}

}  // namespace

AnalyticCircleC::AnalyticCircleC(float radius) : area(kPi * radius * radius), radius(radius) {}

float AnalyticCircleC::GetPointPortionOverLine(const ShapeTransformC& transform, const Vector2& a,
                                               const Vector2& b, int side) const {
  // A position exactly on the line gives 0.
  return SideValue({transform.x, transform.y}, a, b, side) < 0.0f ? 1.0f : 0.0f;
}

float AnalyticCircleC::GetPortionOverLine(const ShapeTransformC& transform, const Vector2& a,
                                          const Vector2& b, int side) const {
  const Vector2 scale{transform.scaleX, transform.scaleY};
  return GetCirclePortionOverLine(&scale, GetOffset(), b, {transform.x, transform.y}, radius, area,
                                  &transform.rotation, a, side);
}

float GetCirclePortionOverLine(const Vector2* /*scale*/, const Vector2& offset, const Vector2& b,
                               const Vector2& position, float r, float fullArea,
                               const float* rotation, const Vector2& a, int side) {
  const float angle = rotation != nullptr ? *rotation : 0.0f;
  const float sine = std::sin(angle);
  const float cosine = std::cos(angle);
  const Vector2 centre =
      position + Vector2{cosine * offset.x - sine * offset.y, sine * offset.x + cosine * offset.y};
  const float w = SideValue(centre, a, b, side);

  Vector2 p1, p2;
  // With no crossing, or with a zero radius, the answer depends only on the centre's side.
  if (r == 0.0f || !CircleLineIntersections(centre, a, b - a, r, &p1, &p2))
    return w < 0.0f ? fullArea : 0.0f;

  Vector2 u1 = p1 - centre;
  Vector2 u2 = p2 - centre;
  Vector2Normalize(u1);
  Vector2Normalize(u2);
  // Rounding can push the cosine of two unit vectors just past 1, where arccos has no value.
  const float cosine12 = std::clamp(Dot2(u1, u2), -1.0f, 1.0f);
  const float theta = static_cast<float>(std::acos(static_cast<double>(cosine12)));
  // This is the segment area r²(θ - sin θ)/2. With θ = π it is πr²/2, half the circle.
  const float segment = 0.5f * r * r * (theta - std::sin(theta));

  // w == 0 keeps half the area. w > 0 means the centre is on the near side, so only the segment
  // lies beyond the line.
  float result = fullArea * 0.5f;
  if (w > 0.0f) result = segment;
  if (w < 0.0f) result = fullArea - segment;
  if (result < 0.0f) {
    StreamLockC lock(StreamMutex());
    std::cout << "wut" << std::endl;
  }
  return result;
}
