#pragma once
// Joints and springs between two collision components. Each wraps one constraint of the
// rigid-body library; the collision space creates them, keeps them in its "constraintCache" and
// deletes them (explicitly, or when either component is deleted). Each of the two components
// remembers the constraint's cache handle in its handle list, which only grows: a deleted
// constraint leaves an invalid handle behind, so the indexes scripts hold never shift.
//
// Anchors are points in the local space of their body. Every parameter setter wakes both
// bodies before it stores the value.

#include <cstdint>
#include <type_traits>

#include "foundation/handle.h"
#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "physics/rigid/constraint.h"
#include "physics/rigid/space.h"
#include "space/debug_shapes.h"

enum CollisionConstraintKindE : int32_t {
  kConstraintSpring = 1,
  kConstraintRotarySpring = 2,
  kConstraintPivotJoint = 3,
  kConstraintPinJoint = 4,
};

class CollisionConstraintC {
 public:
  explicit CollisionConstraintC(int32_t areaIndex);
  // Deleted through the base by the cache, so the destructor is virtual.
  virtual ~CollisionConstraintC();
  CollisionConstraintC(const CollisionConstraintC&) = delete;
  CollisionConstraintC& operator=(const CollisionConstraintC&) = delete;

  virtual void DebugDraw(DebugShapeQueueC& queue) const = 0;
  virtual bool IsSpring() const { return false; }
  virtual bool IsPinJoint() const { return false; }
  virtual bool IsPivotJoint() const { return false; }
  virtual bool IsRotarySpring() const { return false; }
  virtual int32_t GetKind() const = 0;
  // The impulse the constraint applied in the last step.
  virtual float GetImpulse() const;

  // Takes the library constraint into the wrapper after it was inserted into world.
  void Attach(rbConstraint* constraint, rbSpace* world);
  // Detaches the library constraint from its world and frees it. The cache calls this before
  // it destroys the wrapper.
  void Release();

  uint32_t GetUniqueId() const { return static_cast<uint32_t>(uniqueId_); }
  // The two bodies (not owned); null after Release.
  rbBody* GetBodyA() const { return constraint_ ? constraint_->a : nullptr; }
  rbBody* GetBodyB() const { return constraint_ ? constraint_->b : nullptr; }
  rbConstraint* Constraint() const { return constraint_; }

 protected:
  // Wakes both bodies: a sleeping body would not feel the new value.
  void WakeBodies() const;
  // The one body of every parameter setter: wakes the bodies, then stores value into field of
  // the library record (the wrapper's constraint is a Record).
  template <class Record, class Field>
  void Store(Field Record::*field, std::type_identity_t<Field> value);

  rbConstraint* constraint_ = nullptr;  // owned from Attach to Release
  rbSpace* world_ = nullptr;            // not owned
  int32_t uniqueId_;
};
VP_CLASS_NAME(CollisionConstraintC)

class LinearConstraintC : public CollisionConstraintC {
 public:
  using CollisionConstraintC::CollisionConstraintC;
  virtual void SetAnchor1(const Vector2& point) = 0;
  virtual void SetAnchor2(const Vector2& point) = 0;
};
VP_CLASS_NAME(LinearConstraintC)

class SpringC final : public LinearConstraintC {
 public:
  using LinearConstraintC::LinearConstraintC;
  void DebugDraw(DebugShapeQueueC& queue) const override;
  bool IsSpring() const override { return true; }
  int32_t GetKind() const override { return kConstraintSpring; }
  void SetAnchor1(const Vector2& point) override;
  void SetAnchor2(const Vector2& point) override;
  void SetRestLength(float length);
  void SetStiffness(float stiffness);
  void SetDamping(float damping);
};
VP_CLASS_NAME(SpringC)

class RotarySpringC final : public CollisionConstraintC {
 public:
  using CollisionConstraintC::CollisionConstraintC;
  void DebugDraw(DebugShapeQueueC& queue) const override;
  bool IsRotarySpring() const override { return true; }
  int32_t GetKind() const override { return kConstraintRotarySpring; }
  // A rotary spring has no linear impulse: warns and answers 0.
  float GetImpulse() const override;
  void SetRestAngle(float angle);
  void SetStiffness(float stiffness);
  void SetDamping(float damping);
};
VP_CLASS_NAME(RotarySpringC)

class PivotJointC final : public LinearConstraintC {
 public:
  using LinearConstraintC::LinearConstraintC;
  void DebugDraw(DebugShapeQueueC& queue) const override;
  bool IsPivotJoint() const override { return true; }
  int32_t GetKind() const override { return kConstraintPivotJoint; }
  void SetAnchor1(const Vector2& point) override;
  void SetAnchor2(const Vector2& point) override;

  // Where the joint is drawn, in body A's space; set at creation and not moved by the anchor
  // setters.
  Vector2 pivot;
};
VP_CLASS_NAME(PivotJointC)

class PinJointC final : public LinearConstraintC {
 public:
  using LinearConstraintC::LinearConstraintC;
  void DebugDraw(DebugShapeQueueC& queue) const override;
  bool IsPinJoint() const override { return true; }
  int32_t GetKind() const override { return kConstraintPinJoint; }
  void SetAnchor1(const Vector2& point) override;
  void SetAnchor2(const Vector2& point) override;
  // The distance the joint keeps between the anchors.
  void SetLength(float length);
};
VP_CLASS_NAME(PinJointC)

using CollisionConstraintRefC = ObjectRefC<CollisionConstraintC>;
using CollisionConstraintHandleC = HandleC<CollisionConstraintRefC>;
