#pragma once
// A world component whose geometry is a static collision component living in a collision space
// of its owner. Navigation zones and occluders derive from it: their space makes the static
// component in its own zone or occluder collision space and hands it over here, scripts add boxes,
// and navigation queries that space.
//
// Copies share the collision component. Neither destruction nor a copy's end deletes it: the
// owner deletes it through its collision space.

#include <cstdint>

#include "foundation/ref.h"
#include "physics/collision_shape.h"
#include "space/zorvel.h"

class StaticColShapeC : public ZorvelC {
 public:
  // On every layer.
  StaticColShapeC(uint32_t uniqueId, int32_t hostUniqueId, int32_t hostObjectIndex,
                  const RefC<CollisionShapeC>& collisionShape);
  StaticColShapeC(const StaticColShapeC&) = default;
  StaticColShapeC& operator=(const StaticColShapeC&) = default;
  ~StaticColShapeC() override = default;

  // A box centred on the component's position (elasticity and friction 0.5), then reindexed.
  void AddBox(float width, float height);
  RefC<CollisionShapeC> GetCollisionShape() const { return collisionShape_; }
  // The pool's release: takes the collision component out of its world, marks this component
  // dead and lets go of the collision component (still the owner's to delete).
  void Release();

 private:
  RefC<CollisionShapeC> collisionShape_;
};
VP_CLASS_NAME(StaticColShapeC)
