#pragma once
// The few questions the navigation maps ask of a navigation collision world, in one place. Most
// go through the collision space's own queries; the region test goes to the rigid-body library
// directly, because it must know which part was found, not only which component:
//
// The region test asks which library shape (one convex part) contains a point rather than which
// collision component: a convex part that contains the four corners of a rectangle contains the
// whole rectangle, while a component of several parts may leave a gap between them.

#include <cstdint>
#include <vector>

#include "foundation/vector.h"
#include "physics/collision_space.h"

namespace navquery {

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// True when any shape of the world overlaps the component's first part (its own layers and
// group filter the candidates).
bool PartOverlapsAny(RigidCollisionSpaceC& world, const RefC<CollisionShapeC>& component);

// Appends the parts whose signed distance to the point is below maxDistance (negative inside),
// leaving out the parts of `except` (the asking probe, which lies over the point itself).
void PartsNearPoint(RigidCollisionSpaceC& world, const Vector2& point, float maxDistance,
                    uint32_t layers, uint32_t group, const CollisionShapeC& except,
                    std::vector<const void*>& parts);

// The first solid shape along the segment: its hit point and surface normal.
bool FirstSegmentHit(RigidCollisionSpaceC& world, const Vector2& from, const Vector2& to,
                     uint32_t layers, uint32_t group, Vector2& point, Vector2& normal);

}  // namespace navquery
