#pragma once
// The component that makes an object an obstacle for particles: a static body in the particle
// space's collision space and an occlusion sprite in the particle space's occluder sprite space
// that follows it. Both are made and freed by the particle space (particle_space.h); the object
// keeps the handle and syncs it.
//
// Main thread only, during the script phase; the particle update only queries the collision
// space the body lives in.

#include <cstdint>

#include "foundation/handle.h"
#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "physics/collision_shape.h"
#include "scene/sprite.h"
#include "space/zorvel.h"

class ParticleOccluderC : public ZorvelC {
 public:
  ParticleOccluderC() = default;
  ParticleOccluderC(int32_t hostUniqueId, int32_t hostObjectIndex, uint32_t uniqueId)
      : ZorvelC(hostUniqueId, hostObjectIndex, uniqueId) {}

  // Each change goes to the body and to the sprite; the body's bounds are refreshed after.
  void SetPosition(float x, float y);
  void SetRotation(float angle);
  // Scales only the body's first part.
  void SetScale(float x, float y);
  // Each call adds a part; earlier parts stay.
  void AddBox(float width, float height);
  void AddTriangle(const Vector2& a, const Vector2& b, const Vector2& c);
  void EnableCollision();
  void DisableCollision();

  // Fills both once: a second call, or one with exactly one of the two empty, is reported and
  // changes nothing. Adds the body to its collision space.
  void SetColAndFluidOcc(const RefC<CollisionShapeC>& body, const HandleC<SpriteC>& sprite);
  RefC<CollisionShapeC> GetCollisionShape() const { return body_; }
  const HandleC<SpriteC>& GetSprite() const { return sprite_; }

  // The cache's release: takes the body out of its space and drops both.
  void Release();
  // Forgets the body without touching it, for when its collision space has already freed it.
  void ForgetBody() { body_ = RefC<CollisionShapeC>(); }

 private:
  RefC<CollisionShapeC> body_;
  HandleC<SpriteC> sprite_;
};
VP_CLASS_NAME(ParticleOccluderC)
