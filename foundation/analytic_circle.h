#pragma once
// Analytic components: shape geometry described by a formula instead of edges. A projection
// shape asks each of its components how much of it lies beyond a line, the side of a line
// A-B being picked by s: a point p lies beyond when (p - A) . s * (-(B.y - A.y), B.x - A.x) < 0.

#include "foundation/shape_transform.h"
#include "foundation/vector.h"

class AnalyticComponentC {
 public:
  virtual ~AnalyticComponentC() = default;
  // The component's centre in the shape's frame.
  virtual Vector2 GetOffset() const = 0;
  // 1 when the shape's position lies strictly beyond the line, else 0; extent is ignored.
  virtual float GetPointPortionOverLine(const ShapeTransformC& transform, const Vector2& a,
                                        const Vector2& b, int side) const = 0;
  // The area of the component beyond the line.
  virtual float GetPortionOverLine(const ShapeTransformC& transform, const Vector2& a,
                                   const Vector2& b, int side) const = 0;
};

class AnalyticCircleC : public AnalyticComponentC {
 public:
  explicit AnalyticCircleC(float radius);

  Vector2 GetOffset() const override { return {}; }
  float GetPointPortionOverLine(const ShapeTransformC& transform, const Vector2& a,
                                const Vector2& b, int side) const override;
  float GetPortionOverLine(const ShapeTransformC& transform, const Vector2& a, const Vector2& b,
                           int side) const override;

  float area;
  float radius;
};

// The area of the circle (centre = position + offset turned by *rotation, radius r, area
// fullArea) that lies beyond the line A-B on side s. Neither the offset nor the radius is
// scaled; `scale` is accepted for the callers' sake. Prints "wut" when the result is negative
// (only possible when fullArea is too small for r).
float GetCirclePortionOverLine(const Vector2* scale, const Vector2& offset, const Vector2& b,
                               const Vector2& position, float r, float fullArea,
                               const float* rotation, const Vector2& a, int side);
