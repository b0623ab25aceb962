#pragma once
// Single-precision vector values and the small vector functions of the geometry toolkit.
//
// Every intermediate (a length, a dot product) is a float before it is used further, so results
// match what the renderer and the steering code compute elsewhere with the same values.

#include <utility>

#include "foundation/type_name.h"

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;
};

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// A point in homogeneous form: w defaults to 1 so a default point sits at the origin.
struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
};
VP_STRUCT_NAME(Vector4)

inline Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2 operator*(const Vector2& v, float s) { return {v.x * s, v.y * s}; }
inline bool operator==(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

inline Vector3 operator+(const Vector3& a, const Vector3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector3 operator-(const Vector3& a, const Vector3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector3 operator*(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
inline bool operator==(const Vector3& a, const Vector3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline bool operator==(const Vector4& a, const Vector4& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

float Dot2(const Vector2& a, const Vector2& b);
float Dot3(const Vector3& a, const Vector3& b);
Vector3 Cross3(const Vector3& a, const Vector3& b);

// Scales v to length 1; a zero-length v stays as it is.
void Vector2Normalize(Vector2& v);
void Vector3Normalize(Vector3& v);

// Shortens v to `max` when it is strictly longer; a vector of exactly that length stays.
void Vector2ClampLength(Vector2& v, float max);

// v projected onto a; the zero vector when a has no length.
Vector2 Vector2ProjectOnto(const Vector2& a, const Vector2& v);

// The components of r and s along the unit direction from `from` to `to`.
std::pair<float, float> ProjectPairOntoDirection(const Vector2& from, const Vector2& to,
                                                 const Vector2& r, const Vector2& s);
