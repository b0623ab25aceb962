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
// So the records a component holds between two steps are those of the last step.
//
// Everything else (creation, deletion, settings) runs on the main thread while the workers wait
// at the barrier; nothing here is locked.

#include <cstdint>
#include <deque>
#include <vector>

#include "foundation/ref.h"
#include "physics/collision_shape.h"
#include "physics/rigid/space.h"
#include "world/subsystem.h"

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
  virtual RefC<CollisionShapeC> CreateStaticBody(float x, float y, float angle, float mass, float moment,
                                                 int32_t hostId1, int32_t hostId2) = 0;
  virtual uint32_t GetNumBodySlots() const = 0;
  virtual void DeleteBody(RefC<CollisionShapeC>& shape) = 0;
  virtual void Release() = 0;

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
  RefC<CollisionShapeC> CreateBody(float x, float y, float angle, float mass, float moment, int32_t hostId1,
                                   int32_t hostId2) override;
  RefC<CollisionShapeC> CreateStaticBody(float x, float y, float angle, float mass, float moment,
                                         int32_t hostId1, int32_t hostId2) override;
  uint32_t GetNumBodySlots() const override { return static_cast<uint32_t>(bodies_.size()); }
  void DeleteBody(RefC<CollisionShapeC>& shape) override;
  void Release() override;
  void DebugDrawBodies();

  // dt in seconds. Runs on the area's physics worker.
  void Step(double dt);
  void UseSpatialHash(double cellSize);
  // A non-owning reference to the world; empty (after a report) before Initialize.
  RefC<rbSpace> GetCpSpace() const;
  RefC<CollisionShapeC> GetShapeFromBody(const rbBody* body) const;

  // The component of a library body without touching reference counts (the pair handler's and
  // the queries' path); null for bodies without a component.
  RigidCollisionShapeC* ComponentOf(const rbBody* body) const {
    const auto* tag = static_cast<const CollisionBodyTagC*>(body->userData);
    return tag == nullptr || tag->slot < 0 ? nullptr : ComponentAt(static_cast<uint32_t>(tag->slot));
  }
  // The component in a slot, null for a free slot.
  RigidCollisionShapeC* ComponentAt(uint32_t slot) const {
    if (slot >= bodies_.size() || bodies_[slot].IsNull()) return nullptr;
    return static_cast<RigidCollisionShapeC*>(bodies_[slot].Get());
  }
  rbSpace* World() const { return world_; }
  const RefC<rbShape>& QueryCircle() const { return queryCircle_; }

 private:
  RefC<CollisionShapeC> MakeBody(float x, float y, float angle, float mass, float moment, int32_t hostId1,
                                 int32_t hostId2, bool isStatic);
  void DeleteComponent(uint32_t slot);

  rbSpace* world_ = nullptr;  // owned from Initialize to Release
  RefC<rbShape> queryCircle_;
};
VP_CLASS_NAME(RigidCollisionSpaceC)
