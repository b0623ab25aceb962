#pragma once
// How a shape's local geometry (outline edges, analytic components) is placed in the world:
// a local point p becomes R(rotation) * (m * p.x * scaleX, p.y * scaleY) + position, with
// m = -1 for a mirrored shape.

#include <cmath>
#include <cstdint>

#include "foundation/vector.h"

struct ShapeTransformC {
  float x = 0.0f;
  float y = 0.0f;
  float rotation = 0.0f;  // radians
  uint8_t mirror = 0;     // 1 mirrors the local x axis
  float scaleX = 1.0f;
  float scaleY = 1.0f;
};

// The transform's rotation with its sine and cosine taken once, for loops over many points.
struct ShapePlacementC {
  explicit ShapePlacementC(const ShapeTransformC& t)
      : t(t), sine(std::sin(t.rotation)), cosine(std::cos(t.rotation)) {}

  Vector2 Rotate(const Vector2& v) const {
    return {cosine * v.x - sine * v.y, sine * v.x + cosine * v.y};
  }
  // Mirror, scale and rotation, without the translation.
  Vector2 Orient(const Vector2& p) const {
    return Rotate({(t.mirror ? -p.x : p.x) * t.scaleX, p.y * t.scaleY});
  }
  Vector2 ToWorld(const Vector2& p) const { return Orient(p) + Vector2{t.x, t.y}; }

  const ShapeTransformC& t;
  float sine;
  float cosine;
};
