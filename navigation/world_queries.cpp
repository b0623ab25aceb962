/*
 * Thin wrappers over the navigation collision world's queries. The near-point search calls the
 * rigid-body library directly, with a callback that gathers raw library shapes into the caller's
 * vector.
 */
#include "navigation/world_queries_internal.h"

#include "physics/rigid/queries.h"

namespace navquery {

namespace {

// Callback state: the body whose shapes are left out, and the output vector.
struct PartListC {
  const rbBody* except;
  std::vector<const void*>* parts;
};

void CollectPart(rbShape* shape, double, rbVec2, void* data) {
  auto* list = static_cast<PartListC*>(data);
  // Shapes without a body are kept as well.
  if (shape->body != list->except || shape->body == nullptr) list->parts->push_back(shape);
}

}  // namespace

bool PartOverlapsAny(RigidCollisionSpaceC& world, const RefC<CollisionShapeC>& component) {
  // Kept between calls: the map process asks this hundreds of thousands of times.
  thread_local CollisionSpaceC::ShapeListC shapes;
  // The reused list is emptied both before and after the query, so no shape references survive
  // between calls.
  shapes.clear();
  const bool found = world.ShapeQuery(component, 0, shapes);
  shapes.clear();
  return found;
}

void PartsNearPoint(RigidCollisionSpaceC& world, const Vector2& point, float maxDistance,
                    uint32_t layers, uint32_t group, const CollisionShapeC& except,
                    std::vector<const void*>& parts) {
  // When the world has no library world yet, nothing is appended.
  if (world.World() == nullptr) return;
  PartListC list{static_cast<const RigidCollisionShapeC&>(except).Body(), &parts};
  rbSpaceFindNearPoints(world.World(), rbV(point.x, point.y), maxDistance, layers, group,
                        CollectPart, &list);
}

bool FirstSegmentHit(RigidCollisionSpaceC& world, const Vector2& from, const Vector2& to,
                     uint32_t layers, uint32_t group, Vector2& point, Vector2& normal) {
  RefC<CollisionShapeC> shape;
  // The hit shape is discarded; only the point and normal go back.
  return world.SegmentQueryFirst(from, to, layers, group, shape, point, normal);
}

}  // namespace navquery
