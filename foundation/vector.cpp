/*
 * Implements the float vector helpers: dot and cross products, in-place normalizing, length
 * clamping and projections. The helpers that divide by a length skip a zero length instead,
 * leaving the vector as it is or answering zero.
 */
#include "foundation/vector.h"

#include <cmath>

float Dot2(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }

float Dot3(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 Cross3(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void Vector2Normalize(Vector2& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length == 0.0f) return;
  const float f = 1.0f / length;
  v.x *= f;
  v.y *= f;
}

void Vector3Normalize(Vector3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0.0f) return;
  const float f = 1.0f / length;
  v.x *= f;
  v.y *= f;
  v.z *= f;
}

void Vector2ClampLength(Vector2& v, float max) {
  const float lengthSq = v.x * v.x + v.y * v.y;
  // The negated test also returns untouched on a NaN length, and comparing squares needs no square
  // root; e.g. (3,4) with max 4: 25 > 16, so it becomes (2.4,3.2).
  if (!(lengthSq > max * max)) return;
  Vector2Normalize(v);
  v = v * max;
}

Vector2 Vector2ProjectOnto(const Vector2& a, const Vector2& v) {
  const float lengthSq = Dot2(a, a);
  if (lengthSq == 0.0f) return {};
  const float scale = Dot2(a, v) / lengthSq;
  return a * scale;
}

std::pair<float, float> ProjectPairOntoDirection(const Vector2& from, const Vector2& to,
                                                 const Vector2& r, const Vector2& s) {
  // When from equals to, u stays the zero vector and both components come out 0.
  Vector2 u = to - from;
  Vector2Normalize(u);
  return {Dot2(r, u), Dot2(s, u)};
}
