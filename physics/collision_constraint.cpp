/*
 * Joins pairs of rigid collision components with library constraints (damped spring, rotary
 * spring, pivot and pin joints) and wraps each one in a CollisionConstraintC. A space checks the
 * pair with ConstraintAllowed and creates the library record. AddConstraint then inserts the
 * record into the world, attaches it to the wrapper, stores the wrapper in the space's constraint
 * cache and appends the cache handle to both components' lists. Components invalidate entries in
 * place rather than erasing them, so indexes handed out at creation keep naming the same entry.
 * DeleteConstraint invalidates the handle in both lists, then the cache deletes and releases the
 * wrapper.
 */
#include "physics/collision_constraint.h"

#include <cmath>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "physics/collision_space.h"
#include "physics/rigid/damped_spring.h"
#include "physics/rigid/pin_joint.h"
#include "physics/rigid/pivot_joint.h"
#include "physics/rigid/rotary_spring.h"
#include "physics/rigid_vectors.h"

namespace {

template <class Record>
Record* As(rbConstraint* constraint) {
  // Treats the library constraint as the record of the named kind; each caller names the kind its
  // wrapper was created with.
  return reinterpret_cast<Record*>(constraint);
}

RigidCollisionShapeC* Rigid(const RefC<CollisionShapeC>& ref) {
  // An empty reference gives null; otherwise the component is cast to the rigid kind without a
  // check.
  return ref.IsNull() ? nullptr : static_cast<RigidCollisionShapeC*>(ref.Get());
}

}  // namespace

// ---- Wrapper -----------------------------------------------------------------------------------

CollisionConstraintC::CollisionConstraintC(int32_t areaIndex)
    : uniqueId_(static_cast<int32_t>(GetNewUniqueId(areaIndex))) {}

// Only reports: a wrapper destroyed before Release still holds its library pointers, and nothing
// here detaches or frees them.
CollisionConstraintC::~CollisionConstraintC() {
  const char* method = VP_METHOD("CollisionConstraintC::~CollisionConstraintC");
  if (world_ != nullptr)
    ReportError(method, " space not released from CollisionConstraintC upon destructor call");
  if (constraint_ != nullptr)
    ReportError(method, " constraint not released from CollisionConstraintC upon destructor call");
}

// Records the library constraint and the world it was inserted into; Release uses both.
void CollisionConstraintC::Attach(rbConstraint* constraint, rbSpace* world) {
  constraint_ = constraint;
  world_ = world;
}

void CollisionConstraintC::Release() {
  if (constraint_ == nullptr) {
    ReportError(VP_METHOD("CollisionConstraintC::Release"),
                " called CollisionConstraintC::Release() on a constraint that was not initialized");
    return;
  }
  // The library ends the process on detaching a constraint its world does not hold.
  if (world_ != nullptr && constraint_->space == world_)
    rbSpaceDetachConstraint(world_, constraint_);
  // The record is freed whether or not it was detached. Both pointers are then cleared, so a
  // second Release is reported instead of repeated.
  rbConstraintDelete(constraint_);
  constraint_ = nullptr;
  world_ = nullptr;
}

float CollisionConstraintC::GetImpulse() const {
  if (constraint_ == nullptr) return 0.0f;
  // A released wrapper reads as zero impulse; otherwise the library's measure for this constraint
  // kind is narrowed to float.
  return static_cast<float>(constraint_->klass->measureImpulse(constraint_));
}

void CollisionConstraintC::WakeBodies() const {
  rbBodyWake(constraint_->a);
  rbBodyWake(constraint_->b);
}

// ---- Parameters --------------------------------------------------------------------------------
// Each setter wakes both bodies and then stores the value; a released wrapper has nothing to set.

template <class Record, class Field>
void CollisionConstraintC::Store(Field Record::*field, std::type_identity_t<Field> value) {
  // std::type_identity_t keeps value out of template deduction. Field is deduced from the member
  // pointer alone, so, for example, a float argument converts to a double field instead of causing
  // a deduction conflict.
  if (constraint_ == nullptr) return;
  // Both bodies are woken before the field changes; this runs only after the null check above.
  WakeBodies();
  As<Record>(constraint_)->*field = value;
}

// Anchors are converted with Widen to the library's vector type before being stored.
void SpringC::SetAnchor1(const Vector2& point) { Store(&rbDampedSpring::anchr1, Widen(point)); }

void SpringC::SetAnchor2(const Vector2& point) { Store(&rbDampedSpring::anchr2, Widen(point)); }

void SpringC::SetRestLength(float length) { Store(&rbDampedSpring::restLength, length); }

void SpringC::SetStiffness(float stiffness) { Store(&rbDampedSpring::stiffness, stiffness); }

void SpringC::SetDamping(float damping) { Store(&rbDampedSpring::damping, damping); }

// A rotary spring gives no value through this call: it warns while holding the stream's lock and
// answers 0.
float RotarySpringC::GetImpulse() const {
  StreamLockC lock(StreamMutex());
  gWarningStream
      << "WARNING: using RotarySpringC::GetImpulse(), a spring does not work with this function"
      << LineEnd;
  return 0.0f;
}

void RotarySpringC::SetRestAngle(float angle) { Store(&rbDampedRotarySpring::restAngle, angle); }

void RotarySpringC::SetStiffness(float stiffness) {
  Store(&rbDampedRotarySpring::stiffness, stiffness);
}

void RotarySpringC::SetDamping(float damping) { Store(&rbDampedRotarySpring::damping, damping); }

void PivotJointC::SetAnchor1(const Vector2& point) { Store(&rbPivotJoint::anchr1, Widen(point)); }

void PivotJointC::SetAnchor2(const Vector2& point) { Store(&rbPivotJoint::anchr2, Widen(point)); }

void PinJointC::SetAnchor1(const Vector2& point) { Store(&rbPinJoint::anchr1, Widen(point)); }

void PinJointC::SetAnchor2(const Vector2& point) { Store(&rbPinJoint::anchr2, Widen(point)); }

// The pin length goes into the library's dist field.
void PinJointC::SetLength(float length) { Store(&rbPinJoint::dist, length); }

// ---- Debug drawing -----------------------------------------------------------------------------

void SpringC::DebugDraw(DebugShapeQueueC& queue) const {
  // Draws the spring between its world-space anchors, then an arrow offset sideways whose length
  // follows the impulse, then a dot on each anchor.
  if (constraint_ == nullptr) return;
  const rbDampedSpring* spring = As<rbDampedSpring>(constraint_);
  const Vector2 p1 = Narrow(rbBodyLocalToWorld(constraint_->a, spring->anchr1));
  const Vector2 p2 = Narrow(rbBodyLocalToWorld(constraint_->b, spring->anchr2));
  PushDebugSpring(queue, p1.x, p1.y, p2.x, p2.y, static_cast<float>(spring->restLength), 0.5f, 1.0f,
                  0.0f, 0.0f, 0.5f, 5.0f);
  // Anchors that coincide have no direction; the impulse arrow then shrinks to a point.
  const float dx = p2.x - p1.x;
  const float dy = p2.y - p1.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  const Vector2 d = length > 0.0f ? Vector2{dx / length, dy / length} : Vector2{};
  // The arrow starts 0.3 to the side of the first anchor and spans 0.5 × impulse along the anchor
  // direction. Anchors (0,0) and (2,0) with impulse 4 give d = (1,0), from = (0,0.3), and an arrow
  // between (2,0.3) and (0,0.3).
  const Vector2 from{p1.x - d.y * 0.3f, p1.y + d.x * 0.3f};
  const float j = GetImpulse();
  PushDebugArrow(queue, from.x + d.x * j * 0.5f, from.y + d.y * j * 0.5f, from.x, from.y, 0.45f,
                 0.45f, 1.0f, 0.5f, 0.5f, 0.5f);
  PushDebugFilledCircle(queue, p1.x, p1.y, 0.1f, 0.5f, 0.5f, 0.5f, 1.0f);
  PushDebugFilledCircle(queue, p2.x, p2.y, 0.1f, 0.5f, 0.5f, 0.5f, 1.0f);
}

void RotarySpringC::DebugDraw(DebugShapeQueueC& queue) const {
  if (constraint_ == nullptr) return;
  // Only the two body positions are joined by a line; the angle is not drawn.
  const Vector2 a = Narrow(constraint_->a->p);
  const Vector2 b = Narrow(constraint_->b->p);
  PushDebugLine(queue, a.x, a.y, b.x, b.y, 0.0f, 0.0f, 1.0f, 0.5f);
}

void PivotJointC::DebugDraw(DebugShapeQueueC& queue) const {
  if (constraint_ == nullptr) return;
  const rbPivotJoint* joint = As<rbPivotJoint>(constraint_);
  // The stored pivot is in body A's local frame, so it is mapped back through body A and follows
  // that body as it moves.
  const Vector2 w = Narrow(rbBodyLocalToWorld(constraint_->a, Widen(pivot)));
  const Vector2 a = Narrow(rbBodyLocalToWorld(constraint_->a, joint->anchr1));
  const Vector2 b = Narrow(rbBodyLocalToWorld(constraint_->b, joint->anchr2));
  PushDebugFilledCircle(queue, w.x, w.y, 0.25f, 1.0f, 1.0f, 0.0f, 0.5f);
  PushDebugLine(queue, a.x, a.y, w.x, w.y, 1.0f, 1.0f, 0.0f, 0.5f);
  PushDebugLine(queue, b.x, b.y, w.x, w.y, 1.0f, 1.0f, 0.0f, 0.5f);
}

void PinJointC::DebugDraw(DebugShapeQueueC& queue) const {
  if (constraint_ == nullptr) return;
  const rbPinJoint* joint = As<rbPinJoint>(constraint_);
  const Vector2 a = Narrow(rbBodyLocalToWorld(constraint_->a, joint->anchr1));
  const Vector2 b = Narrow(rbBodyLocalToWorld(constraint_->b, joint->anchr2));
  PushDebugLine(queue, a.x, a.y, b.x, b.y, 1.0f, 0.0f, 0.0f, 0.5f);
  PushDebugCircle(queue, a.x, a.y, 0.05f, 0.0f, 0.0f, 0.5f, 1.0f);
  PushDebugCircle(queue, b.x, b.y, 0.05f, 0.0f, 0.0f, 0.5f, 1.0f);
}

// ---- The component's handle list ---------------------------------------------------------------

int RigidCollisionShapeC::AddConstraintHandle(const CollisionConstraintHandleC& handle) {
  // This code only appends entries and invalidates them in place, so the returned index keeps
  // naming this entry.
  constraintHandles_.push_back(handle);
  return static_cast<int>(constraintHandles_.size()) - 1;
}

void RigidCollisionShapeC::RemoveConstraintHandle(const CollisionConstraintHandleC& handle) {
  // Matches on cache, slot and unique id, so a reused slot holding a newer constraint is not taken
  // for this one. Only the first match is invalidated, and an entry whose slots pointer is null
  // matches nothing.
  for (CollisionConstraintHandleC& held : constraintHandles_) {
    if (held.slots != nullptr && held.slots == handle.slots && held.index == handle.index &&
        held.uniqueId == handle.uniqueId) {
      held.Invalidate();  // in place: the other indexes stay as they are
      return;
    }
  }
  ReportError(VP_METHOD("RigidCollisionShapeC::RemoveConstraintHandle"),
              " could not find collision constraint handle with id: ", "HACK SOLVE THIS");
}

CollisionConstraintHandleC RigidCollisionShapeC::GetConstraintHandle(int index) const {
  const char* method = VP_METHOD("RigidCollisionShapeC::GetConstraintHandle");
  const int count = GetNumConstraintHandles();
  // Out-of-range and dead entries are reported separately, and both give an empty handle.
  if (index < 0 || index >= count) {
    ReportError(method, " passed invalid index to RigidCollisionShapeC::GetConstraint(): ", index,
                ". Max was: ", count);
    return CollisionConstraintHandleC();
  }
  if (!constraintHandles_[index].IsValid()) {
    ReportError(method, " passed invalid index to RigidCollisionShapeC::GetConstraint(): ", index,
                ". Index referred to a dead constraint");
    return CollisionConstraintHandleC();
  }
  return constraintHandles_[index];
}

RefC<CollisionConstraintC> RigidCollisionShapeC::GetConstraint(int index,
                                                               const char* functionName) const {
  const char* method = VP_METHOD("RigidCollisionShapeC::GetConstraint");
  // Makes the same checks as GetConstraintHandle, but the report names the calling function and
  // the result is a reference to the wrapper itself.
  if (index < 0 || index >= GetNumConstraintHandles()) {
    ReportError(method, " index: ", index, " passed to function: ", functionName,
                " was out of range");
    return RefC<CollisionConstraintC>();
  }
  const CollisionConstraintHandleC& handle = constraintHandles_[index];
  if (!handle.IsValid()) {
    ReportError(method, " index: ", index, " passed to function: ", functionName,
                " was referring to a handle that was no longer valid");
    return RefC<CollisionConstraintC>();
  }
  return RefC<CollisionConstraintC>(handle->object);
}

namespace {

template <class Kind>
RefC<Kind> ConstraintAs(const RigidCollisionShapeC& shape, int index, const char* functionName,
                        int32_t kind) {
  // The kind is checked against the wrapper's GetKind before the cast, so an index that names
  // another kind of constraint gives a reported empty reference.
  RefC<CollisionConstraintC> constraint = shape.GetConstraint(index, functionName);
  if (constraint.IsNull()) return RefC<Kind>();
  if (constraint->GetKind() != kind) {
    ReportError(VP_METHOD("GetConstraintAs"), " index: ", index,
                " passed to function: ", functionName,
                " was referring to a constraint that was not correct type: type was: ",
                constraint->GetKind());
    return RefC<Kind>();
  }
  return constraint.Cast<Kind>();
}

}  // namespace

RefC<SpringC> RigidCollisionShapeC::GetConstraintAsSpring(int index) const {
  return ConstraintAs<SpringC>(*this, index, "RigidCollisionShapeC::GetConstraintAsSpring",
                               kConstraintSpring);
}

RefC<RotarySpringC> RigidCollisionShapeC::GetConstraintAsRotarySpring(int index) const {
  return ConstraintAs<RotarySpringC>(
      *this, index, "RigidCollisionShapeC::GetConstraintAsRotarySpring", kConstraintRotarySpring);
}

RefC<PivotJointC> RigidCollisionShapeC::GetConstraintAsPivotJoint(int index) const {
  return ConstraintAs<PivotJointC>(*this, index, "RigidCollisionShapeC::GetConstraintAsPivotJoint",
                                   kConstraintPivotJoint);
}

RefC<PinJointC> RigidCollisionShapeC::GetConstraintAsPinJoint(int index) const {
  return ConstraintAs<PinJointC>(*this, index, "RigidCollisionShapeC::GetConstraintAsPinJoint",
                                 kConstraintPinJoint);
}

std::vector<CollisionConstraintHandleC> RigidCollisionShapeC::GetValidConstraintHandles() const {
  std::vector<CollisionConstraintHandleC> valid;
  // Returns copies of the valid handles, so a caller can delete through them while the component's
  // own entries are being invalidated.
  for (const CollisionConstraintHandleC& handle : constraintHandles_)
    if (handle.IsValid()) valid.push_back(handle);
  return valid;
}

// ---- The space's constraints -------------------------------------------------------------------

bool RigidCollisionSpaceC::ConstraintAllowed(const char* method, const RefC<CollisionShapeC>& a,
                                             const RefC<CollisionShapeC>& b) const {
  // Checks run in order: both references present, not both static, both registered in this space's
  // component slots, and distinct.
  RigidCollisionShapeC* first = Rigid(a);
  RigidCollisionShapeC* second = Rigid(b);
  if (first == nullptr || second == nullptr) {
    ReportError(VP_METHOD(method), " cannot join an empty collision shape reference");
    return false;
  }
  // Two static bodies are refused without a report.
  if (first->IsStatic() && second->IsStatic()) return false;
  // A body of another world (another area) would be stepped by two physics workers at once.
  if (ComponentAt(static_cast<uint32_t>(first->Slot())) != first ||
      ComponentAt(static_cast<uint32_t>(second->Slot())) != second) {
    ReportError(VP_METHOD(method),
                " cannot join collision shapes that do not both belong to this space");
    return false;
  }
  // The library would link the constraint into the body's list twice and walk that list forever.
  if (first == second) {
    ReportError(VP_METHOD(method), " cannot join a collision shape to itself");
    return false;
  }
  return true;
}

CollisionConstraintHandleC RigidCollisionSpaceC::AddConstraint(CollisionConstraintC* wrapper,
                                                               rbConstraint* constraint,
                                                               const RefC<CollisionShapeC>& a,
                                                               const RefC<CollisionShapeC>& b,
                                                               int& indexA, int& indexB) {
  // The constraint is in the world before the cache is asked. On refusal, Release finds it in this
  // world, detaches and frees it, and the wrapper is deleted; indexA and indexB are left
  // untouched.
  rbSpaceInsertConstraint(world_, constraint);
  wrapper->Attach(constraint, world_);
  CollisionConstraintHandleC handle = constraints_.CreateObject(CollisionConstraintRefC(wrapper));
  if (!handle.IsValid()) {  // the cache refused (locked): nothing may stay behind
    wrapper->Release();
    delete wrapper;
    return CollisionConstraintHandleC();
  }
  // Each component appends the handle, and the two indexes are its position in each component's
  // list.
  indexA = Rigid(a)->AddConstraintHandle(handle);
  indexB = Rigid(b)->AddConstraintHandle(handle);
  return handle;
}

CollisionConstraintHandleC RigidCollisionSpaceC::CreateSpring(
    const RefC<CollisionShapeC>& a, const RefC<CollisionShapeC>& b, const Vector2& anchorA,
    const Vector2& anchorB, float restLength, float stiffness, float damping, int& indexA,
    int& indexB) {
  if (!ConstraintAllowed("RigidCollisionSpaceC::CreateSpring", a, b))
    return CollisionConstraintHandleC();
  auto* wrapper = new SpringC(static_cast<int32_t>(areaIndex));
  rbConstraint* constraint =
      rbDampedSpringCreate(Rigid(a)->Body(), Rigid(b)->Body(), Widen(anchorA), Widen(anchorB),
                           restLength, stiffness, damping);
  return AddConstraint(wrapper, constraint, a, b, indexA, indexB);
}

CollisionConstraintHandleC RigidCollisionSpaceC::CreateRotarySpring(const RefC<CollisionShapeC>& a,
                                                                    const RefC<CollisionShapeC>& b,
                                                                    float restAngle,
                                                                    float stiffness, float damping,
                                                                    int& indexA, int& indexB) {
  if (!ConstraintAllowed("RigidCollisionSpaceC::CreateRotarySpring", a, b))
    return CollisionConstraintHandleC();
  // Neither body could turn: the spring's effective moment would be infinite.
  if (a->GetMomentOfInertia() == INFINITY && b->GetMomentOfInertia() == INFINITY)
    return CollisionConstraintHandleC();
  auto* wrapper = new RotarySpringC(static_cast<int32_t>(areaIndex));
  rbConstraint* constraint =
      rbDampedRotarySpringCreate(Rigid(a)->Body(), Rigid(b)->Body(), restAngle, stiffness, damping);
  return AddConstraint(wrapper, constraint, a, b, indexA, indexB);
}

CollisionConstraintHandleC RigidCollisionSpaceC::CreatePivotJoint(const RefC<CollisionShapeC>& a,
                                                                  const RefC<CollisionShapeC>& b,
                                                                  const Vector2& anchorA,
                                                                  const Vector2& anchorB,
                                                                  int& indexA, int& indexB) {
  if (!ConstraintAllowed("RigidCollisionSpaceC::CreatePivotJoint", a, b))
    return CollisionConstraintHandleC();
  auto* wrapper = new PivotJointC(static_cast<int32_t>(areaIndex));
  rbBody* bodyA = Rigid(a)->Body();
  rbBody* bodyB = Rigid(b)->Body();
  rbConstraint* constraint = rbPivotJointCreate(bodyA, bodyB, Widen(anchorA), Widen(anchorB));
  // The pivot is the midpoint of the two anchors in world space, turned into body A's frame by the
  // inverse rotation. With body A at (0,0) turned 90° (rot = (0,1)) and the midpoint at (0,2), d =
  // (0,2) gives a pivot of (2,0).
  const rbVec2 middle = rbVecScale(rbVecAdd(rbBodyLocalToWorld(bodyA, Widen(anchorA)),
                                            rbBodyLocalToWorld(bodyB, Widen(anchorB))),
                                   0.5);
  const rbVec2 d = rbVecSub(middle, bodyA->p);
  const rbVec2 r = bodyA->rot;
  wrapper->pivot = {static_cast<float>(d.x * r.x + d.y * r.y),
                    static_cast<float>(d.y * r.x - d.x * r.y)};
  return AddConstraint(wrapper, constraint, a, b, indexA, indexB);
}

CollisionConstraintHandleC RigidCollisionSpaceC::CreatePinJoint(const RefC<CollisionShapeC>& a,
                                                                const RefC<CollisionShapeC>& b,
                                                                const Vector2& anchorA,
                                                                const Vector2& anchorB, int& indexA,
                                                                int& indexB) {
  if (!ConstraintAllowed("RigidCollisionSpaceC::CreatePinJoint", a, b))
    return CollisionConstraintHandleC();
  auto* wrapper = new PinJointC(static_cast<int32_t>(areaIndex));
  rbConstraint* constraint =
      rbPinJointCreate(Rigid(a)->Body(), Rigid(b)->Body(), Widen(anchorA), Widen(anchorB));
  return AddConstraint(wrapper, constraint, a, b, indexA, indexB);
}

CollisionConstraintHandleC RigidCollisionSpaceC::GetConstraintHandle(
    const RefC<CollisionShapeC>& shape, int index) {
  // An empty reference is reported here; the range and liveness checks happen in the component.
  if (shape.IsNull()) {
    ReportError(VP_METHOD("RigidCollisionSpaceC::GetConstraintHandle"),
                " cannot get a constraint handle of an empty collision shape reference");
    return CollisionConstraintHandleC();
  }
  return Rigid(shape)->GetConstraintHandle(index);
}

void RigidCollisionSpaceC::DeleteConstraint(CollisionConstraintHandleC& handle) {
  // The handle must be live and come from this space's cache; a handle from another cache gets the
  // same report.
  if (!handle.IsValid() || handle.counts != &constraints_.GetHandleCounts()) {
    ReportError(VP_METHOD("RigidCollisionSpaceC::DeleteConstraint"),
                " passed handle to RigidCollisionSpaceC::DeleteConstraint() that was invalid");
    return;
  }
  // The caller's handle may be an entry of a component's list, which the removal below
  // invalidates, so the deletion goes through a copy; the caller's handle ends up invalid.
  CollisionConstraintHandleC victim(handle);
  const CollisionConstraintC* wrapper = victim->object;
  // Each body's component, when ComponentOf finds one, drops the handle from its list; a body
  // without a component is skipped.
  if (RigidCollisionShapeC* a = ComponentOf(wrapper->GetBodyA())) a->RemoveConstraintHandle(victim);
  if (RigidCollisionShapeC* b = ComponentOf(wrapper->GetBodyB())) b->RemoveConstraintHandle(victim);
  handle.Invalidate();
  // The cache entry is deleted and released last, through the copy.
  constraints_.DeleteAndReleaseObject(victim, "RigidCollisionSpaceC::DeleteConstraint");
}

void RigidCollisionSpaceC::DeleteConstraintsOf(RigidCollisionShapeC& component) {
  // DeleteConstraint invalidates the component's entries as it runs, so the loop walks a copy and
  // checks each handle again before use.
  for (CollisionConstraintHandleC& handle : component.GetValidConstraintHandles())
    if (handle.IsValid()) DeleteConstraint(handle);
}

void RigidCollisionSpaceC::DebugDrawConstraints() {
  // The walk runs with the cache locked, and entries without a wrapper are skipped.
  constraints_.ForEachLocked([this](CollisionConstraintRefC& entry) {
    const CollisionConstraintC* wrapper = entry.object;
    if (wrapper == nullptr) return;
    const RigidCollisionShapeC* a = ComponentOf(wrapper->GetBodyA());
    const RigidCollisionShapeC* b = ComponentOf(wrapper->GetBodyB());
    // A constraint is drawn when either of its components has debugDraw set; a body without a
    // component does not count.
    if ((a != nullptr && a->debugDraw) || (b != nullptr && b->debugDraw))
      wrapper->DebugDraw(debugShapes);
  });
}
