#pragma once
// The screen-space rectangle inside which a light is drawn, and the test that decides whether a
// shape's bounding circle still reaches it.

#include <cmath>

#include "foundation/vector.h"

struct LightQuadC {
  float centreX = 0.0f;
  float centreY = 0.0f;
  float rotation = 0.0f;  // radians
  float width = 1.0f;
  float height = 1.0f;

  // Half the diagonal.
  float Radius() const { return std::sqrt(width * width + height * height) * 0.5f; }

  // A circle touching the rectangle's edge still overlaps.
  bool OverlapsCircle(const Vector2& centre, float radius) const {
    Vector2 u{1.0f, 0.0f};
    if (rotation != 0.0f) u = {std::cos(rotation), std::sin(rotation)};
    const Vector2 v{-u.y, u.x};
    const Vector2 d{centre.x - centreX, centre.y - centreY};
    return std::fabs(Dot2(d, u)) <= width * 0.5f + radius &&
           std::fabs(Dot2(d, v)) <= height * 0.5f + radius;
  }
};
