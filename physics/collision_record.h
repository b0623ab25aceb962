#pragma once
// One contact point of the last physics step, as the collision space queues it on a collision
// component. Scripts and the event listeners read these between two steps.

#include <cstdint>

#include "foundation/vector.h"
#include "space/debug_shapes.h"

struct CollisionRecordC {
  Vector2 point;   // world coordinates
  Vector2 normal;  // from the pair's first shape to its second; both sides carry the same one
  float elasticity = 0.0f;
  float friction = 0.0f;
  float depth = 0.0f;
  uint8_t firstContact = 0;
  Vector2 surfaceVelocity;
  Vector2 impulse;  // the pair's summed impulse, the same for each of its contacts
  // Of the other shape; 0 when it has no collision component.
  int32_t materialIndex = 0;
  int32_t hostId1 = 0;
  int32_t hostId2 = 0;
};

// A marker at the contact along its normal, an arrow for the impulse and, when the surfaces
// slide, one for the surface velocity.
void DebugDrawCollisionEvent(DebugShapeQueueC& queue, const CollisionRecordC& record);
