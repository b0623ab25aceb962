/*
 * RigidCollisionShapeC::DebugDraw draws each part of a component as lines or a circle in one state
 * colour. It then passes every contact record the component keeps to DebugDrawCollisionEvent,
 * which adds a marker at the point along its normal, an impulse arrow, and a surface-velocity
 * arrow only when that velocity is nonzero.
 */
#include "physics/collision_record.h"
#include "physics/collision_shape.h"

// Debug pictures of components and their contacts, pushed into a space's debug-shape queue.

void DebugDrawCollisionEvent(DebugShapeQueueC& queue, const CollisionRecordC& record) {
  const Vector2 p = record.point;
  DebugDrawBodyMarker(queue, DebugPointRecordC{p.x, p.y, record.normal.x, record.normal.y}, 1.0f,
                      1.0f, 1.0f);
  // The impulse arrow spans the contact point and p + 0.4·J; for J = (10, 0) its far end lies 4
  // units along x.
  const Vector2 impulseTip = p + record.impulse * 0.4f;
  PushDebugArrow(queue, impulseTip.x, impulseTip.y, p.x, p.y, 0.4f, 0.4f, 1.0f, 0.0f, 0.0f, 0.5f);
  const Vector2 sv = record.surfaceVelocity;
  if (sv.x != 0.0f || sv.y != 0.0f) {
    const Vector2 slideTip = p + sv;
    PushDebugArrow(queue, slideTip.x, slideTip.y, p.x, p.y, 0.2f, 0.2f, 1.0f, 1.0f, 0.0f, 0.3f);
  }
}

namespace {

// Maps a body-local point to world space and narrows the library's doubles to float.
Vector2 ToWorld(const rbBody* body, rbVec2 local) {
  const rbVec2 w = rbBodyLocalToWorld(body, local);
  return {static_cast<float>(w.x), static_cast<float>(w.y)};
}

}  // namespace

// Blue asleep, red awake, yellow after a refused scale.
void RigidCollisionShapeC::DebugDraw(DebugShapeQueueC& queue) const {
  float r = 0.0f, g = 0.0f, b = 1.0f;
  if (IsAwake()) r = 1.0f, g = 0.0f, b = 0.0f;
  // Applied last, so a refused scale shows yellow whether the body is awake or asleep.
  if (invalidScale_) r = 1.0f, g = 1.0f, b = 0.0f;
  const float a = 0.5f;
  for (size_t i = 0; i < parts_.size(); i++) {
    const rbShape* part = parts_[i];
    const std::vector<Vector2>& list = vertexLists_[i];
    if (part->klass->kind == rbSegShapeKind) {
      // Segments have no vertex list; drawn as the line they thicken, not as a circle.
      const auto* seg = reinterpret_cast<const rbSegShape*>(part);
      const Vector2 s = ToWorld(body_, seg->a);
      const Vector2 e = ToWorld(body_, seg->b);
      PushDebugLine(queue, s.x, s.y, e.x, e.y, r, g, b, a);
    } else if (list.empty()) {
      PushDebugCircle(queue, static_cast<float>(body_->p.x), static_cast<float>(body_->p.y),
                      static_cast<float>(rbCircleShapeReadRadius(part)), r, g, b, a);
    } else {
      const int count = rbPolyShapeGetNumVerts(part);
      Vector2 previous{};
      for (int v = 0; v <= count; v++) {
        const Vector2 point =
            ToWorld(body_, rbPolyShapeReadVert(part, v % static_cast<int>(list.size())));
        if (v > 0) PushDebugLine(queue, previous.x, previous.y, point.x, point.y, r, g, b, a);
        previous = point;
      }
    }
  }
  for (const CollisionRecordC& record : records_) DebugDrawCollisionEvent(queue, record);
}
