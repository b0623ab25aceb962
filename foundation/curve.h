#pragma once
// A parabola through three points, travelled at constant horizontal speed: the jump arcs of the
// walk graph and the curves scripts create.

#include "foundation/debug_line_sink.h"
#include "foundation/vector.h"

struct Curve {
  double A = 0.0;  // coefficient of x^2
  double B = 0.0;  // coefficient of x
  double C = 0.0;
  double speed = 0.0;  // change of x per time unit
  double startX = 0.0;
  double duration = 0.0;

  Curve() = default;
  // Runs from a at time 0 through b to c at time `duration`. Points with equal x, or with b.x not
  // between a.x and c.x, are reported (checked build) and the curve is built all the same.
  Curve(double duration, const Vector2& a, const Vector2& b, const Vector2& c);

  // x = startX + speed * t, y = A x^2 + B x + C.
  Vector2 PositionAt(double t) const;

  // Straight segments 0.5 time units long; the last one ends exactly at the duration.
  static void DebugDraw(DebugLineSinkC& queue, const Curve& curve, float r, float g, float b,
                        float a);
};
