// The collision space's queries: each runs one query of the rigid-body library and turns every
// library shape it reports into the component owning the shape's body. The library holds its
// world's lock during each query, so nothing here may change the world.

#include <cmath>

#include "physics/collision_space.h"
#include "physics/rigid/queries.h"
#include "physics/rigid_vectors.h"

namespace {

// An empty reference is reported by the reference's own check and answers as a query that
// found nothing.
RigidCollisionShapeC* Rigid(const RefC<CollisionShapeC>& ref) {
  return static_cast<RigidCollisionShapeC*>(ref.Get());
}

struct ShapeListQueryC {
  const RigidCollisionSpaceC* space;
  CollisionSpaceC::ShapeListC* shapes;

  void Add(const rbShape* shape) const {
    shapes->push_back(shape->body != nullptr ? space->GetShapeFromBody(shape->body)
                                             : RefC<CollisionShapeC>());
  }
};

struct SegmentQueryC {
  ShapeListQueryC list;
  rbVec2 start;
  rbVec2 end;
  std::vector<Vector2>* points;
  std::vector<Vector2>* normals;
};

void OnSegmentHit(rbShape* shape, double t, rbVec2 n, void* data) {
  auto* query = static_cast<SegmentQueryC*>(data);
  query->list.Add(shape);
  query->points->push_back(
      Narrow(rbVecAdd(rbVecScale(query->end, t), rbVecScale(query->start, 1.0 - t))));
  query->normals->push_back(Narrow(n));
}

struct NearPointQueryC {
  ShapeListQueryC list;
  std::vector<Vector2>* points;
  std::vector<float>* distances;
};

void OnNearPoint(rbShape* shape, double distance, rbVec2 point, void* data) {
  auto* query = static_cast<NearPointQueryC*>(data);
  query->list.Add(shape);
  query->points->push_back(Narrow(point));
  query->distances->push_back(static_cast<float>(distance));
}

void OnShapeFound(rbShape* shape, void* data) { static_cast<ShapeListQueryC*>(data)->Add(shape); }

void OnOverlap(rbShape* shape, rbContactSet*, void* data) {
  static_cast<ShapeListQueryC*>(data)->Add(shape);
}

}  // namespace

void RigidCollisionSpaceC::SegmentQuery(const Vector2& start, const Vector2& end, uint32_t layers,
                                        uint32_t group, ShapeListC& shapes,
                                        std::vector<Vector2>& points,
                                        std::vector<Vector2>& normals) {
  if (world_ == nullptr) return;
  SegmentQueryC query{{this, &shapes}, Widen(start), Widen(end), &points, &normals};
  rbSpaceCastSegment(world_, query.start, query.end, layers, group, OnSegmentHit, &query);
}

bool RigidCollisionSpaceC::NearestPointQuery(const Vector2& point, float maxDistance,
                                             uint32_t layers, uint32_t group, ShapeListC& shapes,
                                             std::vector<Vector2>& points,
                                             std::vector<float>& distances) {
  if (world_ != nullptr) {
    NearPointQueryC query{{this, &shapes}, &points, &distances};
    rbSpaceFindNearPoints(world_, Widen(point), maxDistance, layers, group, OnNearPoint, &query);
  }
  return !shapes.empty();
}

bool RigidCollisionSpaceC::SegmentQueryFirst(const Vector2& start, const Vector2& end,
                                             uint32_t layers, uint32_t group,
                                             RefC<CollisionShapeC>& shape, Vector2& point,
                                             Vector2& normal) {
  shape = nullptr;
  if (world_ == nullptr) return false;
  rbSegmentHit hit;
  if (rbSpaceCastSegmentFirst(world_, Widen(start), Widen(end), layers, group, &hit) == nullptr)
    return false;
  point = Narrow(rbVecAdd(rbVecScale(Widen(end), hit.t), rbVecScale(Widen(start), 1.0 - hit.t)));
  normal = Narrow(hit.n);
  if (hit.shape->body != nullptr) shape = GetShapeFromBody(hit.shape->body);
  return true;
}

bool RigidCollisionSpaceC::BoundingBoxQuery(const Vector2& minimum, const Vector2& maximum,
                                            uint32_t layers, uint32_t group, ShapeListC& shapes) {
  if (world_ != nullptr) {
    ShapeListQueryC query{this, &shapes};
    const rbBounds box{minimum.x, minimum.y, maximum.x, maximum.y};
    rbSpaceFindInBounds(world_, box, layers, group, OnShapeFound, &query);
  }
  return !shapes.empty();
}

bool RigidCollisionSpaceC::ShapeQuery(const RefC<CollisionShapeC>& shape, int index,
                                      ShapeListC& shapes) {
  RigidCollisionShapeC* component = Rigid(shape);
  if (component == nullptr || world_ == nullptr) return !shapes.empty();
  const RefC<rbShape> part = component->GetShapeComponent(index);
  if (part.IsNull()) return !shapes.empty();
  ShapeListQueryC query{this, &shapes};
  rbSpaceFindOverlaps(world_, part.GetPtr(), OnOverlap, &query);
  return !shapes.empty();
}

bool RigidCollisionSpaceC::ShapeQueryAllComponents(const RefC<CollisionShapeC>& shape,
                                                   ShapeListC& shapes) {
  RigidCollisionShapeC* component = Rigid(shape);
  if (component == nullptr) return !shapes.empty();
  // Every part is queried into the list, also after one that found nothing; the answer is
  // false once a valid part left the list empty, as callers have always read it.
  bool result = true;
  for (int index = 0; index < component->GetNumComponents(); index++) {
    if (!component->IsComponentIndexValid(index)) continue;
    const bool found = ShapeQuery(shape, index, shapes);
    result = result && found;
  }
  return result;
}

namespace {

struct ContactQueryC {
  const RigidCollisionSpaceC* space;
  CollisionSpaceC::ShapeListC* shapes;
};

void OnArbiter(rbBody* body, rbArbiter* arbiter, void* data) {
  auto* query = static_cast<ContactQueryC*>(data);
  const rbBody* other = arbiter->bodyA == body ? arbiter->bodyB : arbiter->bodyA;
  query->shapes->push_back(query->space->GetShapeFromBody(other));
}

void OnNearPointAny(rbShape*, double, rbVec2, void* data) { *static_cast<bool*>(data) = true; }

}  // namespace

bool RigidCollisionSpaceC::ContactQuery(const RefC<CollisionShapeC>& shape, ShapeListC& shapes) {
  RigidCollisionShapeC* component = Rigid(shape);
  if (component == nullptr || component->Body() == nullptr) return !shapes.empty();
  ContactQueryC query{this, &shapes};
  rbBodyForEachArbiter(component->Body(), OnArbiter, &query);
  return !shapes.empty();
}

bool RigidCollisionSpaceC::ApplyImpulseInCircle(const Vector2& centre, float radius,
                                                const Vector2& impulse, uint32_t group,
                                                uint32_t layers) {
  if (world_ == nullptr || queryCircle_.IsNull()) return false;
  // The library ends the process on a radius or centre that is not a finite number.
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(radius) ||
      !std::isfinite(impulse.x) || !std::isfinite(impulse.y)) {
    ReportError(VP_METHOD("RigidCollisionSpaceC::ApplyImpulseInCircle"),
                " refused a value that is not a finite number in call to "
                "RigidCollisionSpaceC::ApplyImpulseInCircle");
    return false;
  }
  rbShape* circle = queryCircle_.GetPtr();
  const rbVec2 c = Widen(centre);
  // The radius first: a shape without a body is queried with the bounds of its last refresh,
  // which would otherwise still be those of the previous call's radius.
  rbCircleShapeChangeRadius(circle, radius);
  rbShapeRefresh(circle, c, rbV(0.0, 0.0));
  circle->group = group;
  circle->layers = layers;
  struct ImpulseC {
    std::vector<rbBody*> bodies;
  } found;
  // Impulses wait until the query has released the world.
  const bool overlapped = rbSpaceFindOverlaps(
      world_, circle,
      [](rbShape* shape, rbContactSet*, void* data) {
        if (shape->body != nullptr) static_cast<ImpulseC*>(data)->bodies.push_back(shape->body);
      },
      &found);
  const rbVec2 j = Widen(impulse);
  for (rbBody* body : found.bodies) {
    // A body flung out to where its position no longer is a finite number still overlaps an
    // unbounded circle; the library ends the process on the offset from it, so it is passed over.
    const rbVec2 offset = rbVecSub(c, body->p);
    if (std::isfinite(offset.x) && std::isfinite(offset.y)) rbBodyAddImpulse(body, j, offset);
  }
  return overlapped;
}

bool RigidCollisionSpaceC::NearestPointQueryAny(const Vector2& point, float distance) {
  if (world_ == nullptr) return false;
  bool found = false;
  rbSpaceFindNearPoints(world_, Widen(point), distance, 0xFFFFFFFFu, 0, OnNearPointAny, &found);
  return found;
}
