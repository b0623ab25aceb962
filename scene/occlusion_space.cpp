#include "scene/occlusion_space.h"

#include <algorithm>
#include <cmath>

#include "foundation/config.h"
#include "foundation/streams.h"

int32_t OcclusionSpaceC::AddProjectionShape(RefC<ProjectionShapeC> shape) {
  const int32_t slot = ProjectionSpaceC::AddProjectionShape(shape);
  if (slot < 0) return slot;
  const auto index = static_cast<std::size_t>(slot);
  if (index >= occlusion_.size()) {
    occlusion_.resize(index + 1, 0.0f);
    intensity_.resize(index + 1, 0.0f);
  }
  occlusion_[index] = 0.0f;
  intensity_[index] = 0.0f;
  return slot;
}

void OcclusionSpaceC::ComputeOcclusion() {
  const uint32_t slots = std::min<uint32_t>(GetSlotCount(), uint32_t(occlusion_.size()));
  for (uint32_t i = 0; i < slots; ++i) {
    const ProjectionShapeC* shape = ShapeAt(i);
    if (shape == nullptr || !shape->HasQueryGeometry()) continue;
    if (!logicalCasting_) {
      occlusion_[i] = 0.0f;
      continue;
    }
    float sum = 0.0f;
    for (uint32_t j = 0; j < slots && sum < 1.0f; ++j) {
      if (j == i) continue;
      const ProjectionShapeC* occluder = ShapeAt(j);
      if (occluder == nullptr || !occluder->HasOutline()) continue;
      sum += shape->GetNormalizedAreaContainedInVolume(volumes_[j]) * occluder->GetOpacity();
    }
    occlusion_[i] = std::min(sum, 1.0f);
  }
}

void OcclusionSpaceC::ComputeIntensity() {
  // Without range the light reaches nothing, and the distance falloff would divide by it.
  if (!logicalCasting_ || !(range_ > 0.0f)) return;
  const uint32_t slots = std::min<uint32_t>(GetSlotCount(), uint32_t(intensity_.size()));
  for (uint32_t i = 0; i < slots; ++i) {
    const ProjectionShapeC* shape = ShapeAt(i);
    if (shape == nullptr) continue;
    if (!shape->HasQueryGeometry()) {
      intensity_[i] = 1.0f;
      continue;
    }
    const Vector4& p = shape->GetPosition();
    const float dx = p.x - position_.x;
    const float dy = p.y - position_.y;
    const float t = std::min(std::sqrt(dx * dx + dy * dy) / range_, 1.0f);
    intensity_[i] = (1.0f - t) * GetConeFactor({p.x, p.y}, shape->GetQueryRadius());
  }
}

void OcclusionSpaceC::LockOcclusionInfluence(std::vector<RefC<ProjectionShapeC>>& shapes,
                                             std::vector<float>& occlusion,
                                             std::vector<float>& intensity) {
  if (locked_) {
    if constexpr (kChecked) {
      ReportError(VP_METHOD("OcclusionSpaceC::LockOcclusionInfluence"),
                  " cannot lock an already locked space in call to "
                  "OcclusionSpaceC::LockOcclusionInfluence()");
    }
    return;
  }
  shapes.clear();
  occlusion.clear();
  intensity.clear();
  const uint32_t slots = std::min<uint32_t>(GetSlotCount(), uint32_t(occlusion_.size()));
  for (uint32_t i = 0; i < slots; ++i) {
    const ProjectionShapeC* shape = ShapeAt(i);
    if (shape == nullptr || !shape->HasQueryGeometry()) continue;
    shapes.push_back(shapes_[i]);
    occlusion.push_back(occlusion_[i]);
    intensity.push_back(intensity_[i]);
  }
  locked_ = true;
}

void OcclusionSpaceC::GetShapesWithinThreshold(std::vector<const HostIdC*>& hosts,
                                               float threshold) const {
  hosts.clear();
  hosts.reserve(std::size_t(shapeCount_));
  const uint32_t slots = std::min<uint32_t>(GetSlotCount(), uint32_t(occlusion_.size()));
  for (uint32_t i = 0; i < slots; ++i) {
    const ProjectionShapeC* shape = ShapeAt(i);
    if (shape != nullptr && occlusion_[i] <= threshold) hosts.push_back(&shape->GetHostIds());
  }
}
