/*
 * Implements LightC's scripted quad overrides and its per-frame work on top of its occlusion
 * space. The quad is the light's working area: SyncQuad fits it to the range or cone, CullShapes
 * trims the held shapes by it, and GatherOccluders adds only objects whose bounding circle
 * overlaps it. RecomputeShadows then rebuilds the space's projections, occlusion and intensity.
 * AccumulateLogicalLight reads those lists under the space's lock to light the occluders.
 */
#include "scene/light.h"

#include <cmath>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "scene/layer_bits.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f;

float Length(const Vector2& v) { return std::sqrt(Dot2(v, v)); }

}  // namespace

void LightC::EnableStencilLayer(unsigned int bit) { SetLayerBit(stencilLayers_, bit, true); }
void LightC::DisableStencilLayer(unsigned int bit) { SetLayerBit(stencilLayers_, bit, false); }

void LightC::WarnQuadWhileAutoSync() const {
  // The warning is given only in checked builds and under the shared stream lock. The setter still
  // writes the quad and marks the space changed.
  if (kChecked && autoQuadSync_) {
    StreamLockC lock(StreamMutex());
    gWarningStream << "WARNING: setting position of light quad when auto quad sync is active, "
                      "function will not work"
                   << LineEnd;
  }
}

void LightC::SetQuadPosition(float x, float y) {
  WarnQuadWhileAutoSync();
  quad_.centreX = x;
  quad_.centreY = y;
  space_.MarkChanged();
}

void LightC::SetQuadRotation(float rotation) {
  WarnQuadWhileAutoSync();
  quad_.rotation = rotation;
  space_.MarkChanged();
}

void LightC::SetQuadScale(float width, float height) {
  WarnQuadWhileAutoSync();
  quad_.width = width;
  quad_.height = height;
  space_.MarkChanged();
}

void LightC::ResetRenderTargets() {
  renderTargets_.second.Invalidate();
  renderTargets_.first.Invalidate();
}

// The light is tested as a circle: its position and range while the quad is synced, otherwise the
// scripted quad's centre and radius.
bool LightC::IsCulled(const FrustumPlanes& planes) const {
  Vector2 centre{GetPosition().x, GetPosition().y};
  float radius = GetRange();
  if (!autoQuadSync_) {
    centre = {quad_.centreX, quad_.centreY};
    radius = GetQuadRadius();
  }
  for (const Plane& plane : planes) {
    const float s = plane.a * centre.x + plane.b * centre.y + plane.d;
    // s * |s| < -r * r holds exactly when s < -r, so a circle is culled only when it lies wholly
    // behind one plane. Example with r = 2: s = -3 gives -9 < -4, culled; s = -1 gives -1, kept.
    if (std::fabs(s) * s < -radius * radius) return true;
  }
  return false;
}

bool LightC::QuadOverlapsShape(const ProjectionShapeC& shape) const {
  const Vector4& p = shape.GetPosition();
  return quad_.OverlapsCircle({p.x, p.y}, shape.GetBoundingRadius());
}

bool LightC::HasOccluder(const ObjectHandleC& object) const {
  const LightSpaceObjectC* shape = object.IsValid() ? object.operator->() : nullptr;
  if (shape == nullptr) return false;
  // RefC takes a non-const pointer, so the const lookup casts constness away only to build the
  // key.
  return space_.HasShape(RefC<ProjectionShapeC>(const_cast<LightSpaceObjectC*>(shape)));
}

void LightC::SyncQuad() {
  const Vector2 p{GetPosition().x, GetPosition().y};
  const float r = GetRange();
  if (!space_.IsCone()) {
    // A point light's quad is the unrotated square around it; range 10 gives a 20 by 20 quad.
    quad_ = {p.x, p.y, 0.0f, 2.0f * r, 2.0f * r};
    return;
  }
  const float angle = GetAngle();
  const float arc = GetArcRange();
  const Vector2 f{std::cos(angle), std::sin(angle)};
  // One edge of the cone, at full range.
  const Vector2 s = Vector2{f.x * std::cos(arc) - f.y * std::sin(arc),
                            f.x * std::sin(arc) + f.y * std::cos(arc)} *
                    r;
  const Vector2 e = p + f * r;
  // Past a quarter turn the cone's edge points backwards, so the quad is stretched from q, behind
  // the light, to the tip e, and is 2 * range across.
  if (arc > kQuarterTurn) {
    // Wider than a quarter turn: the cone reaches behind the light.
    const Vector2 q = p + Vector2ProjectOnto(f, s);
    const Vector2 centre = (q + e) * 0.5f;
    quad_ = {centre.x, centre.y, angle, Length(e - q), 2.0f * r};
  } else {
    const Vector2 centre = (p + e) * 0.5f;
    // The cross product of f and s is range * sin(arc), so the quad is range long and 2 * range *
    // sin(arc) across. Example: range 10, arc pi/6 gives a 10 by 10 quad centred 5 ahead of the
    // light.
    quad_ = {centre.x, centre.y, angle, r, 2.0f * std::fabs(f.x * s.y - f.y * s.x)};
  }
}

void LightC::RefreshQuad() {
  CullShapes();
  if (autoQuadSync_) SyncQuad();
}

void LightC::GatherOccluders(const ObjectHandleC* first, const ObjectHandleC* last) {
  for (const ObjectHandleC* it = first; it != last; ++it) {
    LightSpaceObjectC* object = it->IsValid() ? it->operator->() : nullptr;
    if (object == nullptr) continue;
    // Group 0 means no group; otherwise objects of the light's own group never cast its shadows.
    if (group_ != 0 && object->GetGroup() == group_) continue;
    // Shapes already held are skipped, so each occluder is added once.
    if (space_.HasShape(RefC<ProjectionShapeC>(object))) continue;
    if (QuadOverlapsShape(*object)) AddOccluder(*it);
  }
}

void LightC::AddOccluder(const ObjectHandleC& object) {
  object.DebugAssertValid();
  // In unchecked builds an invalid handle is ignored after the assert.
  if (!object.IsValid()) return;
  space_.AddProjectionShape(RefC<ProjectionShapeC>(object.operator->()));
}

void LightC::RemoveOccluder(const ObjectHandleC& object) {
  object.DebugAssertValid();
  if (!object.IsValid()) return;
  space_.RemoveProjectionShape(RefC<ProjectionShapeC>(object.operator->()));
}

void LightC::RecomputeShadows() {
  // With zero shadow opacity the projections and occlusion are left as they were, but intensity is
  // still recomputed.
  if (shadowOpacity_ != 0.0f) {
    space_.UpdateProjections();
    space_.ComputeOcclusion();
  }
  space_.ComputeIntensity();
}

void LightC::AccumulateLogicalLight() {
  space_.LockOcclusionInfluence(influenceShapes_, influenceOcclusion_, influenceIntensity_);
  for (std::size_t i = 0; i < influenceShapes_.size(); ++i) {
    auto* object = influenceShapes_[i].CastPtr<LightSpaceObjectC>();
    if (object == nullptr) continue;
    // Each share is the colour times the unoccluded part times the intensity. Example: occlusion
    // 0.25, intensity 0.8 gives k = 0.6, so a red of 1 adds 0.6.
    const float k = (1.0f - influenceOcclusion_[i]) * influenceIntensity_[i];
    object->AddIllumination(color_.r * k, color_.g * k, color_.b * k);
  }
  // The lists filled by the lock stay valid only until this unlock.
  space_.Unlock(influenceShapes_);
}

void LightC::Release() {
  influenceShapes_.clear();
  influenceOcclusion_.clear();
  influenceIntensity_.clear();
  space_.Release();
  ResetRenderTargets();
}

void LightC::DebugDraw(DebugShapeQueueC& queue) const {
  const Vector4& p = GetPosition();
  PushDebugFilledCircle(queue, p.x, p.y, 0.5f, color_.r, color_.g, color_.b, 0.5f);
  PushDebugCircle(queue, p.x, p.y, GetRange(), color_.r, color_.g, color_.b, 0.25f);
  if (autoQuadSync_) {
    PushDebugCircle(queue, p.x, p.y, GetRange(), color_.r, color_.g, color_.b, 0.25f);
  } else {
    PushDebugCircle(queue, quad_.centreX, quad_.centreY, GetQuadRadius(), color_.r, color_.g,
                    color_.b, 0.25f);
  }
}
