/*
 * Keeps the shapes one light sees and the shadow data derived from each, in arrays indexed by the
 * slot the reference cache assigns. PrepareSlot keeps all three arrays in step whenever a shape is
 * added or removed. Changes to position, range, angle or arc, and removals, raise dirty_, which
 * rebuilds every volume; angle, arc and removal also clear upToDate_, which asks for a regather.
 * UpdateProjections rebuilds only slots whose shape moved unless dirty_ is set, then clears it.
 * The renderer then reads triangles in place through GetProjectionGeometry, and GetConeFactor
 * tells how much of a shape a cone light reaches.
 */
#include "scene/projection_space.h"

#include <algorithm>
#include <cmath>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "scene/layer_bits.h"

namespace {

constexpr float kPi = 3.1415927f;

}  // namespace

bool ProjectionSpaceC::PrepareSlot(uint32_t slot) {
  // A fresh slot's zero-scale stored transform makes the next update build it, so adding a shape
  // needs no dirty flag.
  if (slot == volumes_.size()) {
    volumes_.emplace_back();
    geometry_.emplace_back();
    stored_.emplace_back();
    return true;
  }
  if (slot > volumes_.size()) return false;
  volumes_[slot] = ProjectionCornersC{};
  geometry_[slot] = ShadowGeometryC{};
  stored_[slot] = StoredTransformC{};
  return true;
}

int32_t ProjectionSpaceC::AddProjectionShape(RefC<ProjectionShapeC> shape) {
  // Only the first add reserves, giving each parallel array room for 64 slots before any
  // reallocation.
  if (volumes_.capacity() == 0) {
    volumes_.reserve(64);
    geometry_.reserve(64);
    stored_.reserve(64);
  }
  const uint32_t slot = shapes_.AddReference(shape);
  if (slot == kNoIndex) return -1;
  // Undoing the reference on failure keeps the cache and the arrays in step.
  if (!PrepareSlot(slot)) {
    shapes_.RemoveReference(shape);
    return -1;
  }
  ++shapeCount_;
  return static_cast<int32_t>(slot);
}

void ProjectionSpaceC::RemoveProjectionShape(RefC<ProjectionShapeC> shape) {
  const uint32_t slot = shapes_.RemoveReference(shape);
  if (slot == kNoIndex) {
    if constexpr (kChecked) {
      ReportError(VP_METHOD("ProjectionSpaceC::RemoveProjectionShape"),
                  " removal was unsucessful in call to ProjectionSpaceC::RemoveProjectionShape() "
                  "shape index was: ",
                  shape.IsNull() ? 0u : shape.GetPtr()->GetUniqueId());
    }
    return;
  }
  // Resetting the slot drops the departed shape's wedge and triangles; dirty_ and upToDate_ then
  // force a full rebuild and a regather.
  PrepareSlot(slot);
  --shapeCount_;
  dirty_ = true;
  upToDate_ = false;
}

void ProjectionSpaceC::SetPosition(const Vector4& position) {
  // Only dirty_ is set here, because NeedsUpdate already sees a moved position through
  // previousPosition_.
  if (!(position == position_)) dirty_ = true;
  position_ = position;
}

void ProjectionSpaceC::SetRange(float range) {
  if (range != range_) dirty_ = true;
  range_ = range;
}

void ProjectionSpaceC::SetAngle(float angle) {
  if (angle != angle_) {
    dirty_ = true;
    upToDate_ = false;
  }
  angle_ = angle;
}

void ProjectionSpaceC::SetArcRange(float arcRange) {
  if (arcRange != arcRange_) {
    dirty_ = true;
    upToDate_ = false;
  }
  // The comparison uses the unclamped value, so setting the same value above pi again still marks
  // the space changed.
  arcRange_ = std::min(arcRange, kPi);
}

void ProjectionSpaceC::EnableShadowLayer(unsigned int bit) {
  SetLayerBit(shadowLayers_, bit, true);
}
void ProjectionSpaceC::DisableShadowLayer(unsigned int bit) {
  SetLayerBit(shadowLayers_, bit, false);
}

Vector2 ProjectionSpaceC::GetDirection() const { return {std::cos(angle_), std::sin(angle_)}; }

float ProjectionSpaceC::GetConeFactor(const Vector2& point, float radius) const {
  if (!IsCone()) return 1.0f;
  Vector2 u{point.x - position_.x, point.y - position_.y};
  const float dist = std::sqrt(Dot2(u, u));
  // A circle that holds the light, or a point on the light, is always fully lit.
  if (dist < radius || dist == 0.0f) return 1.0f;
  Vector2Normalize(u);
  Vector2 f = GetDirection();
  Vector2Normalize(f);
  // Rounding can carry a dot product of unit vectors past 1, where acos has no value.
  const float a = std::acos(std::clamp(Dot2(f, u), -1.0f, 1.0f));
  const float h = std::asin(std::clamp(radius / dist, -1.0f, 1.0f));
  if (a >= h + arcRange_) return 0.0f;
  // A point (no radius) inside the cone is fully lit; there is no edge width to fall off over.
  if (h <= 0.0f) return 1.0f;
  // Linear falloff across the circle's angular width 2h. With arc 0.5, radius 1 at distance 2 (h
  // about 0.524) and 0.8 off the direction, (0.524 + 0.5 - 0.8) / 1.047 gives about 0.21.
  return std::min((h + arcRange_ - a) / (2.0f * h), 1.0f);
}

bool ProjectionSpaceC::HasShape(const RefC<ProjectionShapeC>& shape) const {
  return !shape.IsNull() && shapes_.GetReferenceIndex(shape) != kNoIndex;
}

ProjectionShapeC* ProjectionSpaceC::ShapeAtMutable(uint32_t slot) {
  if (slot >= shapes_.size()) return nullptr;
  RefC<ProjectionShapeC>& shape = shapes_[slot];
  return shape.IsNull() ? nullptr : shape.GetPtr();
}

const ProjectionShapeC* ProjectionSpaceC::ShapeAt(uint32_t slot) const {
  // Shares the lookup with the mutable version; nothing is written through it.
  return const_cast<ProjectionSpaceC*>(this)->ShapeAtMutable(slot);
}

const ProjectionCornersC& ProjectionSpaceC::GetVolume(uint32_t slot) const {
  static const ProjectionCornersC kEmpty{};
  return slot < volumes_.size() ? volumes_[slot] : kEmpty;
}

const ShadowGeometryC& ProjectionSpaceC::GetGeometry(uint32_t slot) const {
  static const ShadowGeometryC kEmpty{};
  return slot < geometry_.size() ? geometry_[slot] : kEmpty;
}

void ProjectionSpaceC::CullShapes(const LightQuadC& quad) {
  // The size is read again at every step: removal never shrinks the slots, but a derived
  // space's removal might.
  for (uint32_t slot = 0; slot < shapes_.size(); ++slot) {
    const ProjectionShapeC* shape = ShapeAt(slot);
    if (shape == nullptr) continue;
    const Vector4& p = shape->GetPosition();
    if (!quad.OverlapsCircle({p.x, p.y}, shape->GetBoundingRadius())) {
      RemoveProjectionShape(shapes_[slot]);
    }
  }
}

void ProjectionSpaceC::UpdateProjections() {
  for (uint32_t slot = 0; slot < shapes_.size() && slot < stored_.size(); ++slot) {
    const ProjectionShapeC* shape = ShapeAt(slot);
    if (shape == nullptr || !shape->HasOutline()) continue;
    // Shapes sharing no shadow layer with the space are skipped and keep their stored transform
    // and derived data as they were.
    if ((shape->GetShadowLayers() & shadowLayers_).none()) continue;
    StoredTransformC& stored = stored_[slot];
    bool changed = false;
    // Only position, scale and rotation are compared; any other change to a shape is rebuilt only
    // when the space is dirty.
    if (!(stored.position == shape->GetPosition())) {
      stored.position = shape->GetPosition();
      changed = true;
    }
    if (!(stored.scale == shape->GetScale())) {
      stored.scale = shape->GetScale();
      changed = true;
    }
    if (stored.rotation != shape->GetRotation()) {
      stored.rotation = shape->GetRotation();
      changed = true;
    }
    if (!dirty_ && !changed) continue;
    shape->GenerateProjectionVolume(volumes_[slot], position_);
    if (generateGeometry_)
      shape->GenerateProjectionGeometry(geometry_[slot], position_, sourceRadius_, range_);
  }
  // upToDate_ is left alone; only MarkUpToDate sets it, after the gather.
  dirty_ = false;
}

void ProjectionSpaceC::GetProjectionGeometry(std::vector<const ShadowGeometryC*>& records,
                                             std::vector<float>& opacities) const {
  records.clear();
  opacities.clear();
  records.reserve(std::size_t(shapeCount_));
  opacities.reserve(std::size_t(shapeCount_));
  for (uint32_t slot = 0; slot < shapes_.size() && slot < geometry_.size(); ++slot) {
    const ProjectionShapeC* shape = ShapeAt(slot);
    // Every shape with an outline gets a record, including those UpdateProjections skipped for
    // their layers; records and opacities are pushed together, so equal indices name the same
    // shape.
    if (shape == nullptr || !shape->HasOutline()) continue;
    records.push_back(&geometry_[slot]);
    opacities.push_back(shape->GetOpacity());
  }
}

void ProjectionSpaceC::Unlock(std::vector<RefC<ProjectionShapeC>>& shapes) {
  if (!locked_ && kChecked) {
    ReportError(VP_METHOD("ProjectionSpaceC::Unlock"),
                " cannot unlock an unlocked projection space in call to "
                "ProjectionSpaceC::Unlock()");
  }
  // The caller's list is emptied whether or not the space was locked.
  shapes.clear();
  locked_ = false;
}

void ProjectionSpaceC::Release() {
  // A fresh cache drops every reference, and the cleared arrays let slots start again from zero.
  shapes_ = VorurozezReferenceCacheC<ProjectionShapeC>{};
  volumes_.clear();
  geometry_.clear();
  stored_.clear();
  shapeCount_ = 0;
  alive_ = false;
}
