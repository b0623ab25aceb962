/*
 * Wraps one rigid-body library world and the collision components placed in it. Initialize builds
 * and tunes the world and installs this space as the default pair handler's data; after that,
 * MakeBody files each new component in a slot, and DeleteBody or Release hand slots back through
 * DeleteComponent. Step saves each component's pose and clears or keeps its contact records, steps
 * the world, then lets every component's projectile pool sweep the world as it now stands. Release
 * must come before destruction, because the destructor frees nothing itself.
 */
#include "physics/collision_space.h"

#include <cmath>
#include <cstdlib>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "physics/collision_handler_internal.h"
#include "physics/projectile.h"
#include "physics/rigid/report.h"

// ---- Default layers ----------------------------------------------------------------------------

void CollisionSpaceC::EnableDefaultLayer(uint32_t layer) {
  // A layer the range check rejects is ignored; otherwise layer 3, for example, sets bit 0x8. Only
  // components created afterwards pick up the change.
  if (CollisionLayerInRange(layer)) defaultLayers_ |= 1u << layer;
}

void CollisionSpaceC::DisableDefaultLayer(uint32_t layer) {
  if (CollisionLayerInRange(layer)) defaultLayers_ &= ~(1u << layer);
}

// ---- Lifetime ----------------------------------------------------------------------------------

RigidCollisionSpaceC::RigidCollisionSpaceC(uint32_t areaIndex) : CollisionSpaceC(areaIndex) {}

// The owner calls Release first; the world and the components are freed there.
RigidCollisionSpaceC::~RigidCollisionSpaceC() = default;

// The world is allocated zeroed with rbCalloc and then constructed in place. This space is passed
// to the pair handler as its data, so the space must outlive the world.
void RigidCollisionSpaceC::Initialize() {
  world_ = rbSpaceConstruct(static_cast<rbSpace*>(rbCalloc(1, sizeof(rbSpace))));
  world_->gravity = rbV(0.0, static_cast<double>(-19.6f));
  world_->iterations = 25;
  world_->damping = 0.7;
  world_->sleepTimeThreshold = 1.0;
  world_->collisionSlop = static_cast<double>(0.2f);
  rbSpaceSetDefaultPairHandler(world_, OnCollisionBegin, OnCollisionPreSolve, OnCollisionPostSolve,
                               OnCollisionSeparate, this);
  // A null tag makes ComponentOf answer null for the static body, so the handler and the queries
  // see it as a body without a component.
  world_->staticBody->userData = nullptr;
  // Built by hand, never added to the world: the impulse-in-circle query moves and resizes it.
  queryCircle_ = rbCircleShapeCreate(nullptr, 1.0, rbV(0.0, 0.0));
}

void RigidCollisionSpaceC::Release() {
  // Components go first, while the world they were added to still exists; passing worldGoes skips
  // the static reindex and the proxy walk for each one.
  for (uint32_t slot = 0; slot < bodies_.size(); slot++)
    if (!bodies_[slot].IsNull()) DeleteComponent(slot, true);
  // Areas release spaces they never initialised (and some twice): nothing left is no fault.
  if (!queryCircle_.IsNull()) {
    rbShapeDelete(queryCircle_.GetPtr());
    queryCircle_ = nullptr;
  }
  if (world_ != nullptr) {
    rbSpaceRelease(world_);
    std::free(world_);
    world_ = nullptr;
  }
}

// ---- Components --------------------------------------------------------------------------------

RefC<CollisionShapeC> RigidCollisionSpaceC::CreateBody(float x, float y, float angle, float mass,
                                                       float moment, int32_t hostId1,
                                                       int32_t hostId2) {
  return MakeBody(x, y, angle, mass, moment, hostId1, hostId2, false);
}

RefC<CollisionShapeC> RigidCollisionSpaceC::CreateStaticBody(float x, float y, float angle,
                                                             float mass, float moment,
                                                             int32_t hostId1, int32_t hostId2) {
  return MakeBody(x, y, angle, mass, moment, hostId1, hostId2, true);
}

// Both public creators funnel here and differ only in isStatic, which skips the mass and moment
// checks.
RefC<CollisionShapeC> RigidCollisionSpaceC::MakeBody(float x, float y, float angle, float mass,
                                                     float moment, int32_t hostId1, int32_t hostId2,
                                                     bool isStatic) {
  // Without a world there is nothing to add the body to, so the caller gets an empty reference.
  if (world_ == nullptr) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: cannot create body in space that has not been initialized!" << LineEnd;
    return RefC<CollisionShapeC>();
  }
  const char* method = VP_METHOD(isStatic ? "RigidCollisionSpaceC::CreateStaticBody"
                                          : "RigidCollisionSpaceC::CreateBody");
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle)) {
    ReportError(method, " position and angle must be finite numbers, were: (", x, ", ", y, "), ",
                angle);
    return RefC<CollisionShapeC>();
  }
  // The library ends the process on these; a static body ignores both.
  if (!isStatic && !(mass > 0.0f && std::isfinite(mass))) {
    ReportError(method, " mass must be a finite number above 0, mass was: ", mass);
    return RefC<CollisionShapeC>();
  }
  if (!isStatic && moment != -1.0f && !(moment > 0.0f && std::isfinite(moment))) {
    ReportError(
        method,
        " moment of inertia must be a finite number above 0 (or -1 for an infinite moment), was: ",
        moment);
    return RefC<CollisionShapeC>();
  }

  // A freed slot is reused oldest first, because freed slots join the back of the deque and are
  // taken from the front; otherwise the list grows by one.
  uint32_t slot = static_cast<uint32_t>(bodies_.size());
  if (!freeSlots_.empty()) {
    slot = freeSlots_.front();
    freeSlots_.pop_front();
  }
  RefC<CollisionShapeC> shape(
      new RigidCollisionShapeC(world_, x, y, angle, mass, moment, static_cast<int32_t>(slot),
                               isStatic, hostId1, hostId2, static_cast<int32_t>(areaIndex)),
      true);
  // Default layers are copied at creation; later changes to the space's defaults do not reach this
  // component.
  static_cast<RigidCollisionShapeC*>(shape.Get())->SetLayers(defaultLayers_);
  if (slot == bodies_.size()) {
    bodies_.push_back(shape);
  } else {
    bodies_[slot] = shape;
  }
  return shape;
}

// Hands back the slot's own reference, so the caller shares ownership with the space; the answer
// is empty for the static body and untagged bodies.
RefC<CollisionShapeC> RigidCollisionSpaceC::GetShapeFromBody(const rbBody* body) const {
  RigidCollisionShapeC* component = ComponentOf(body);
  return component ? bodies_[component->Slot()] : RefC<CollisionShapeC>();
}

void RigidCollisionSpaceC::DeleteBody(RefC<CollisionShapeC>& shape) {
  if (shape.IsNull()) {
    ReportError(VP_METHOD("RigidCollisionSpaceC::DeleteBody"),
                " attempted to Delete NULL body in call to: RigidCollisionSpaceC::DeleteBody()");
    return;
  }
  auto* component = static_cast<RigidCollisionShapeC*>(shape.Get());
  const auto slot = static_cast<uint32_t>(component->Slot());
  // A component from another space, or one already deleted, has a slot that does not point back at
  // it here, so it is refused.
  if (ComponentAt(slot) != component) {
    ReportError(VP_METHOD("RigidCollisionSpaceC::DeleteBody"),
                " attempted to delete a body that does not belong to this space");
    return;
  }
  // The caller's reference is emptied first, while the slot's reference keeps the component alive
  // until DeleteComponent releases it.
  shape = nullptr;
  DeleteComponent(slot, false);
}

// Order matters: constraints go before the body leaves the world, and proxies are reset before
// Release frees the body they point to.
void RigidCollisionSpaceC::DeleteComponent(uint32_t slot, bool worldGoes) {
  RigidCollisionShapeC* component = ComponentAt(slot);
  DeleteConstraintsOf(*component);
  if (component->IsInWorld()) {
    component->RemoveFromSpace();
    // Re-filing every static shape after each one made a world of many go in quadratic time.
    if (component->IsStatic() && !worldGoes) ReindexStatic();
  }
  // Only a body that was made a proxy can be pointed at; the walk covers every body.
  if (!worldGoes && component->IsProxyTarget()) ResetProxiesTo(component->Body());
  component->Release();
  bodies_[slot].Delete();
  // The slot joins the back of the queue, so MakeBody reuses it only after every slot freed
  // earlier.
  freeSlots_.push_back(slot);
}

// No body may keep passing impulses on to a body that is about to be freed. Proxies never
// cross worlds, so this space's components are all there is to look at.
void RigidCollisionSpaceC::ResetProxiesTo(const rbBody* body) {
  for (uint32_t slot = 0; slot < bodies_.size(); slot++) {
    RigidCollisionShapeC* other = ComponentAt(slot);
    rbBody* otherBody = other ? other->Body() : nullptr;
    if (otherBody != nullptr && otherBody->responseProxy == body)
      rbBodyResetResponseProxy(otherBody);
  }
}

// ---- Step --------------------------------------------------------------------------------------

void RigidCollisionSpaceC::Step(double dt, bool lastStepUnseen) {
  // Drawing runs before the step, so it shows the poses and records left by the previous step.
  if (debugDraw) DebugDraw();
  for (const RefC<CollisionShapeC>& entry : bodies_) {
    if (entry.IsNull()) continue;
    CollisionShapeC* component = entry.Get();
    if (lastStepUnseen) {
      component->KeepFirstContactRecords();
    } else {
      component->ClearCollisionRecords();
    }
    const Vector4 position = component->GetPosition();
    // The pose saved here is the one from before rbSpaceStep moves the body.
    component->SetPrevious({position.x, position.y}, component->GetRotation());
  }
  // With simulation switched off the world stays still, but records are still cleared and
  // projectiles still advance.
  if (simulationEnabled && world_ != nullptr) rbSpaceStep(world_, dt);
  for (const RefC<CollisionShapeC>& entry : bodies_) {
    if (entry.IsNull()) continue;
    ProjectileSpaceC* projectiles =
        static_cast<RigidCollisionShapeC*>(entry.Get())->ProjectilePool();
    // Projectiles update after the step, so their segment queries see the bodies where this step
    // left them.
    if (projectiles != nullptr) projectiles->Update(*this, dt);
  }
}

void RigidCollisionSpaceC::UseSpatialHash(double cellSize) {
  if (world_ == nullptr) {
    // Called only for its error report; nothing is changed.
    GetCpSpace();
    return;
  }
  rbSpaceSelectSpatialHash(world_, cellSize, 10000);
}

RefC<rbSpace> RigidCollisionSpaceC::GetCpSpace() const {
  if (world_ == nullptr) {
    ReportError(VP_METHOD("RigidCollisionSpaceC::GetCpSpace"),
                " passing back NULL from RigidCollisionSpaceC::GetCpSpace");
    return RefC<rbSpace>();
  }
  return RefC<rbSpace>(world_);
}

// Uses m·(w²+h²)/12 with long double intermediates; for example mass 12, width 3 and height 4 give
// 12·25/12 = 25.
float RigidCollisionSpaceC::ComputeMomentForBox(float mass, float width, float height) const {
  const long double m = mass;
  const long double w = width;
  const long double h = height;
  return static_cast<float>(m * (w * w + h * h) / 12.0L);
}

void RigidCollisionSpaceC::ReindexStatic() {
  if (world_ == nullptr) {
    // Called only for its error report.
    GetCpSpace();
    return;
  }
  rbSpaceRefreshStatic(world_);
}

// ---- Debug drawing -----------------------------------------------------------------------------

void RigidCollisionSpaceC::DebugDraw() {
  // The queue is cleared first, so each frame draws from scratch: constraints, then bodies, then
  // projectile pools.
  ClearDebugShapes(debugShapes);
  DebugDrawConstraints();
  DebugDrawBodies();
  for (const RefC<CollisionShapeC>& entry : bodies_) {
    // A pool is drawn only when its owning component has debugDraw set.
    if (entry.IsNull() || !entry.Get()->debugDraw) continue;
    ProjectileSpaceC* projectiles =
        static_cast<RigidCollisionShapeC*>(entry.Get())->ProjectilePool();
    if (projectiles != nullptr) projectiles->DebugDraw(debugShapes);
  }
}

void RigidCollisionSpaceC::DebugDrawBodies() {
  for (const RefC<CollisionShapeC>& entry : bodies_)
    if (!entry.IsNull() && entry.Get()->debugDraw) entry.Get()->DebugDraw(debugShapes);
}
