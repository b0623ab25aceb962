/*
 * Implements the rigid-body collision component on top of the rb library. The constructor makes
 * one body; the Add methods append library shapes to parts_ and keep vertexLists_ at the same
 * indices, so a part index works in both lists. _AddToSpace and RemoveFromSpace move the body and
 * parts in and out of the world and track that in inWorld_ and bodyInWorld_. The expected order is
 * construct, add parts, enable, use, RemoveFromSpace, then Release, which refuses while inWorld_
 * is set. Setters check their numbers before any library call, and on a bad value they report and
 * leave the component unchanged.
 */
#include "physics/collision_shape.h"

#include <cmath>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "physics/rigid_vectors.h"

namespace {

// Finite overloads so one FiniteOrReport call can test scalars and vectors together.
bool Finite(float f) { return std::isfinite(f); }
bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The library ends the process on infinities and NaN, so they stop here.
bool FiniteOrReport(const char* method, bool finite) {
  if (!finite)
    ReportError(VP_METHOD(method), " refused a value that is not a finite number in call to ",
                method);
  return finite;
}

// Every bit of the 32-bit layer mask set: the shape collides on all layers.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

}  // namespace

// ---- Lifetime ----------------------------------------------------------------------------------

RigidCollisionShapeC::RigidCollisionShapeC(rbSpace* world, float x, float y, float angle,
                                           float mass, float moment, int32_t slot, bool isStatic,
                                           int32_t hostId1, int32_t hostId2, int32_t areaIndex)
    : CollisionShapeC(areaIndex),
      world_(world),
      tag_{slot, 0},
      isStatic_(isStatic ? 1 : 0),
      hostId1_(hostId1),
      hostId2_(hostId2) {
  // A moment of -1 becomes INFINITY, so the body can never rotate. Mass and moment go only to the
  // dynamic constructor; a static body takes neither.
  body_ = isStatic ? rbBodyCreateStatic() : rbBodyCreate(mass, moment == -1.0f ? INFINITY : moment);
  // The tag is a member, so its address stays valid as long as the component exists. Release nulls
  // the pointer before the body is freed.
  body_->userData = &tag_;
  rbBodyMoveTo(body_, rbV(x, y));
  rbBodyTurnTo(body_, angle);
}

// The library objects are freed by Release, which the space calls first.
RigidCollisionShapeC::~RigidCollisionShapeC() = default;

void RigidCollisionShapeC::Release() {
  // The projectile pool is dropped first, even when the release is then refused.
  DeleteProjectileSpace();
  if (inWorld_) {
    ReportError(VP_METHOD("RigidCollisionShapeC::Release"),
                " cannot release a rigid-body collision shape in RigidCollisionShapeC::Release() "
                "while physics were "
                "enabled on that object!");
    return;
  }
  // A second Release finds body_ null and does nothing.
  if (body_ == nullptr) return;
  body_->userData = nullptr;
  // The parts are deleted before the body they were made on.
  for (rbShape* part : parts_) rbShapeDelete(part);
  parts_.clear();
  vertexLists_.clear();
  rbBodyDelete(body_);
  body_ = nullptr;
}

// Reports only when there is no body; the result tells the caller whether body_ may be used.
bool RigidCollisionShapeC::HasBody(const char* method, const char* message) const {
  if (body_ == nullptr) ReportError(VP_METHOD(method), message);
  return body_ != nullptr;
}

// ---- World membership --------------------------------------------------------------------------

void RigidCollisionShapeC::_AddToSpace(bool insertBody) {
  const char* method = VP_METHOD("RigidCollisionShapeC::_AddToSpace");
  if (world_ == nullptr) {
    ReportError(method,
                " cannot call RigidCollisionShapeC::EnableCollisionDetectionAndResponse() when "
                "space pointed to is "
                "NULL!");
    return;
  }
  if (inWorld_) {
    ReportError(method,
                " cannot call RigidCollisionShapeC::DisableCollisionDetectionAndResponse() when "
                "when object is "
                "enabled!");
    return;
  }
  // A static body, or a rogue one, is not inserted, and only its parts enter the world.
  // bodyInWorld_ remembers this so RemoveFromSpace detaches the body only when it was inserted.
  if (insertBody) rbSpaceInsertBody(world_, body_);
  bodyInWorld_ = insertBody ? 1 : 0;
  for (rbShape* part : parts_) rbSpaceInsertShape(world_, part);
  inWorld_ = 1;
}

// Dynamic components insert their body; static ones go in the same way as rogue ones.
void RigidCollisionShapeC::EnableCollisionDetectionAndResponse() { _AddToSpace(!isStatic_); }

void RigidCollisionShapeC::EnableCollisionAsRogue() { _AddToSpace(false); }

void RigidCollisionShapeC::RemoveFromSpace() {
  const char* method = VP_METHOD("RigidCollisionShapeC::RemoveFromSpace");
  if (world_ == nullptr) {
    ReportError(method,
                " cannot call RigidCollisionShapeC::DisableCollisionDetectionAndResponse() when "
                "space pointed to is "
                "NULL!");
    return;
  }
  if (!inWorld_) {
    ReportError(method,
                " cannot call RigidCollisionShapeC::DisableCollisionDetectionAndResponse() when "
                "when object is not "
                "enabled!");
    return;
  }
  // Only attached parts: the library ends the process on detaching a shape it does not hold.
  for (rbShape* part : parts_)
    if (part->space == world_) rbSpaceDetachShape(world_, part);
  // Detached after its parts, the reverse of the insertion order in _AddToSpace.
  if (bodyInWorld_) rbSpaceDetachBody(world_, body_);
  bodyInWorld_ = 0;
  inWorld_ = 0;
}

void RigidCollisionShapeC::Reindex() {
  if (world_ == nullptr) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: cannot index body that is not added to a space!" << LineEnd;
    return;
  }
  // Recomputes the world geometry of the body's parts after the body was moved directly, as
  // SetPosition does.
  rbSpaceRefreshBodyShapes(world_, body_);
}

// ---- Parts -------------------------------------------------------------------------------------

bool RigidCollisionShapeC::IsComponentIndexValid(int index) const {
  // The index is checked before parts_ is read, so -1 or the count is rejected without
  // out-of-range access.
  return index >= 0 && index < GetNumComponents() && parts_[index] != nullptr;
}

// Always reports and returns false; callers reach it only after IsComponentIndexValid has failed.
bool RigidCollisionShapeC::GetShapeIndexSafe(const char* functionName, int index) const {
  ReportError(VP_METHOD("RigidCollisionShapeC::GetShapeIndexSafe"),
              " shape index was out of bounds for function: ", functionName,
              ". Index was: ", index);
  return false;
}

RefC<rbShape> RigidCollisionShapeC::GetShapeComponent(int index) const {
  if (!IsComponentIndexValid(index)) {
    GetShapeIndexSafe("RigidCollisionShapeC::GetShapeComponent", index);
    // An empty reference tells the caller there is no such part.
    return RefC<rbShape>();
  }
  return RefC<rbShape>(parts_[index]);
}

bool RigidCollisionShapeC::GetElasticityAndFrictionAreSafe(float elasticity, float friction,
                                                           const char* functionName) const {
  const char* method = VP_METHOD("RigidCollisionShapeC::GetElasticityAndFrictionAreSafe");
  // The negated tests also catch NaN, because every comparison with NaN is false. Friction 0.5
  // with elasticity 1.2 passes the first test and fails the second.
  if (!(friction >= 0.0f)) {
    ReportError(method, " friction when calling ", functionName,
                " cannot be less than 0, friction was: ", friction);
    return false;
  }
  if (!(elasticity >= 0.0f && elasticity <= 1.0f)) {
    ReportError(method, " elasticity when calling ", functionName,
                " cannot be less than 0 or more than 1.0f, elasticity was: ", elasticity);
    return false;
  }
  return true;
}

// Steps 4 to 6 of adding a part, once the library shape exists.
int RigidCollisionShapeC::FinishPart(rbShape* shape, float elasticity, float friction,
                                     const char* safeName) {
  // The body is woken before the new part is attached, so a sleeping body takes part in the next
  // step with its changed shape.
  rbBodyWake(body_);
  // New parts take the component's current mask, so a mask set before a part is added still
  // applies to that part.
  shape->layers = layers_;
  parts_.push_back(shape);
  // A part added while the component is in the world joins it at once; otherwise the world
  // would keep colliding the body without it until the next removal and insertion.
  if (inWorld_) rbSpaceInsertShape(world_, shape);
  // Bad material values are reported, but the part stays added with whatever elasticity and
  // friction the library gave it.
  if (GetElasticityAndFrictionAreSafe(elasticity, friction, safeName)) {
    shape->e = elasticity;
    rbBodyWake(body_);
    shape->u = friction;
  }
  // The new part is last, so its index is the count minus one. The failure paths return the count
  // itself, which IsComponentIndexValid rejects.
  return GetNumComponents() - 1;
}

int RigidCollisionShapeC::AddCircleShape(float x, float y, float radius, float elasticity,
                                         float friction) {
  const char* method = "RigidCollisionShapeC::AddCircleShape";
  if (!(radius > 0.0f)) {
    ReportError(
        VP_METHOD(method),
        " radius cannot be negative or 0 in RigidCollisionShapeC::AddCircleShape. Radius was: ",
        radius);
    // The count is one past the last valid index, so a caller who uses it as a part index is
    // refused.
    return GetNumComponents();
  }
  if (!FiniteOrReport(method, Finite(x) && Finite(y) && Finite(radius))) return GetNumComponents();
  // Circles have no vertex list; the empty entry keeps vertexLists_ aligned with parts_ and marks
  // the part as a circle for SetComponentScale.
  vertexLists_.emplace_back();
  rbShape* shape = rbCircleShapeCreate(body_, radius, rbV(x, y));
  return FinishPart(shape, elasticity, friction, "RigidCollisonObjectC::AddCircleShape");
}

int RigidCollisionShapeC::AddBoxShape(float width, float height, float elasticity, float friction) {
  if (!(width > 0.0f && height > 0.0f && Finite(width) && Finite(height))) {
    ReportError(VP_METHOD("RigidCollisionShapeC::AddBoxShape"),
                " width or height cannot be negative or 0 in RigidCollisionShapeC::AddBoxShape. "
                "Dimensons were: (",
                width, ", ", height, ")");
    return GetNumComponents();
  }
  const float w = width / 2.0f;
  const float h = height / 2.0f;
  // The corners around the body origin: width 4 and height 2 give (-2,1), (2,1), (2,-1) and
  // (-2,-1). These unscaled corners are what ReplaceVerts later scales or offsets.
  vertexLists_.push_back({{-w, h}, {w, h}, {w, -h}, {-w, -h}});
  rbShape* shape = rbBoxShapeCreate(body_, width, height);
  return FinishPart(shape, elasticity, friction, "RigidCollisonShapeC::AddBoxShape");
}

int RigidCollisionShapeC::AddSegmentShape(const Vector2& a, const Vector2& b, float thickness,
                                          float elasticity, float friction) {
  const char* method = VP_METHOD("RigidCollisionShapeC::AddSegmentShape");
  if (!(thickness > 0.0f && Finite(thickness))) {
    ReportError(method,
                " thickness cannot be negative or 0 in RigidCollisionShapeC::AddSegmentShape. "
                "Thickness was: (",
                thickness, ")");
    return GetNumComponents();
  }
  // A segment of zero length has no normal; the library would fill the world with NaN.
  if (!Finite(a) || !Finite(b) || a == b) {
    ReportError(method,
                " unable to allocate new segment shape from the rigid-body library in "
                "RigidCollisionShapeC::AddSegmentShape()!");
    return GetNumComponents();
  }
  // Segments also get an empty list, which keeps the indices aligned.
  vertexLists_.emplace_back();
  rbShape* shape = rbSegShapeCreate(body_, Widen(a), Widen(b), thickness);
  return FinishPart(shape, elasticity, friction, "RigidCollisionShapeC::AddSegmentShape");
}

int RigidCollisionShapeC::AddTriangleShape(const Vector2& p1, const Vector2& p2, const Vector2& p3,
                                           float elasticity, float friction) {
  // The list is pushed before validation and popped again on failure, so parts_ and vertexLists_
  // always have the same length.
  vertexLists_.push_back({p1, p2, p3});
  const rbVec2 verts[3] = {Widen(p1), Widen(p2), Widen(p3)};
  // Besides the library's winding test, a triangle needs an area: collinear or repeated points
  // leave edges without a normal.
  const double twiceArea = rbVecCross(rbVecSub(verts[1], verts[0]), rbVecSub(verts[2], verts[0]));
  // A negative cross product is required, meaning clockwise order with y up. For (0,0), (0,1),
  // (1,0): (0,1)×(1,0) = 0·0 − 1·1 = −1, which is accepted; listing the same points in the other
  // order gives +1, which is refused.
  const bool valid =
      Finite(p1) && Finite(p2) && Finite(p3) && rbPolyValidate(verts, 3) && twiceArea < 0.0;
  if (!valid) {
    ReportError(VP_METHOD("RigidCollisionShapeC::AddTriangleShape"),
                " unable to allocate new triangle shape from the rigid-body library in "
                "RigidCollisionShapeC::AddTriangleShape() (check winding order)!");
    vertexLists_.pop_back();
    return GetNumComponents();
  }
  rbShape* shape = rbPolyShapeCreate(body_, verts, rbV(0.0, 0.0));
  return FinishPart(shape, elasticity, friction, "RigidCollisonShapeC::AddTriangleShape");
}

// ---- Part geometry and material ----------------------------------------------------------------

void RigidCollisionShapeC::ReplaceVerts(int index, float xScale, float yScale, float xOffset,
                                        float yOffset) {
  // New vertices are always built from the list stored when the part was added, so changes never
  // compound. Scaling by 2 and then by 3 gives three times the original, not six, and an offset
  // call discards an earlier scale, and the reverse.
  const std::vector<Vector2>& list = vertexLists_[index];
  std::vector<rbVec2> verts(list.size());
  for (size_t i = 0; i < list.size(); i++)
    verts[i] = rbV(list[i].x * xScale + xOffset, list[i].y * yScale + yOffset);
  rbPolyShapeReplaceVerts(parts_[index], static_cast<int>(verts.size()), verts.data(),
                          rbV(0.0, 0.0));
}

bool RigidCollisionShapeC::SetComponentScale(int index, float xScale, float yScale) {
  const char* method = "RigidCollisionShapeC::SetComponentScale";
  if (!IsComponentIndexValid(index)) {
    GetShapeIndexSafe(method, index);
    return false;
  }
  rbShape* part = parts_[index];
  // Segments have neither a radius nor a vertex list to scale.
  if (part->klass->kind == rbSegShapeKind) {
    ReportError(VP_METHOD(method), " cannot scale component with index: ", index,
                ", it is a segment");
    // invalidScale_ records only whether the latest scale call was refused; a later valid call
    // clears it.
    invalidScale_ = 1;
    return false;
  }
  // An empty list here means a circle, because segments were turned away above.
  const bool circle = vertexLists_[index].empty();
  // Zero scales would collapse a polygon's edges or a circle's radius.
  const bool usable =
      Finite(xScale) && Finite(yScale) && xScale >= 0.0f && yScale >= 0.0f &&
      (circle ? (xScale > 0.0f || yScale > 0.0f) : (xScale > 0.0f && yScale > 0.0f));
  if (!usable) {
    ReportError(VP_METHOD(method),
                " invalid scale passed to CollisionShapeC::SetComponentScale(): ", xScale, ", ",
                yScale);
    invalidScale_ = 1;
    return false;
  }
  invalidScale_ = 0;
  if (circle) {
    // The larger scale becomes the radius itself: scale (1.5, 3) sets radius 3.
    rbCircleShapeChangeRadius(part, xScale > yScale ? xScale : yScale);
    return true;
  }
  ReplaceVerts(index, xScale, yScale, 0.0f, 0.0f);
  rbSpaceRefreshShape(world_, part);
  return true;
}

bool RigidCollisionShapeC::SetComponentOffset(int index, float xOffset, float yOffset) {
  const char* method = "RigidCollisionShapeC::SetComponentOffset";
  if (!IsComponentIndexValid(index)) {
    GetShapeIndexSafe(method, index);
    return false;
  }
  if (!(xOffset >= 0.0f && yOffset >= 0.0f && Finite(xOffset) && Finite(yOffset))) {
    ReportError(VP_METHOD(method),
                " invalid scale passed to CollisionShapeC::SetComponentOffset(): ", xOffset, ", ",
                yOffset);
    return false;
  }
  // Circles and segments keep empty lists, so only triangles and boxes can be offset.
  if (vertexLists_[index].empty()) {
    ReportError(VP_METHOD(method),
                " called RigidCollisionShapeC::SetComponentOffset() with index: ", index,
                " referring to a component that does not have a vertex list");
    return false;
  }
  ReplaceVerts(index, 1.0f, 1.0f, xOffset, yOffset);
  return true;
}

bool RigidCollisionShapeC::SetComponentFriction(int index, float friction) {
  const char* method = "RigidCollisionShapeC::SetComponentFriction";
  if (!IsComponentIndexValid(index)) {
    GetShapeIndexSafe(method, index);
    return false;
  }
  // Elasticity 0 always passes, so only friction is checked here; the next method does the
  // reverse.
  if (!GetElasticityAndFrictionAreSafe(0.0f, friction, method)) return false;
  rbBodyWake(body_);
  parts_[index]->u = friction;
  return true;
}

bool RigidCollisionShapeC::SetComponentElasticity(int index, float elasticity) {
  if (!IsComponentIndexValid(index)) {
    GetShapeIndexSafe("RigidCollisionShapeC::SetComponentElasticity", index);
    return false;
  }
  if (!GetElasticityAndFrictionAreSafe(elasticity, 0.0f,
                                       "RigidCollisionShapeC::SetComponentElasticit"))
    return false;
  parts_[index]->e = elasticity;
  return true;
}

bool RigidCollisionShapeC::SetSurfaceVelocity(int index, const Vector2& v) {
  const char* method = "RigidCollisionShapeC::SetSurfaceVelocity";
  // Only the range is checked here, not whether the stored part pointer is null.
  if (index < 0 || index >= GetNumComponents()) {
    ReportError(VP_METHOD(method),
                " shape index is invalid in call to: SetSurfaceVelocity(): ", index);
    return false;
  }
  if (!FiniteOrReport(method, Finite(v))) return false;
  rbBodyWake(body_);
  parts_[index]->surfaceV = Widen(v);
  return true;
}

bool RigidCollisionShapeC::GetPointQuery(const Vector2& point, float& distance, Vector2& nearest,
                                         int& index) const {
  if (parts_.empty()) {
    ReportError(VP_METHOD("RigidCollisionShapeC::GetPointQuery"),
                " cannot perform point query on a collision body with no shapes!");
    return false;
  }
  rbNearestHit best{};
  // -1 means no part has been looked at yet, so the first part is always taken as a starting
  // point.
  int bestIndex = -1;
  for (size_t i = 0; i < parts_.size(); i++) {
    rbShape* part = parts_[i];
    // Parts outside the world have never had their world geometry computed.
    if (part->space == nullptr) rbShapeRefresh(part, body_->p, body_->rot);
    rbNearestHit hit;
    rbShapeNearestPoint(part, Widen(point), &hit);
    if (bestIndex < 0 || hit.distance > best.distance) {
      best = hit;
      bestIndex = static_cast<int>(i);
    }
  }
  // The out parameters are written only when there is at least one part, because an empty list
  // returns early.
  distance = static_cast<float>(best.distance);
  nearest = {static_cast<float>(best.point.x), static_cast<float>(best.point.y)};
  index = bestIndex;
  return best.distance <= 0.0;
}

// ---- Layers and group --------------------------------------------------------------------------

void RigidCollisionShapeC::ApplyLayers() {
  for (rbShape* part : parts_) {
    // Each part's body is woken, so a sleeping body sees the new filter on the next step.
    rbBodyWake(part->body);
    part->layers = layers_;
  }
}

bool CollisionLayerInRange(uint32_t layer) {
  // Layer 31 is the top bit of the 32-bit mask; a shift by 32 or more would have no defined
  // result.
  if (layer <= 31) return true;
  ReportError(VP_METHOD("CallFuncOnLayerSet"), " cannot use value: ", layer,
              ". Only up to layer 31 allowed in call to CallFuncOnLayerSet()");
  return false;
}

void RigidCollisionShapeC::SetLayers(uint32_t mask) {
  layers_ = mask;
  ApplyLayers();
}

void RigidCollisionShapeC::EnableLayer(uint32_t layer) {
  // An out-of-range layer leaves the mask unchanged, but the mask is still copied to the parts
  // again.
  if (CollisionLayerInRange(layer)) layers_ |= 1u << layer;
  ApplyLayers();
}

void RigidCollisionShapeC::DisableLayer(uint32_t layer) {
  if (CollisionLayerInRange(layer)) layers_ &= ~(1u << layer);
  ApplyLayers();
}

void RigidCollisionShapeC::SetLayer(uint32_t layer) {
  // The mask is cleared first, so SetLayer(40) reports and leaves the shape on no layer at all,
  // whereas SetLayer(3) leaves exactly 0x8.
  layers_ = 0;
  if (CollisionLayerInRange(layer)) layers_ = 1u << layer;
  ApplyLayers();
}

void RigidCollisionShapeC::EnableAllLayers() { SetLayers(kAllLayers); }

void RigidCollisionShapeC::DisableAllLayers() { SetLayers(0); }

void RigidCollisionShapeC::EnableMaskExceptionLayer(uint32_t layer) {
  // Exception layers are only stored here and are not copied to the parts; they are read back
  // through GetMaskExceptionLayers.
  if (CollisionLayerInRange(layer)) maskExceptionLayers_ |= 1u << layer;
}

void RigidCollisionShapeC::DisableMaskExceptionLayer(uint32_t layer) {
  if (CollisionLayerInRange(layer)) maskExceptionLayers_ &= ~(1u << layer);
}

// All parts get the same group through SetGroup, so the first part stands for all of them; with no
// parts the answer is 0.
uint32_t RigidCollisionShapeC::GetGroup() const { return parts_.empty() ? 0 : parts_[0]->group; }

bool RigidCollisionShapeC::SetGroup(uint32_t group) {
  if (parts_.empty()) {
    ReportError(VP_METHOD("RigidCollisionShapeC::SetGroup"),
                " cannot call to RigidCollisionShapeC::EnableLayer() on a shape with no objects!");
    return false;
  }
  for (rbShape* part : parts_) {
    rbBodyWake(part->body);
    part->group = group;
  }
  return true;
}

void RigidCollisionShapeC::GetHostIds(int32_t& hostId1, int32_t& hostId2) const {
  hostId1 = hostId1_;
  hostId2 = hostId2_;
}

// ---- Body state --------------------------------------------------------------------------------

bool RigidCollisionShapeC::IsAwake() const { return !rbBodyIsAsleep(body_); }

Vector4 RigidCollisionShapeC::GetPosition() const {
  // The fourth component 1 marks the result as a point rather than a direction.
  return {static_cast<float>(body_->p.x), static_cast<float>(body_->p.y), 0.0f, 1.0f};
}

float RigidCollisionShapeC::GetRotation() const { return static_cast<float>(body_->a); }

Vector4 RigidCollisionShapeC::GetVelocity() const {
  return {static_cast<float>(body_->v.x), static_cast<float>(body_->v.y), 0.0f, 1.0f};
}

float RigidCollisionShapeC::GetAngularVelocity() const { return static_cast<float>(body_->w); }

float RigidCollisionShapeC::GetMass() const { return static_cast<float>(body_->m); }

float RigidCollisionShapeC::GetMomentOfInertia() const { return static_cast<float>(body_->i); }

Vector2 RigidCollisionShapeC::WorldToBodySpace(const Vector2& point) const {
  const rbVec2 d = rbVecSub(Widen(point), body_->p);
  const rbVec2 r = body_->rot;
  // Applies the inverse of the body's rotation, with rot as (cos, sin). For a body at (10,0)
  // turned 90°, rot is (0,1), and the world point (10,1) gives d = (0,1), which becomes (1,0) in
  // body space.
  return {static_cast<float>(d.x * r.x + d.y * r.y), static_cast<float>(d.y * r.x - d.x * r.y)};
}

Vector2 RigidCollisionShapeC::BodyToWorldSpace(const Vector2& point) const {
  const rbVec2 w = rbBodyLocalToWorld(body_, Widen(point));
  return {static_cast<float>(w.x), static_cast<float>(w.y)};
}

void RigidCollisionShapeC::Activate() { rbBodyWake(body_); }

void RigidCollisionShapeC::WakeUp() {
  if (HasBody("RigidCollisionShapeC::WakeUp",
              " called RigidCollisionShapeC::WakeUp() on NULL body!"))
    rbBodyWake(body_);
}

bool RigidCollisionShapeC::SetPosition(const Vector2& point) {
  if (!FiniteOrReport("RigidCollisionShapeC::SetPosition", Finite(point))) return false;
  rbBodyMoveTo(body_, Widen(point));
  // Moving the body directly does not update its parts' world geometry, so they are refreshed at
  // once.
  Reindex();
  return true;
}

bool RigidCollisionShapeC::SetVelocity(const Vector2& v) {
  if (!FiniteOrReport("RigidCollisionShapeC::SetVelocity", Finite(v))) return false;
  // Woken first, so a sleeping body does not ignore the new velocity.
  rbBodyWake(body_);
  body_->v = Widen(v);
  return true;
}

bool RigidCollisionShapeC::SetAngularVelocity(float w) {
  if (!FiniteOrReport("RigidCollisionShapeC::SetAngularVelocity", Finite(w))) return false;
  rbBodyWake(body_);
  body_->w = w;
  return true;
}

bool RigidCollisionShapeC::SetRotation(float angle) {
  if (!FiniteOrReport("RigidCollisionShapeC::SetRotation", Finite(angle))) return false;
  rbBodyTurnTo(body_, angle);
  return true;
}

bool RigidCollisionShapeC::SetMass(float mass) {
  if (!(mass > 0.0f && Finite(mass))) {
    ReportError(VP_METHOD("RigidCollisionShapeC::SetMass"),
                " mass must be a finite number above 0, mass was: ", mass);
    return false;
  }
  rbBodyChangeMass(body_, mass);
  return true;
}

bool RigidCollisionShapeC::SetMomentOfInertia(float moment) {
  const char* method = VP_METHOD("RigidCollisionShapeC::SetMomentOfInertia");
  // -1 is handled before the negative test, because otherwise that test would refuse it.
  if (moment == -1.0f) {
    rbBodyChangeMoment(body_, INFINITY);
    return true;
  }
  if (moment < 0.0f) {
    ReportError(method, " moment of inertia cannot be set below 0!");
    return false;
  }
  // Catches 0, NaN and +infinity; a zero moment is one of the values the library cannot take.
  if (!(moment > 0.0f && Finite(moment))) {
    ReportError(
        method,
        " moment of inertia must be a finite number above 0 (or -1 for an infinite moment), was: ",
        moment);
    return false;
  }
  rbBodyChangeMoment(body_, moment);
  return true;
}

bool RigidCollisionShapeC::ApplyImpulse(const Vector2& impulse, const Vector2& offset) {
  if (!FiniteOrReport("RigidCollisionShapeC::ApplyImpulse", Finite(impulse) && Finite(offset)))
    return false;
  rbBodyAddImpulse(body_, Widen(impulse), Widen(offset));
  return true;
}

bool RigidCollisionShapeC::ApplyForce(const Vector2& force, const Vector2& offset) {
  if (!FiniteOrReport("RigidCollisionShapeC::ApplyForce", Finite(force) && Finite(offset)))
    return false;
  rbBodyAddForce(body_, Widen(force), Widen(offset));
  return true;
}

void RigidCollisionShapeC::ResetForces() {
  rbBodyWake(body_);
  body_->f = rbV(0.0, 0.0);
  body_->t = 0.0;
  // Linear velocity is zeroed along with force and torque, while angular velocity is left
  // unchanged.
  body_->v = rbV(0.0, 0.0);
}

// ---- Response proxy and bases ------------------------------------------------------------------

void RigidCollisionShapeC::SetResponseProxy(CollisionShapeC& proxy) {
  // Any CollisionShapeC can be passed in, but only a rigid one has a body; for anything else the
  // cast gives null and the call is refused below.
  auto* other = dynamic_cast<RigidCollisionShapeC*>(&proxy);
  rbBody* proxyBody = other ? other->body_ : nullptr;
  if (body_ == nullptr || proxyBody == nullptr) {
    ReportError(VP_METHOD("RigidCollisionShapeC::SetResponseProxy"),
                " called RigidCollisionShapeC::SetResponseProxy(), passing in a proxy that had no "
                "body OR the callee "
                "had no body!");
    return;
  }
  // A proxy in another world would outlive its deletion there, still receiving impulses.
  if (other->world_ != world_) {
    ReportError(VP_METHOD("RigidCollisionShapeC::SetResponseProxy"),
                " cannot use a shape of another collision space as a response proxy");
    return;
  }
  rbBodySetResponseProxy(body_, proxyBody);
  // The flag is set on the proxy, not on the caller. Nothing here, including RemoveResponseProxy,
  // ever clears it.
  other->proxyTarget_ = true;
}

void RigidCollisionShapeC::SetIsResponseProxy(bool flag) {
  if (HasBody("RigidCollisionShapeC::SetIsResponseProxy",
              " called RigidCollisionShapeC::SetResponseProxy(), passing in a proxy that had no "
              "body OR the callee "
              "had no body!"))
    rbBodySetIsProxy(body_, flag);
}

void RigidCollisionShapeC::RemoveResponseProxy() {
  if (HasBody("RigidCollisionShapeC::RemoveResponseProxy",
              " called RigidCollisionShapeC::RemoveResponseProxy(), on a shape that had no body!"))
    rbBodyResetResponseProxy(body_);
}

// The four basis setters share this routine and its report.
bool RigidCollisionShapeC::SetBasis(void (*set)(rbBody*, rbVec2, rbVec2), const Vector2& u,
                                    const Vector2& v) {
  // One method name serves all four setters, so a report does not tell which of the four was
  // called.
  const char* method = "RigidCollisionShapeC::SetResponseProxyBasisX";
  if (!HasBody(
          method,
          " called RigidCollisionShapeC::SetResponseProxyBasisA(), on a shape that had no body!"))
    return false;
  if (!FiniteOrReport(method, Finite(u) && Finite(v))) return false;
  set(body_, Widen(u), Widen(v));
  return true;
}

bool RigidCollisionShapeC::SetResponseProxyBasisA(const Vector2& u, const Vector2& v) {
  return SetBasis(rbBodySetResponseProxyBasisA, u, v);
}

bool RigidCollisionShapeC::SetResponseProxyBasisB(const Vector2& u, const Vector2& v) {
  return SetBasis(rbBodySetResponseProxyBasisB, u, v);
}

bool RigidCollisionShapeC::SetGravityBasisA(const Vector2& u, const Vector2& v) {
  return SetBasis(rbBodySetGravityBasisA, u, v);
}

bool RigidCollisionShapeC::SetGravityBasisB(const Vector2& u, const Vector2& v) {
  return SetBasis(rbBodySetGravityBasisB, u, v);
}
