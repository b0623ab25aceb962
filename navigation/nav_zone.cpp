/*
 * Applies script edits of a navigation zone or occluder to the component's static body, each
 * followed by Reindex so the world sees the change. Every method does nothing when BodyOf finds no
 * body.
 */
#include "navigation/nav_zone.h"

namespace {

constexpr float kElasticity = 0.5f;
constexpr float kFriction = 0.5f;

// The component's body; null after the reference's own report when it has none.
CollisionShapeC* BodyOf(const StaticColShapeC& component) {
  return component.GetCollisionShape().operator->();
}

}  // namespace

void NavStaticShapeC::SetPosition(const Vector2& point) {
  if (CollisionShapeC* body = BodyOf(*this)) {
    body->SetPosition(point);
    body->Reindex();
  }
}

void NavStaticShapeC::SetRotation(float angle) {
  if (CollisionShapeC* body = BodyOf(*this)) {
    body->SetRotation(angle);
    body->Reindex();
  }
}

void NavStaticShapeC::SetScale(float xScale, float yScale) {
  if (CollisionShapeC* body = BodyOf(*this)) {
    // The scale is recorded only when the body accepts it, so the stored values match what the
    // body has; Reindex runs either way.
    if (body->SetComponentScale(0, xScale, yScale)) {
      scaleX = xScale;
      scaleY = yScale;
      scaled = true;
    }
    body->Reindex();
  }
}

void NavStaticShapeC::Enable() {
  if (CollisionShapeC* body = BodyOf(*this)) body->EnableCollisionDetectionAndResponse();
}

void NavStaticShapeC::Disable() {
  // Disabling takes the body out of its world, which is how CopyOccluderWorld recognizes the
  // occluder and skips it.
  if (CollisionShapeC* body = BodyOf(*this)) body->RemoveFromSpace();
}

void NavOccC::AddBox(float width, float height) {
  if (CollisionShapeC* body = BodyOf(*this)) {
    const int before = body->GetNumComponents();
    body->AddBoxShape(width, height, kElasticity, kFriction);
    // A part is recorded only if the body's component count grew, which keeps parts in step with
    // the body's components for CopyOccluderWorld to replay.
    if (body->GetNumComponents() > before) parts.push_back({false, {width, height}, {}, {}});
    body->Reindex();
  }
}

void NavOccC::AddTriangle(const Vector2& a, const Vector2& b, const Vector2& c) {
  if (CollisionShapeC* body = BodyOf(*this)) {
    const int before = body->GetNumComponents();
    body->AddTriangleShape(a, b, c, kElasticity, kFriction);
    if (body->GetNumComponents() > before) parts.push_back({true, a, b, c});
    body->Reindex();
  }
}
