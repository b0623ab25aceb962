#pragma once
// Projectiles: points that travel in a straight line from an origin towards a target at a
// constant speed and report the collision components their path crosses, without being bodies
// of the world. A collision component owns at most one pool of them (made on first use); after
// every physics step the space updates each pool: projectiles that reached their target in an
// earlier update die, the others move on, and the segment each travelled during the step is swept
// through the world. The hits of that update are kept, grouped per projectile, for scripts to
// read until the next step.
//
// A projectile of speed 0 is dead. Slots of released projectiles are reused oldest first with a
// new unique id, so a stale {unique id, index} pair no longer finds them.
//
// Threads: Update runs on the area's physics worker inside the step; everything else runs on the
// main thread while the workers wait. Nothing is locked.

#include <cstdint>
#include <deque>
#include <vector>

#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "space/debug_shapes.h"

class CollisionSpaceC;
class CollisionShapeC;

struct ProjectileHitC {
  Vector2 point;
  Vector2 normal;
  uint8_t entry = 1;  // 1 where the path enters a shape, 0 where it leaves one
  // The host ids of the component hit; 0 when the shape has no component.
  int32_t hostId1 = 0;
  int32_t hostId2 = 0;
  // Along the travelled segment from its tail; orders the hits of a gather-all projectile.
  float distance = 0.0f;
  int32_t projectileUniqueId = 0;
  int32_t projectileIndex = 0;
};

struct ProjectileIdC {
  int32_t uniqueId = 0;
  int32_t index = 0;
};

// A stretch [begin, end) of the hit list made by one projectile.
struct ProjectileRunC {
  uint32_t begin = 0;
  uint32_t end = 0;
};

// The lists a gathering projectile fills; kept by the pool so the steady state allocates nothing.
struct ProjectileScratchC {
  std::vector<RefC<CollisionShapeC>> shapes;
  std::vector<Vector2> points;
  std::vector<Vector2> normals;
  std::vector<ProjectileHitC> entries;
  std::vector<ProjectileHitC> exits;
};

class ProjectileC {
 public:
  bool IsAlive() const { return speed != 0.0f; }
  void SetSpeed(float value) { speed = value; }
  void SetDistanceTraveled(float value) {
    distanceTraveled = value;
    previousDistance = value;
  }
  // The path setters move only that end: direction, terminal distance, tail and head stay.
  void SetInitialPath(const Vector2& point) { origin = point; }
  void SetTerminalPath(const Vector2& point) { target = point; }

  // Moves the head on by speed * dt along the direction; the tail takes the previous head.
  void Advance(double dt);
  // The first shape the travelled segment hits; answers whether there was one.
  bool QueryFirstHit(CollisionSpaceC& space, ProjectileHitC& hit) const;
  // Appends every surface the travelled segment crosses, entries and exits, ordered by their
  // distance from the tail (an entry before an exit at the same distance).
  void GatherIntersections(CollisionSpaceC& space, std::vector<ProjectileHitC>& hits,
                           ProjectileScratchC& scratch) const;

  Vector2 origin;
  Vector2 target;
  Vector2 tail;
  Vector2 head;
  Vector2
      direction;  // unit vector from origin to target, fixed at spawn; (0, 0) when they coincide
  float distanceTraveled = 0.0f;
  float previousDistance = 0.0f;
  float terminalDistance = 0.0f;
  float speed = 0.0f;
  int32_t uniqueId = 0;
  int32_t index = 0;
  int32_t group = 0;
  uint32_t layers = 0;
  uint8_t gatherAll = 0;
};

class ProjectileSpaceC {
 public:
  explicit ProjectileSpaceC(int32_t areaIndex) : areaIndex_(areaIndex) {}

  ProjectileIdC SpawnProjectile(const Vector2& origin, const Vector2& target, float speed,
                                int32_t group, uint32_t layers, bool gatherAll);
  bool ReleaseProjectile(int32_t uniqueId, int32_t index);
  bool ReleaseProjectile(const ProjectileC& projectile);
  // The stored projectile, or null; valid only until the next spawn.
  ProjectileC* GetProjectile(int32_t index, int32_t uniqueId);

  // Kill pass, then every live projectile advances and sweeps its segment. dt in seconds.
  void Update(CollisionSpaceC& space, double dt);
  // Rebuilds the runs from the hit list.
  void PartitionIntersectionList();
  void DebugDraw(DebugShapeQueueC& queue) const;

  // The hits of the last update, and one run of them per projectile that hit something.
  const std::vector<ProjectileHitC>& GetIntersections() const { return hits_; }
  const std::vector<ProjectileRunC>& GetRuns() const { return runs_; }
  bool HasIntersections() const { return !runs_.empty(); }
  uint32_t GetNumSlots() const { return static_cast<uint32_t>(projectiles_.size()); }
  int32_t GetAreaIndex() const { return areaIndex_; }

 private:
  int32_t areaIndex_;
  std::vector<ProjectileC> projectiles_;
  std::vector<ProjectileHitC> hits_;
  std::vector<ProjectileRunC> runs_;
  std::deque<uint32_t> freeSlots_;
  std::deque<ProjectileIdC> killQueue_;
  ProjectileScratchC scratch_;
};
