/*
 * Runs a pool of straight-line projectiles that belongs to one collision component and is updated
 * after each world step. SpawnProjectile files a projectile in a reused or new slot and gives it a
 * unique id, and the pair of index and id is what release and lookup check. Each Update first
 * releases projectiles that have reached their target, then advances the rest by one segment and
 * queries the collision space for either the first hit or every entry and exit. Hits are appended
 * projectile by projectile, so PartitionIntersectionList can cut them into contiguous runs, one
 * per projectile.
 */
#include "physics/projectile.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "foundation/config.h"
#include "foundation/reverse_orientation.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "physics/collision_space.h"

namespace {

float Distance(const Vector2& a, const Vector2& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Point and normal come from the query; the rest from the projectile and the component hit.
ProjectileHitC MakeHit(const ProjectileC& projectile, const RefC<CollisionShapeC>& shape,
                       const Vector2& point, const Vector2& normal) {
  ProjectileHitC hit;
  hit.point = point;
  hit.normal = normal;
  hit.entry = 1;
  if (!shape.IsNull()) shape.Get()->GetHostIds(hit.hostId1, hit.hostId2);
  hit.projectileUniqueId = projectile.uniqueId;
  hit.projectileIndex = projectile.index;
  return hit;
}

bool Nearer(const ProjectileHitC& a, const ProjectileHitC& b) { return a.distance < b.distance; }

constexpr size_t kRunSanityLimit = 100000;

}  // namespace

// ---- One projectile ----------------------------------------------------------------------------

void ProjectileC::Advance(double dt) {
  // The segment covers only what was flown this step: with speed 10 and dt 0.1, tail and head lie
  // 0 and 1 from the origin, then 1 and 2.
  distanceTraveled = distanceTraveled + speed * static_cast<float>(dt);
  const float back = previousDistance;
  tail = {origin.x + direction.x * back, origin.y + direction.y * back};
  head = {origin.x + direction.x * distanceTraveled, origin.y + direction.y * distanceTraveled};
  previousDistance = distanceTraveled;
}

bool ProjectileC::QueryFirstHit(CollisionSpaceC& space, ProjectileHitC& hit) const {
  RefC<CollisionShapeC> shape;
  Vector2 point;
  Vector2 normal;
  if (!space.SegmentQueryFirst(tail, head, layers, static_cast<uint32_t>(group), shape, point,
                               normal))
    return false;
  // Only the first shape on the segment from tail to head counts; the hit gets no distance here.
  hit = MakeHit(*this, shape, point, normal);
  return true;
}

void ProjectileC::GatherIntersections(CollisionSpaceC& space, std::vector<ProjectileHitC>& hits,
                                      ProjectileScratchC& scratch) const {
  // The segment length is passed to ReverseOrientationFO for every exit found by the backward
  // sweep, whose distances are measured from the head.
  const float length = Distance(tail, head);
  // Each direction of the sweep finds the near surface of every shape it crosses: forwards the
  // entries, backwards the exits.
  auto sweep = [&](const Vector2& from, const Vector2& to, std::vector<ProjectileHitC>& out) {
    scratch.shapes.clear();
    scratch.points.clear();
    scratch.normals.clear();
    out.clear();
    space.SegmentQuery(from, to, layers, static_cast<uint32_t>(group), scratch.shapes,
                       scratch.points, scratch.normals);
    for (size_t i = 0; i < scratch.shapes.size(); i++) {
      ProjectileHitC hit = MakeHit(*this, scratch.shapes[i], scratch.points[i], scratch.normals[i]);
      hit.distance = Distance(from, hit.point);
      out.push_back(hit);
    }
  };
  sweep(tail, head, scratch.entries);
  sweep(head, tail, scratch.exits);
  // Both lists have to be sorted by distance before std::merge can combine them; stable_sort keeps
  // the query order among hits at the same distance.
  std::for_each(scratch.exits.begin(), scratch.exits.end(), ReverseOrientationFO(length));
  std::stable_sort(scratch.entries.begin(), scratch.entries.end(), Nearer);
  std::stable_sort(scratch.exits.begin(), scratch.exits.end(), Nearer);
  // At equal distance std::merge takes from the first range: the entry comes first.
  std::merge(scratch.entries.begin(), scratch.entries.end(), scratch.exits.begin(),
             scratch.exits.end(), std::back_inserter(hits), Nearer);
}

// ---- The pool ----------------------------------------------------------------------------------

ProjectileIdC ProjectileSpaceC::SpawnProjectile(const Vector2& origin, const Vector2& target,
                                                float speed, int32_t group, uint32_t layers,
                                                bool gatherAll) {
  uint32_t index = static_cast<uint32_t>(projectiles_.size());
  if (!freeSlots_.empty()) {
    index = freeSlots_.front();
    freeSlots_.pop_front();
  }
  ProjectileC projectile;
  projectile.origin = origin;
  projectile.target = target;
  projectile.tail = origin;
  projectile.head = origin;
  // The length is worked out in long double: origin (0,0) and target (3,4) give 5 and the
  // direction (0.6, 0.8).
  const long double dx = static_cast<long double>(target.x) - origin.x;
  const long double dy = static_cast<long double>(target.y) - origin.y;
  projectile.terminalDistance = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  // A target on the origin has no direction; the projectile stays put and dies in the first
  // update instead of flying along NaN.
  if (projectile.terminalDistance > 0.0f) {
    projectile.direction = {(target.x - origin.x) / projectile.terminalDistance,
                            (target.y - origin.y) / projectile.terminalDistance};
  }
  projectile.speed = speed;
  // The id is unique across the area, so a stale pair of id and index fails the checks once its
  // slot holds a new projectile.
  projectile.uniqueId = static_cast<int32_t>(GetNewUniqueId(areaIndex_));
  projectile.index = static_cast<int32_t>(index);
  projectile.group = group;
  projectile.layers = layers;
  projectile.gatherAll = gatherAll ? 1 : 0;
  if (index == projectiles_.size()) {
    projectiles_.push_back(projectile);
  } else {
    projectiles_[index] = projectile;
  }
  return {projectile.uniqueId, projectile.index};
}

bool ProjectileSpaceC::ReleaseProjectile(int32_t uniqueId, int32_t index) {
  const char* method = VP_METHOD("ProjectileSpaceC::ReleaseProjectile");
  if (index < 0 || static_cast<size_t>(index) >= projectiles_.size()) {
    ReportError(method, "  attempted to release particle at out of range index: ", index);
    return false;
  }
  ProjectileC& projectile = projectiles_[static_cast<size_t>(index)];
  // A slot reused by a newer projectile carries a different id, so an old handle cannot release
  // it.
  if (projectile.uniqueId != uniqueId || !projectile.IsAlive()) {
    ReportError(method,
                "  attempted to release already projectile in slot that did not match unique id in "
                "ProjectileSpaceC::ReleaseProjectile() (particle may be a copy that already died)");
    return false;
  }
  freeSlots_.push_back(static_cast<uint32_t>(index));
  // Setting speed to zero is the only change made to the projectile itself; the slot waits in
  // freeSlots_ until the next spawn takes it.
  projectile.speed = 0.0f;
  return true;
}

bool ProjectileSpaceC::ReleaseProjectile(const ProjectileC& projectile) {
  // The copy passed in is checked first; the slot itself is then checked again by id and index.
  if (!projectile.IsAlive()) {
    ReportError(
        VP_METHOD("ProjectileSpaceC::ReleaseProjectile"),
        " attempted to release already dead projectile in ProjectileSpaceC::ReleaseProjectile()");
    return false;
  }
  return ReleaseProjectile(projectile.uniqueId, projectile.index);
}

ProjectileC* ProjectileSpaceC::GetProjectile(int32_t index, int32_t uniqueId) {
  if (index < 0 || static_cast<size_t>(index) >= projectiles_.size()) {
    ReportError(VP_METHOD("ProjectileSpaceC::GetProjectile"),
                " index passed to GetProjectile() is out of range");
    return nullptr;
  }
  ProjectileC& projectile = projectiles_[static_cast<size_t>(index)];
  // An id that does not match answers null without a report, unlike an index out of range.
  return projectile.IsAlive() && projectile.uniqueId == uniqueId ? &projectile : nullptr;
}

void ProjectileSpaceC::Update(CollisionSpaceC& space, double dt) {
  for (const ProjectileC& projectile : projectiles_) {
    // Written as a negated greater-than, so a traveled distance that is not comparable also ends
    // the projectile. A projectile whose head passes the target in one step is still queried in
    // that step and released at the start of the next Update.
    if (projectile.IsAlive() && !(projectile.terminalDistance > projectile.distanceTraveled))
      killQueue_.push_back({projectile.uniqueId, projectile.index});
  }
  while (!killQueue_.empty()) {
    ReleaseProjectile(killQueue_.front().uniqueId, killQueue_.front().index);
    killQueue_.pop_front();
  }

  // Hits last until the next Update, so DebugDraw and the scripts read the latest step's hits.
  hits_.clear();
  for (ProjectileC& projectile : projectiles_) {
    if (!projectile.IsAlive()) continue;
    projectile.Advance(dt);
    if (projectile.gatherAll) {
      projectile.GatherIntersections(space, hits_, scratch_);
    } else {
      ProjectileHitC hit;
      if (projectile.QueryFirstHit(space, hit)) hits_.push_back(hit);
    }
  }
  PartitionIntersectionList();
}

// Runs are half-open pairs of begin and end: hits of ids A, A, B give [0,2) and [2,3).
void ProjectileSpaceC::PartitionIntersectionList() {
  runs_.clear();
  size_t begin = 0;
  while (begin < hits_.size()) {
    size_t end = begin + 1;
    while (end < hits_.size() && hits_[end].projectileUniqueId == hits_[begin].projectileUniqueId)
      end++;
    runs_.push_back({static_cast<uint32_t>(begin), static_cast<uint32_t>(end)});
    // Passing kRunSanityLimit only writes a report; partitioning carries on.
    if (runs_.size() > kRunSanityLimit) {
      StreamLockC lock(StreamMutex());
      gErrorStream << "ERROR: sanity check fained in ProjectileSpaceC::PartitionIntersectionList"
                   << LineEnd;
    }
    begin = end;
  }
}

void ProjectileSpaceC::DebugDraw(DebugShapeQueueC& queue) const {
  for (const ProjectileC& projectile : projectiles_) {
    if (!projectile.IsAlive()) continue;
    PushDebugArrow(queue, projectile.target.x, projectile.target.y, projectile.origin.x,
                   projectile.origin.y, 0.3f, 0.3f, 1.0f, 1.0f, 1.0f, 0.025f);
    PushDebugArrow(queue, projectile.head.x, projectile.head.y, projectile.tail.x,
                   projectile.tail.y, 0.4f, 0.4f, 1.0f, 0.5f, 0.5f, 0.1f);
  }
  for (const ProjectileHitC& hit : hits_) {
    const DebugPointRecordC marker{hit.point.x, hit.point.y, hit.normal.x, hit.normal.y};
    // Entries are drawn blue and all other hits green.
    if (hit.entry) {
      DebugDrawBodyMarker(queue, marker, 0.0f, 0.0f, 1.0f);
    } else {
      DebugDrawBodyMarker(queue, marker, 0.0f, 1.0f, 0.0f);
    }
  }
}

// ---- The component's pool ----------------------------------------------------------------------

RefC<ProjectileSpaceC> RigidCollisionShapeC::GetProjectileSpace() {
  // The pool is created on first use and shared through the returned reference.
  if (projectiles_.IsNull()) {
    {
      StreamLockC lock(StreamMutex());
      std::cout << "DEBUG: allocating projectile object" << std::endl;
    }
    projectiles_ = RefC<ProjectileSpaceC>(new ProjectileSpaceC(areaIndex_), true);
  }
  return projectiles_;
}

void RigidCollisionShapeC::DeleteProjectileSpace() {
  if (!projectiles_.IsNull()) projectiles_.Delete();
}

bool RigidCollisionShapeC::HasProjectileIntersections() const {
  // A component that never created a pool has no intersections.
  return !projectiles_.IsNull() && projectiles_.GetPtr()->HasIntersections();
}
