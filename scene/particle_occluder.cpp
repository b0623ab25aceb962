/*
 * Keeps an occluder's static collision body and its sprite in step. Each transform setter writes
 * to the body, then to the sprite, then reindexes the body. Parts are added while the body is out
 * of its space and then rejoin it, all with elasticity and friction of 0.5. SetColAndFluidOcc
 * fills both references once, and Release takes the body out of its space and drops both.
 */
#include "scene/particle_occluder.h"

#include <cmath>

#include "foundation/streams.h"

namespace {

constexpr float kElasticity = 0.5f;
constexpr float kFriction = 0.5f;

}  // namespace

void ParticleOccluderC::SetPosition(float x, float y) {
  if (!body_.IsNull()) body_->SetPosition({x, y});
  if (sprite_.IsValid()) {
    // The sprite moves its own hash entry and marks it changed.
    sprite_->SetPosition(x, y);
  }
  // Reindexing comes after the move, so the body's bounds are rebuilt at the new position.
  if (!body_.IsNull()) body_->Reindex();
}

void ParticleOccluderC::SetRotation(float angle) {
  if (!body_.IsNull()) body_->SetRotation(angle);
  if (sprite_.IsValid()) sprite_->SetRotation(angle);
  if (!body_.IsNull()) body_->Reindex();
}

void ParticleOccluderC::SetScale(float x, float y) {
  if (!body_.IsNull()) body_->SetComponentScale(0, x, y);
  // The sprite refreshes its hash radius from its bounding value.
  if (sprite_.IsValid()) sprite_->SetScale(x, y);
  if (!body_.IsNull()) body_->Reindex();
}

void ParticleOccluderC::AddBox(float width, float height) {
  if (body_.IsNull()) {
    body_->RemoveFromSpace();  // reports the empty reference
    return;
  }
  // The body leaves its space before the part is added and rejoins with the new part included.
  body_->RemoveFromSpace();
  body_->AddBoxShape(width, height, kElasticity, kFriction);
  body_->EnableCollisionDetectionAndResponse();
}

void ParticleOccluderC::AddTriangle(const Vector2& a, const Vector2& b, const Vector2& c) {
  if (body_.IsNull()) {
    body_->RemoveFromSpace();  // reports the empty reference
    return;
  }
  body_->RemoveFromSpace();
  body_->AddTriangleShape(a, b, c, kElasticity, kFriction);
  body_->EnableCollisionDetectionAndResponse();
}

// Unlike AddBox, an empty body here is passed over silently.
void ParticleOccluderC::EnableCollision() {
  if (CollisionShapeC* body = body_.Get()) body->EnableCollisionDetectionAndResponse();
}

void ParticleOccluderC::DisableCollision() {
  if (CollisionShapeC* body = body_.Get()) body->RemoveFromSpace();
}

void ParticleOccluderC::SetColAndFluidOcc(const RefC<CollisionShapeC>& body,
                                          const HandleC<SpriteC>& sprite) {
  if (!body_.IsNull()) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "HACK ERROR: cannot yet reset SetColAndFluidOcc after they have been set once"
                 << LineEnd;
    return;
  }
  // True when exactly one of the two is empty. Two empty references pass, leaving both fields
  // empty, and no body is added.
  if (body.IsNull() != !sprite.IsValid()) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: both colOcc and fluidOcc must be NULL or valid, cannot be mixed"
                 << LineEnd;
    return;
  }
  body_ = body;
  sprite_ = sprite;
  // A static body's parts join the space without the body.
  if (!body_.IsNull()) body_->EnableCollisionDetectionAndResponse();
}

void ParticleOccluderC::Release() {
  // The base is released first; ForgetBody beforehand leaves nothing here to remove.
  ZorvelC::Release();
  if (!body_.IsNull()) body_->RemoveFromSpace();
  body_ = RefC<CollisionShapeC>();
  sprite_.Invalidate();
}
