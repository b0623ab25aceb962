#pragma once
// A collision space wraps one world of the rigid-body library with the engine's settings. Every
// area owns one for its actors' collision components; the light, particle, AI and navigation
// spaces own their own.
//
// The space keeps its components in a slot list (a component's slot never changes; freed slots
// are reused oldest first) and installs the world's default pair handler, which decides which
// touching pairs get a physical response (sensors, the mask group, masking) and queues one
// collision record per contact point on the components concerned.
//
// Once per frame the area's physics worker calls Step: debug drawing, then every component's
// record queue is emptied and its previous position and rotation saved, then the world steps.
// So the records a component holds between two steps are those of the last step, and of a step
// no script phase followed (the area's first, or a frame too long to simulate) the first
// contacts too: a pair's first contact always reaches the scripts.
//
// Everything else (creation, deletion, settings) runs on the main thread while the workers wait
// at the barrier; nothing here is locked.

#include <cstdint>
#include <deque>
#include <vector>

#include "foundation/ref.h"
#include "foundation/vorurozez_object_cache.h"
#include "physics/collision_constraint.h"
#include "physics/collision_shape.h"
#include "physics/rigid/space.h"
#include "space/subsystem.h"

// Shapes of this group never collide; they cut holes into the collision of masking-enabled
// components wherever they cover a contact point.
inline constexpr uint32_t kMaskGroup = 8108;

class CollisionSpaceC : public SubsystemC {
 public:
  explicit CollisionSpaceC(uint32_t areaIndex) : SubsystemC(areaIndex) {}
  virtual ~CollisionSpaceC() = default;
  CollisionSpaceC(const CollisionSpaceC&) = delete;
  CollisionSpaceC& operator=(const CollisionSpaceC&) = delete;

  virtual void DebugDraw() = 0;
  virtual void EnableDefaultLayer(uint32_t layer);
  virtual void DisableDefaultLayer(uint32_t layer);
  virtual float ComputeMomentForBox(float mass, float width, float height) const = 0;
  virtual void ReindexStatic() = 0;
  virtual void Initialize() = 0;
  virtual RefC<CollisionShapeC> CreateBody(float x, float y, float angle, float mass, float moment,
                                           int32_t hostId1, int32_t hostId2) = 0;
  virtual RefC<CollisionShapeC> CreateStaticBody(float x, float y, float angle, float mass,
                                                 float moment, int32_t hostId1,
                                                 int32_t hostId2) = 0;
  virtual uint32_t GetNumBodySlots() const = 0;
  virtual void DeleteBody(RefC<CollisionShapeC>& shape) = 0;
  virtual void Release() = 0;

  // Queries (collision_query.cpp). Results are appended to the caller's lists, which are never
  // cleared: one entry per library shape found, the component an empty reference when the
  // shape's body has none, so the lists stay parallel. A shape is considered when it shares a
  // layer with `layers` and is not in `group` (group 0 excludes nothing). A space is never
  // queried from two threads at once: the world's lock count is a plain counter.
  using ShapeListC = std::vector<RefC<CollisionShapeC>>;
  virtual void SegmentQuery(const Vector2& start, const Vector2& end, uint32_t layers,
                            uint32_t group, ShapeListC& shapes, std::vector<Vector2>& points,
                            std::vector<Vector2>& normals) = 0;
  virtual bool NearestPointQuery(const Vector2& point, float maxDistance, uint32_t layers,
                                 uint32_t group, ShapeListC& shapes, std::vector<Vector2>& points,
                                 std::vector<float>& distances) = 0;
  virtual bool SegmentQueryFirst(const Vector2& start, const Vector2& end, uint32_t layers,
                                 uint32_t group, RefC<CollisionShapeC>& shape, Vector2& point,
                                 Vector2& normal) = 0;
  virtual bool BoundingBoxQuery(const Vector2& minimum, const Vector2& maximum, uint32_t layers,
                                uint32_t group, ShapeListC& shapes) = 0;
  virtual bool ShapeQueryAllComponents(const RefC<CollisionShapeC>& shape, ShapeListC& shapes) = 0;
  virtual bool ShapeQuery(const RefC<CollisionShapeC>& shape, int index, ShapeListC& shapes) = 0;
  virtual bool ContactQuery(const RefC<CollisionShapeC>& shape, ShapeListC& shapes) = 0;
  virtual bool ApplyImpulseInCircle(const Vector2& centre, float radius, const Vector2& impulse,
                                    uint32_t group, uint32_t layers) = 0;

  // Joints and springs (collision_constraint.cpp). Each creation answers an empty handle when
  // nothing was made, else writes the new handle's index in A's and in B's handle list.
  virtual void DebugDrawConstraints() = 0;
  virtual CollisionConstraintHandleC CreatePivotJoint(const RefC<CollisionShapeC>& a,
                                                      const RefC<CollisionShapeC>& b,
                                                      const Vector2& anchorA,
                                                      const Vector2& anchorB, int& indexA,
                                                      int& indexB) = 0;
  virtual CollisionConstraintHandleC CreatePinJoint(const RefC<CollisionShapeC>& a,
                                                    const RefC<CollisionShapeC>& b,
                                                    const Vector2& anchorA, const Vector2& anchorB,
                                                    int& indexA, int& indexB) = 0;
  virtual CollisionConstraintHandleC CreateSpring(const RefC<CollisionShapeC>& a,
                                                  const RefC<CollisionShapeC>& b,
                                                  const Vector2& anchorA, const Vector2& anchorB,
                                                  float restLength, float stiffness, float damping,
                                                  int& indexA, int& indexB) = 0;
  virtual CollisionConstraintHandleC CreateRotarySpring(const RefC<CollisionShapeC>& a,
                                                        const RefC<CollisionShapeC>& b,
                                                        float restAngle, float stiffness,
                                                        float damping, int& indexA,
                                                        int& indexB) = 0;
  virtual CollisionConstraintHandleC GetConstraintHandle(const RefC<CollisionShapeC>& shape,
                                                         int index) = 0;
  virtual void DeleteConstraint(CollisionConstraintHandleC& handle) = 0;

  uint32_t GetDefaultLayers() const { return defaultLayers_; }

  // Set directly by the script function that switches physics simulation.
  uint8_t simulationEnabled = 1;

 protected:
  std::vector<RefC<CollisionShapeC>> bodies_;
  std::deque<uint32_t> freeSlots_;
  uint32_t defaultLayers_ = 0xFFFFFFFFu;
};
VP_CLASS_NAME(CollisionSpaceC)

class RigidCollisionSpaceC final : public CollisionSpaceC {
 public:
  explicit RigidCollisionSpaceC(uint32_t areaIndex);
  ~RigidCollisionSpaceC() override;

  void DebugDraw() override;
  float ComputeMomentForBox(float mass, float width, float height) const override;
  void ReindexStatic() override;
  void Initialize() override;
  RefC<CollisionShapeC> CreateBody(float x, float y, float angle, float mass, float moment,
                                   int32_t hostId1, int32_t hostId2) override;
  RefC<CollisionShapeC> CreateStaticBody(float x, float y, float angle, float mass, float moment,
                                         int32_t hostId1, int32_t hostId2) override;
  uint32_t GetNumBodySlots() const override { return static_cast<uint32_t>(bodies_.size()); }
  void DeleteBody(RefC<CollisionShapeC>& shape) override;
  void Release() override;
  void DebugDrawBodies();

  // Queries (collision_query.cpp).
  void SegmentQuery(const Vector2& start, const Vector2& end, uint32_t layers, uint32_t group,
                    ShapeListC& shapes, std::vector<Vector2>& points,
                    std::vector<Vector2>& normals) override;
  bool NearestPointQuery(const Vector2& point, float maxDistance, uint32_t layers, uint32_t group,
                         ShapeListC& shapes, std::vector<Vector2>& points,
                         std::vector<float>& distances) override;
  bool SegmentQueryFirst(const Vector2& start, const Vector2& end, uint32_t layers, uint32_t group,
                         RefC<CollisionShapeC>& shape, Vector2& point, Vector2& normal) override;
  bool BoundingBoxQuery(const Vector2& minimum, const Vector2& maximum, uint32_t layers,
                        uint32_t group, ShapeListC& shapes) override;
  bool ShapeQueryAllComponents(const RefC<CollisionShapeC>& shape, ShapeListC& shapes) override;
  bool ShapeQuery(const RefC<CollisionShapeC>& shape, int index, ShapeListC& shapes) override;
  bool ContactQuery(const RefC<CollisionShapeC>& shape, ShapeListC& shapes) override;
  bool ApplyImpulseInCircle(const Vector2& centre, float radius, const Vector2& impulse,
                            uint32_t group, uint32_t layers) override;
  // Whether any shape of any layer lies closer than distance to point.
  bool NearestPointQueryAny(const Vector2& point, float distance);

  // Joints and springs (collision_constraint.cpp).
  void DebugDrawConstraints() override;
  CollisionConstraintHandleC CreatePivotJoint(const RefC<CollisionShapeC>& a,
                                              const RefC<CollisionShapeC>& b,
                                              const Vector2& anchorA, const Vector2& anchorB,
                                              int& indexA, int& indexB) override;
  CollisionConstraintHandleC CreatePinJoint(const RefC<CollisionShapeC>& a,
                                            const RefC<CollisionShapeC>& b, const Vector2& anchorA,
                                            const Vector2& anchorB, int& indexA,
                                            int& indexB) override;
  CollisionConstraintHandleC CreateSpring(const RefC<CollisionShapeC>& a,
                                          const RefC<CollisionShapeC>& b, const Vector2& anchorA,
                                          const Vector2& anchorB, float restLength, float stiffness,
                                          float damping, int& indexA, int& indexB) override;
  CollisionConstraintHandleC CreateRotarySpring(const RefC<CollisionShapeC>& a,
                                                const RefC<CollisionShapeC>& b, float restAngle,
                                                float stiffness, float damping, int& indexA,
                                                int& indexB) override;
  CollisionConstraintHandleC GetConstraintHandle(const RefC<CollisionShapeC>& shape,
                                                 int index) override;
  void DeleteConstraint(CollisionConstraintHandleC& handle) override;
  VorurozezObjectCacheC<CollisionConstraintRefC>& ConstraintCache() { return constraints_; }

  // dt in seconds. Runs on the area's physics worker. `lastStepUnseen`: no script phase ran
  // since the last step, so its first contacts stay queued, ahead of this step's records.
  void Step(double dt, bool lastStepUnseen = false);
  void UseSpatialHash(double cellSize);
  // A non-owning reference to the world; empty (after a report) before Initialize.
  RefC<rbSpace> GetCpSpace() const;
  RefC<CollisionShapeC> GetShapeFromBody(const rbBody* body) const;

  // The component of a library body without touching reference counts (the pair handler's and
  // the queries' path); null for bodies without a component.
  RigidCollisionShapeC* ComponentOf(const rbBody* body) const {
    const auto* tag = static_cast<const CollisionBodyTagC*>(body->userData);
    return tag == nullptr || tag->slot < 0 ? nullptr
                                           : ComponentAt(static_cast<uint32_t>(tag->slot));
  }
  // The component in a slot, null for a free slot.
  RigidCollisionShapeC* ComponentAt(uint32_t slot) const {
    if (slot >= bodies_.size() || bodies_[slot].IsNull()) return nullptr;
    return static_cast<RigidCollisionShapeC*>(bodies_[slot].Get());
  }
  rbSpace* World() const { return world_; }
  const RefC<rbShape>& QueryCircle() const { return queryCircle_; }

 private:
  RefC<CollisionShapeC> MakeBody(float x, float y, float angle, float mass, float moment,
                                 int32_t hostId1, int32_t hostId2, bool isStatic);
  // The checks and the bookkeeping every constraint creation shares (collision_constraint.cpp).
  bool ConstraintAllowed(const char* method, const RefC<CollisionShapeC>& a,
                         const RefC<CollisionShapeC>& b) const;
  CollisionConstraintHandleC AddConstraint(CollisionConstraintC* wrapper, rbConstraint* constraint,
                                           const RefC<CollisionShapeC>& a,
                                           const RefC<CollisionShapeC>& b, int& indexA,
                                           int& indexB);
  void DeleteConstraintsOf(RigidCollisionShapeC& component);
  // worldGoes: the whole world is being released, and nothing steps or queries it again, so
  // neither the static index nor other bodies' proxies need mending.
  void DeleteComponent(uint32_t slot, bool worldGoes);
  void ResetProxiesTo(const rbBody* body);

  rbSpace* world_ = nullptr;  // owned from Initialize to Release
  RefC<rbShape> queryCircle_;
  VorurozezObjectCacheC<CollisionConstraintRefC> constraints_{"constraintCache"};
};
VP_CLASS_NAME(RigidCollisionSpaceC)
