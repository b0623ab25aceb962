#include "space/debug_shapes.h"

#include <cmath>

#include "foundation/vector.h"

namespace {

// The angle steps and constants are the float values the shapes have always been built with.
constexpr float kCircleStep = 0.62831855f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kFullTurn = 6.2831855f;
// A spring is drawn every frame and its turns come from a value a script sets (a rest length):
// past these, more turns or segments only cost time and memory, and an unbounded count would
// not fit an int.
constexpr float kMaxSpringWaves = 200.0f;
constexpr float kMaxSpringSegments = 1024.0f;

template <class Shape>
void Queue(DebugShapeQueueC& queue, Shape* shape, float r, float g, float b, float a) {
  shape->r = r;
  shape->g = g;
  shape->b = b;
  shape->a = a;
  queue.emplace_back(static_cast<DebugShapeC*>(shape));
}

}  // namespace

DebugQuadC::DebugQuadC(float x, float y, float rotation, float width, float height, float pivotX,
                       float pivotY, float r, float g, float b, float a)
    : DebugShapeC(kDebugQuad),
      x(x),
      y(y),
      rotation(rotation),
      pivotX(pivotX),
      pivotY(pivotY),
      height(height),
      width(width) {
  this->r = r;
  this->g = g;
  this->b = b;
  this->a = a;
}

void PushDebugFilledCircle(DebugShapeQueueC& queue, float x, float y, float radius, float r,
                           float g, float b, float a) {
  Queue(queue, new DebugCircleC(x, y, radius), r, g, b, a);
}

void PushDebugLine(DebugShapeQueueC& queue, float x0, float y0, float x1, float y1, float r,
                   float g, float b, float a) {
  Queue(queue, new DebugLineC(x0, y0, x1, y1), r, g, b, a);
}

void PushDebugQuad(DebugShapeQueueC& queue, float x, float y, float rotation, float width,
                   float height, float pivotX, float pivotY, float r, float g, float b, float a) {
  Queue(queue, new DebugQuadC(x, y, rotation, width, height, pivotX, pivotY, r, g, b, a), r, g, b,
        a);
}

void PushDebugCircle(DebugShapeQueueC& queue, float x, float y, float radius, float r, float g,
                     float b, float a) {
  float previousX = x + radius;
  float previousY = y;
  for (int i = 1; i <= 10; ++i) {
    const float angle = static_cast<float>(i) * kCircleStep;
    const float px = x + radius * std::cos(angle);
    const float py = y + radius * std::sin(angle);
    PushDebugLine(queue, px, py, previousX, previousY, r, g, b, a);
    previousX = px;
    previousY = py;
  }
}

void PushDebugArrowHead(DebugShapeQueueC& queue, float tipX, float tipY, float angle, float width,
                        float length, float r, float g, float b, float a) {
  const Vector2 tip{tipX, tipY};
  const Vector2 centre = tip - Vector2{std::cos(angle), std::sin(angle)} * length;
  const Vector2 normal{std::cos(angle + kQuarterTurn), std::sin(angle + kQuarterTurn)};
  const Vector2 b1 = centre + normal * (width / 2.0f);
  const Vector2 b2 = centre - normal * (width / 2.0f);
  PushDebugLine(queue, tip.x, tip.y, b1.x, b1.y, r, g, b, a);
  PushDebugLine(queue, tip.x, tip.y, b2.x, b2.y, r, g, b, a);
  PushDebugLine(queue, b1.x, b1.y, b2.x, b2.y, r, g, b, a);
}

void PushDebugArrow(DebugShapeQueueC& queue, float x0, float y0, float x1, float y1,
                    float headWidth, float headLength, float r, float g, float b, float a) {
  PushDebugLine(queue, x0, y0, x1, y1, r, g, b, a);
  Vector2 direction{x0 - x1, y0 - y1};
  Vector2Normalize(direction);
  float angle = std::atan2(direction.y, direction.x);
  if (angle < 0.0f) angle += kFullTurn;
  PushDebugArrowHead(queue, x0, y0, angle, headWidth, headLength, r, g, b, a);
}

void PushDebugSpring(DebugShapeQueueC& queue, float x0, float y0, float x1, float y1, float turns,
                     float width, float r, float g, float b, float a, float segmentsPerTurn) {
  const Vector2 start{x0, y0};
  Vector2 along{x1 - x0, y1 - y0};
  const float length = std::sqrt(Dot2(along, along));
  Vector2Normalize(along);
  const Vector2 normal{-along.y, along.x};
  // Counts are worked out in float and bounded before they become ints; a count that is no
  // number draws nothing.
  const float wholeTurns = std::floor(turns + 1.0f);
  if (!(wholeTurns >= 0.0f)) return;
  const float waveCount = std::fmin(wholeTurns, kMaxSpringWaves);
  const float segments = std::floor(waveCount * segmentsPerTurn + 1.0f);
  if (!(segments >= 1.0f)) return;  // one point or none: no line to draw
  const int waves = static_cast<int>(waveCount);
  const int count = static_cast<int>(std::fmin(segments, kMaxSpringSegments));
  const float step = length / static_cast<float>(count);
  Vector2 previous{};
  for (int i = 0; i <= count; ++i) {
    const float s = step * static_cast<float>(i);
    // A spring of no length would divide by zero; it stays a row of points at its start.
    const float phase = length > 0.0f ? static_cast<float>(waves) * (s * kFullTurn) / length : 0.0f;
    const Vector2 point = start + along * s + normal * (std::sin(phase) * (width / 2.0f));
    if (i > 0) PushDebugLine(queue, point.x, point.y, previous.x, previous.y, r, g, b, a);
    previous = point;
  }
}

void ClearDebugShapes(DebugShapeQueueC& queue) {
  while (!queue.empty()) {
    RefC<DebugShapeC> shape = queue.front();
    queue.pop_front();
    shape.Delete();
  }
}

void DebugDrawBodyMarker(DebugShapeQueueC& queue, const DebugPointRecordC& point, float r, float g,
                         float b) {
  PushDebugFilledCircle(queue, point.x, point.y, 0.25f, r, g, b, 0.5f);
  PushDebugArrow(queue, point.x + point.directionX, point.y + point.directionY, point.x, point.y,
                 0.4f, 0.4f, 0.0f, 0.0f, 1.0f, 0.2f);
}
