#include "foundation/curve.h"

#include <algorithm>
#include <cmath>

#include "foundation/config.h"
#include "foundation/streams.h"

namespace {

void ReportPoints(const char* text, const Vector2& a, const Vector2& b, const Vector2& c) {
  StreamLockC lock(StreamMutex());
  gErrorStream << text << a << " \nb = " << b << " \nc = " << c << std::endl;
}

}  // namespace

Curve::Curve(double duration_, const Vector2& a, const Vector2& b, const Vector2& c) {
  if (kChecked) {
    if (a.x == b.x || b.x == c.x || a.x == c.x) {
      ReportPoints("ERROR: points given are not distinct: \na = ", a, b, c);
    } else if (!((a.x < b.x && b.x < c.x) || (c.x < b.x && b.x < a.x))) {
      ReportPoints("ERROR: points given out of order: \na = ", a, b, c);
    }
  }
  const double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
  const double k = (by - ay) / (bx * bx - ax * ax);
  const double m = (ax - bx) / (bx * bx - ax * ax);
  B = (ax * ax * k + cy - ay - k * cx * cx) / (cx + cx * cx * m - ax - ax * ax * m);
  A = k + m * B;
  C = ay - ax * ax * A - ax * B;
  // The form above divides by bx^2 - ax^2, which is 0 when a and b lie either side of x = 0 at
  // the same distance (a jump from -1.5 over its midpoint 1.5): then the divided differences,
  // which only need distinct x, give the parabola.
  if (!std::isfinite(A) || !std::isfinite(B) || !std::isfinite(C)) {
    const double ab = (by - ay) / (bx - ax);
    A = ((cy - by) / (cx - bx) - ab) / (cx - ax);
    B = ab - A * (ax + bx);
    C = ay - ax * ax * A - ax * B;
  }
  speed = (cx - ax) / duration_;
  startX = ax;
  duration = duration_;
}

Vector2 Curve::PositionAt(double t) const {
  const double x = startX + speed * t;
  return {static_cast<float>(x), static_cast<float>(A * x * x + B * x + C)};
}

void Curve::DebugDraw(DebugLineSinkC& queue, const Curve& curve, float r, float g, float b,
                      float a) {
  // Counting segments instead of adding 0.5 keeps every t exact; an infinite duration has no
  // last segment to reach.
  if (!std::isfinite(curve.duration)) return;
  for (long long i = 0;; ++i) {
    const double t = 0.5 * static_cast<double>(i);
    if (!(t < curve.duration)) break;
    const Vector2 from = curve.PositionAt(t);
    const Vector2 to = curve.PositionAt(std::min(t + 0.5, curve.duration));
    queue.PushDebugLine(from.x, from.y, to.x, to.y, r, g, b, a);
  }
}
