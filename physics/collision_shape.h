#pragma once
// A collision component: one rigid body of its space's world with any number of parts (circles,
// boxes, segments, triangles) sharing one layer mask and group, the material and event settings
// the collision space reads in its pair handler, and the records of the last step.
//
// Components are made and destroyed only by their collision space (collision_space.h), which
// keeps them in a slot list; the body's user data leads back to that slot. Everything the
// rigid-body library would end the process over (a non-positive mass, a zero moment, non-finite
// numbers, degenerate polygons, circle operations on segments) is refused here with a report and
// leaves the component as it was.
//
// Threads: the step and the pair handler touch components on the area's physics worker; every
// other caller touches them on the main thread while the workers wait at the barrier.

#include <cstdint>
#include <vector>

#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "physics/collision_constraint.h"
#include "physics/collision_record.h"
#include "physics/rigid/body.h"
#include "physics/rigid/shape.h"
#include "physics/rigid/space.h"
#include "space/debug_drawable.h"
#include "space/world_links.h"

VP_STRUCT_NAME(rbShape)
VP_STRUCT_NAME(rbBody)
VP_STRUCT_NAME(rbSpace)

class ProjectileSpaceC;  // physics/projectile.h
VP_CLASS_NAME(ProjectileSpaceC)

// Layers are the 32 bits of a mask: a larger layer is reported under "CallFuncOnLayerSet".
bool CollisionLayerInRange(uint32_t layer);

// The setters that answer bool refuse a value the rigid-body library cannot take (after their
// report) with false, so a script learns that nothing changed.
class CollisionShapeC : public DebugDrawableC, public CollisionEventSourceC {
 public:
  ~CollisionShapeC() override = default;

  virtual void Reindex() = 0;
  virtual bool IsComponentIndexValid(int index) const = 0;
  virtual int GetNumComponents() const = 0;
  bool HasCollisionRecords() const override { return !records_.empty(); }
  virtual void DebugDraw(DebugShapeQueueC& queue) const = 0;
  virtual void SetIsResponseProxy(bool flag) = 0;
  virtual uint32_t GetMaskExceptionLayers() const = 0;
  virtual bool SetGravityBasisA(const Vector2& u, const Vector2& v) = 0;
  virtual bool SetGravityBasisB(const Vector2& u, const Vector2& v) = 0;
  virtual float GetAngularVelocity() const = 0;
  virtual bool SetAngularVelocity(float w) = 0;
  virtual bool IsStatic() const = 0;
  virtual bool SetResponseProxyBasisA(const Vector2& u, const Vector2& v) = 0;
  virtual bool SetResponseProxyBasisB(const Vector2& u, const Vector2& v) = 0;
  virtual void RemoveResponseProxy() = 0;
  virtual void SetLayers(uint32_t mask) = 0;
  virtual uint32_t GetLayers() const = 0;
  virtual uint32_t GetGroup() const = 0;
  virtual void WakeUp() = 0;
  virtual void GetHostIds(int32_t& hostId1, int32_t& hostId2) const = 0;
  virtual void EnableMaskExceptionLayer(uint32_t layer) = 0;
  virtual void DisableMaskExceptionLayer(uint32_t layer) = 0;
  virtual void EnableLayer(uint32_t layer) = 0;
  virtual void DisableLayer(uint32_t layer) = 0;
  virtual void SetLayer(uint32_t layer) = 0;
  virtual void EnableAllLayers() = 0;
  virtual void DisableAllLayers() = 0;
  virtual void SetResponseProxy(CollisionShapeC& proxy) = 0;
  virtual bool SetGroup(uint32_t group) = 0;
  virtual bool SetComponentScale(int index, float xScale, float yScale) = 0;
  virtual Vector4 GetPosition() const = 0;
  virtual float GetRotation() const = 0;
  virtual int AddCircleShape(float x, float y, float radius, float elasticity, float friction) = 0;
  virtual int AddBoxShape(float width, float height, float elasticity, float friction) = 0;
  virtual int AddSegmentShape(const Vector2& a, const Vector2& b, float thickness, float elasticity,
                              float friction) = 0;
  virtual int AddTriangleShape(const Vector2& p1, const Vector2& p2, const Vector2& p3,
                               float elasticity, float friction) = 0;
  virtual Vector2 WorldToBodySpace(const Vector2& point) const = 0;
  virtual Vector2 BodyToWorldSpace(const Vector2& point) const = 0;
  virtual bool GetPointQuery(const Vector2& point, float& distance, Vector2& nearest,
                             int& index) const = 0;
  virtual void EnableCollisionDetectionAndResponse() = 0;
  virtual void EnableCollisionAsRogue() = 0;
  virtual void RemoveFromSpace() = 0;
  virtual float GetMass() const = 0;
  virtual float GetMomentOfInertia() const = 0;
  virtual void Activate() = 0;
  virtual bool SetPosition(const Vector2& point) = 0;
  virtual bool SetVelocity(const Vector2& v) = 0;
  virtual bool SetMomentOfInertia(float moment) = 0;
  virtual bool SetMass(float mass) = 0;
  virtual bool SetRotation(float angle) = 0;
  virtual bool SetSurfaceVelocity(int index, const Vector2& v) = 0;
  virtual bool SetComponentFriction(int index, float friction) = 0;
  virtual bool SetComponentElasticity(int index, float elasticity) = 0;
  virtual bool SetComponentOffset(int index, float xOffset, float yOffset) = 0;
  virtual Vector4 GetVelocity() const = 0;
  virtual bool ApplyImpulse(const Vector2& impulse, const Vector2& offset) = 0;
  virtual bool ApplyForce(const Vector2& force, const Vector2& offset) = 0;
  virtual void ResetForces() = 0;

  // Settings for scripts.
  int32_t GetMaterialIndex() const { return materialIndex_; }
  void SetMaterialIndex(int32_t index) { materialIndex_ = index; }
  float GetForceEventThreshold() const { return forceEventThreshold_; }
  void SetForceEventThreshold(float threshold) { forceEventThreshold_ = threshold; }
  bool GetMaskingEnabled() const { return maskingEnabled_ != 0; }
  void SetMaskingEnabled(bool enabled) { maskingEnabled_ = enabled ? 1 : 0; }
  bool GetIsSensorShape() const { return sensor_ != 0; }
  void SetIsSensorShape(bool sensor) { sensor_ = sensor ? 1 : 0; }
  int32_t GetAreaIndex() const { return areaIndex_; }
  bool IsInWorld() const { return inWorld_ != 0; }

  // The records of the last step, oldest first.
  bool HasCollisionEvents() const { return !records_.empty(); }
  const std::vector<CollisionRecordC>& Records() const { return records_; }
  void QueueCollisionRecord(const CollisionRecordC& record) { records_.push_back(record); }
  void ClearCollisionRecords() { records_.clear(); }
  // Keeps only the records of a pair's first contact: what a step no script saw leaves for the
  // next one (the repeats of a touch that goes on come again).
  void KeepFirstContactRecords() {
    std::erase_if(records_, [](const CollisionRecordC& r) { return r.firstContact == 0; });
  }

  Vector2 GetPreviousPosition() const { return previousPosition_; }
  float GetPreviousRotation() const { return previousRotation_; }
  void SetPrevious(const Vector2& position, float rotation) {
    previousPosition_ = position;
    previousRotation_ = rotation;
  }

 protected:
  explicit CollisionShapeC(int32_t areaIndex) : areaIndex_(areaIndex) {}

  uint8_t inWorld_ = 0;
  // Cleared once per step, so the steady state keeps its capacity and allocates nothing.
  std::vector<CollisionRecordC> records_;
  float forceEventThreshold_ = 0.0f;
  int32_t areaIndex_;
  int32_t materialIndex_ = 0;
  uint8_t maskingEnabled_ = 0;
  uint8_t sensor_ = 0;
  Vector2 previousPosition_;
  float previousRotation_ = 0.0f;
};
VP_CLASS_NAME(CollisionShapeC)

// The body's user data: the component's slot in its space.
struct CollisionBodyTagC {
  int32_t slot;
  int32_t unused;
};

class RigidCollisionShapeC final : public CollisionShapeC {
 public:
  // A moment of -1 means an infinite moment; a static body ignores mass and moment. The space
  // has checked every number before it calls this.
  RigidCollisionShapeC(rbSpace* world, float x, float y, float angle, float mass, float moment,
                       int32_t slot, bool isStatic, int32_t hostId1, int32_t hostId2,
                       int32_t areaIndex);
  ~RigidCollisionShapeC() override;
  RigidCollisionShapeC(const RigidCollisionShapeC&) = delete;
  RigidCollisionShapeC& operator=(const RigidCollisionShapeC&) = delete;

  // Frees the library objects; refused while the component is in the world.
  void Release();

  void Reindex() override;
  bool IsComponentIndexValid(int index) const override;
  int GetNumComponents() const override { return static_cast<int>(parts_.size()); }
  bool HasProjectileIntersections() const override;
  void DebugDraw(DebugShapeQueueC& queue) const override;
  bool IsAwake() const override;
  void SetIsResponseProxy(bool flag) override;
  uint32_t GetMaskExceptionLayers() const override { return maskExceptionLayers_; }
  bool SetGravityBasisA(const Vector2& u, const Vector2& v) override;
  bool SetGravityBasisB(const Vector2& u, const Vector2& v) override;
  float GetAngularVelocity() const override;
  bool SetAngularVelocity(float w) override;
  bool IsStatic() const override { return isStatic_ != 0; }
  bool SetResponseProxyBasisA(const Vector2& u, const Vector2& v) override;
  bool SetResponseProxyBasisB(const Vector2& u, const Vector2& v) override;
  void RemoveResponseProxy() override;
  void SetLayers(uint32_t mask) override;
  uint32_t GetLayers() const override { return layers_; }
  uint32_t GetGroup() const override;
  void WakeUp() override;
  void GetHostIds(int32_t& hostId1, int32_t& hostId2) const override;
  void EnableMaskExceptionLayer(uint32_t layer) override;
  void DisableMaskExceptionLayer(uint32_t layer) override;
  void EnableLayer(uint32_t layer) override;
  void DisableLayer(uint32_t layer) override;
  void SetLayer(uint32_t layer) override;
  void EnableAllLayers() override;
  void DisableAllLayers() override;
  void SetResponseProxy(CollisionShapeC& proxy) override;
  bool SetGroup(uint32_t group) override;
  bool SetComponentScale(int index, float xScale, float yScale) override;
  Vector4 GetPosition() const override;
  float GetRotation() const override;
  int AddCircleShape(float x, float y, float radius, float elasticity, float friction) override;
  int AddBoxShape(float width, float height, float elasticity, float friction) override;
  int AddSegmentShape(const Vector2& a, const Vector2& b, float thickness, float elasticity,
                      float friction) override;
  int AddTriangleShape(const Vector2& p1, const Vector2& p2, const Vector2& p3, float elasticity,
                       float friction) override;
  Vector2 WorldToBodySpace(const Vector2& point) const override;
  Vector2 BodyToWorldSpace(const Vector2& point) const override;
  bool GetPointQuery(const Vector2& point, float& distance, Vector2& nearest,
                     int& index) const override;
  void EnableCollisionDetectionAndResponse() override;
  void EnableCollisionAsRogue() override;
  void RemoveFromSpace() override;
  float GetMass() const override;
  float GetMomentOfInertia() const override;
  void Activate() override;
  bool SetPosition(const Vector2& point) override;
  bool SetVelocity(const Vector2& v) override;
  bool SetMomentOfInertia(float moment) override;
  bool SetMass(float mass) override;
  bool SetRotation(float angle) override;
  bool SetSurfaceVelocity(int index, const Vector2& v) override;
  bool SetComponentFriction(int index, float friction) override;
  bool SetComponentElasticity(int index, float elasticity) override;
  bool SetComponentOffset(int index, float xOffset, float yOffset) override;
  Vector4 GetVelocity() const override;
  bool ApplyImpulse(const Vector2& impulse, const Vector2& offset) override;
  bool ApplyForce(const Vector2& force, const Vector2& offset) override;
  void ResetForces() override;

  // A copy of the records of the last step, oldest first.
  std::vector<CollisionRecordC> GetCollisionQueue() const { return records_; }
  RefC<rbShape> GetShapeComponent(int index) const;
  bool GetShapeIndexSafe(const char* functionName, int index) const;
  bool GetElasticityAndFrictionAreSafe(float elasticity, float friction,
                                       const char* functionName) const;
  void _AddToSpace(bool insertBody);

  rbBody* Body() const { return body_; }
  // Whether some body was ever given this one as its response proxy (never cleared).
  bool IsProxyTarget() const { return proxyTarget_; }
  const std::vector<rbShape*>& Parts() const { return parts_; }
  rbSpace* World() const { return world_; }
  int32_t Slot() const { return tag_.slot; }
  int32_t HostId1() const { return hostId1_; }
  int32_t HostId2() const { return hostId2_; }
  bool InvalidScale() const { return invalidScale_ != 0; }
  // The polygon vertices of a part as first given; empty for circles and segments.
  const std::vector<Vector2>& VertexList(int index) const { return vertexLists_[index]; }

  // Joints and springs (collision_constraint.cpp): one handle per constraint in creation order.
  int AddConstraintHandle(const CollisionConstraintHandleC& handle);
  void RemoveConstraintHandle(const CollisionConstraintHandleC& handle);
  CollisionConstraintHandleC GetConstraintHandle(int index) const;
  RefC<CollisionConstraintC> GetConstraint(int index, const char* functionName) const;
  RefC<SpringC> GetConstraintAsSpring(int index) const;
  RefC<RotarySpringC> GetConstraintAsRotarySpring(int index) const;
  RefC<PivotJointC> GetConstraintAsPivotJoint(int index) const;
  RefC<PinJointC> GetConstraintAsPinJoint(int index) const;
  std::vector<CollisionConstraintHandleC> GetValidConstraintHandles() const;
  int GetNumConstraintHandles() const { return static_cast<int>(constraintHandles_.size()); }

  // The projectiles fired from this component (projectile.cpp); the pool is made on first use.
  RefC<ProjectileSpaceC> GetProjectileSpace();
  ProjectileSpaceC* ProjectilePool() const {
    return projectiles_.IsNull() ? nullptr : projectiles_.GetPtr();
  }
  void DeleteProjectileSpace();

 private:
  void ApplyLayers();
  int FinishPart(rbShape* shape, float elasticity, float friction, const char* safeName);
  bool HasBody(const char* method, const char* message) const;
  bool SetBasis(void (*set)(rbBody*, rbVec2, rbVec2), const Vector2& u, const Vector2& v);
  void ReplaceVerts(int index, float xScale, float yScale, float xOffset, float yOffset);

  rbSpace* world_;  // not owned
  rbBody* body_ = nullptr;
  bool proxyTarget_ = false;
  std::vector<rbShape*> parts_;
  std::vector<std::vector<Vector2>> vertexLists_;
  CollisionBodyTagC tag_;
  uint8_t bodyInWorld_ = 0;
  uint8_t isStatic_ = 0;
  uint32_t layers_ = 0;
  uint32_t maskExceptionLayers_ = 0;
  int32_t hostId1_;
  int32_t hostId2_;
  uint8_t invalidScale_ = 0;
  std::vector<CollisionConstraintHandleC> constraintHandles_;
  RefC<ProjectileSpaceC> projectiles_;  // owned
};
VP_CLASS_NAME(RigidCollisionShapeC)
