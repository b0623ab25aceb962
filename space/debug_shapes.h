#pragma once
// Debug primitives that any space queues for drawing over the frame: filled circles, lines and
// rotated quads. Composite shapes (circle outlines, arrows, springs, markers) are broken into
// those three when they are pushed, so the drawing side knows only three kinds.
//
// A queue owns its shapes: they are created by the push functions, referenced only by the queue
// and deleted by ClearDebugShapes (or by whatever drains the queue). This is plain data; the
// scene draws it.

#include <cstdint>
#include <deque>

#include "foundation/debug_line_sink.h"
#include "foundation/ref.h"
#include "foundation/type_name.h"

enum DebugShapeKindE : int32_t { kDebugCircle = 0, kDebugLine = 1, kDebugQuad = 2 };

class DebugShapeC {
 public:
  explicit DebugShapeC(int32_t kind) : kind(kind) {}
  virtual ~DebugShapeC() = default;

  // Names the concrete class; set once by the constructor.
  int32_t kind;
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};
VP_CLASS_NAME(DebugShapeC)

class DebugCircleC : public DebugShapeC {
 public:
  DebugCircleC(float x, float y, float radius)
      : DebugShapeC(kDebugCircle), x(x), y(y), radius(radius) {}
  float x, y, radius;
};
VP_CLASS_NAME(DebugCircleC)

class DebugLineC : public DebugShapeC {
 public:
  DebugLineC(float x0, float y0, float x1, float y1)
      : DebugShapeC(kDebugLine), x0(x0), y0(y0), x1(x1), y1(y1) {}
  float x0, y0, x1, y1;
};
VP_CLASS_NAME(DebugLineC)

class DebugQuadC : public DebugShapeC {
 public:
  DebugQuadC(float x, float y, float rotation, float width, float height, float pivotX,
             float pivotY, float r, float g, float b, float a);
  float x, y, rotation, pivotX, pivotY, height, width;
};
VP_CLASS_NAME(DebugQuadC)

using DebugShapeQueueC = std::deque<RefC<DebugShapeC>>;

void PushDebugFilledCircle(DebugShapeQueueC& queue, float x, float y, float radius, float r,
                           float g, float b, float a);
void PushDebugLine(DebugShapeQueueC& queue, float x0, float y0, float x1, float y1, float r,
                   float g, float b, float a);
void PushDebugQuad(DebugShapeQueueC& queue, float x, float y, float rotation, float width,
                   float height, float pivotX, float pivotY, float r, float g, float b, float a);
// Ten lines around the circle.
void PushDebugCircle(DebugShapeQueueC& queue, float x, float y, float radius, float r, float g,
                     float b, float a);
// A triangle of three lines whose tip points along `angle` (radians).
void PushDebugArrowHead(DebugShapeQueueC& queue, float tipX, float tipY, float angle, float width,
                        float length, float r, float g, float b, float a);
// A line from (x0, y0) to (x1, y1) with the head's tip at (x0, y0), pointing away from (x1, y1).
void PushDebugArrow(DebugShapeQueueC& queue, float x0, float y0, float x1, float y1,
                    float headWidth, float headLength, float r, float g, float b, float a);
// A zig-zag of lines from (x0, y0) to (x1, y1): floor(turns + 1) waves (at most 200) of
// segmentsPerTurn lines each (at most 1024 lines in all); nothing for negative or NaN turns.
void PushDebugSpring(DebugShapeQueueC& queue, float x0, float y0, float x1, float y1, float turns,
                     float width, float r, float g, float b, float a, float segmentsPerTurn);
// Empties the queue and deletes every shape in it.
void ClearDebugShapes(DebugShapeQueueC& queue);

// A point with a direction, as the collision layer marks bodies and contacts.
struct DebugPointRecordC {
  float x = 0.0f, y = 0.0f;
  float directionX = 0.0f, directionY = 0.0f;
};

// A filled circle at the point and an arrow whose tip lies one direction length away from it.
void DebugDrawBodyMarker(DebugShapeQueueC& queue, const DebugPointRecordC& point, float r, float g,
                         float b);

// Lets foundation code (curves, graphs) draw lines into a queue without knowing it.
class DebugShapeLineSinkC : public DebugLineSinkC {
 public:
  explicit DebugShapeLineSinkC(DebugShapeQueueC& queue) : queue(queue) {}
  void PushDebugLine(float x1, float y1, float x2, float y2, float r, float g, float b,
                     float a) override {
    ::PushDebugLine(queue, x1, y1, x2, y2, r, g, b, a);
  }

  DebugShapeQueueC& queue;
};
