/*
 * Keeps two per-slot arrays beside the base projection space's shapes. Occlusion is the
 * opacity-weighted share of a shape's query area that lies inside the other shapes' volumes,
 * capped at 1. Intensity is a linear distance falloff times the light's cone factor.
 * ComputeOcclusion first builds a three-line wedge for each outlined occluder, so that shapes
 * plainly outside can skip the exact area measure. LockOcclusionInfluence copies the results out
 * for shapes with query geometry and sets the lock, and Release empties all three arrays.
 */
#include "scene/occlusion_space.h"

#include <algorithm>
#include <cmath>

#include "foundation/config.h"
#include "foundation/streams.h"

// A negative slot from the base is passed on without touching the arrays. The arrays only ever
// grow: slot 5 with size 3 resizes both to 6. A reused slot is reset to 0, so it never keeps the
// previous shape's values.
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

namespace {

// A line through a with unit direction; false for a line of no length.
bool UnitLine(const Vector4& a, const Vector4& b, Vector2& start, Vector2& direction) {
  start = {a.x, a.y};
  direction = {b.x - a.x, b.y - a.y};
  const float length = std::sqrt(Dot2(direction, direction));
  // The negated comparison rejects a NaN length as well as zero.
  if (!(length > 0.0f)) return false;
  direction = direction * (1.0f / length);
  return true;
}

// Positive when v turns counter-clockwise from d; its size is v's distance from the line when d is
// a unit vector.
float Cross(const Vector2& d, const Vector2& v) { return d.x * v.y - d.y * v.x; }

// Far enough from a line that rounding cannot put a circle on its other side.
constexpr float kSlack = 1e-3f;

}  // namespace

// The near edge runs p0 to p1, the left side p0 to p3 and the right side p1 to p2. The && stops at
// the first degenerate line and leaves the later lines unset, so only `usable` tells whether they
// can be read.
OcclusionSpaceC::WedgeLinesC OcclusionSpaceC::LinesOf(const ProjectionCornersC& volume) {
  const auto& p = volume.points;
  WedgeLinesC lines;
  lines.usable = UnitLine(p[0], p[1], lines.nearA, lines.nearDir) &&
                 UnitLine(p[0], p[3], lines.leftA, lines.leftDir) &&
                 UnitLine(p[1], p[2], lines.rightA, lines.rightDir);
  return lines;
}

bool OcclusionSpaceC::PlainlyOutside(const WedgeLinesC& wedge, const Vector2& centre,
                                     float radius) {
  // An unusable wedge never skips, so the shape falls through to the exact measure.
  if (!wedge.usable) return false;
  // Radius 10 gives a reach of 10.011. The near test uses only kSlack on the centre, while a side
  // test needs the whole circle past its line.
  const float reach = radius * 1.001f + kSlack;
  // In front of the near edge, or wholly outside one of the side lines.
  return Cross(wedge.nearDir, centre - wedge.nearA) > kSlack ||
         Cross(wedge.leftDir, centre - wedge.leftA) < -reach ||
         Cross(wedge.rightDir, centre - wedge.rightA) > reach;
}

void OcclusionSpaceC::ComputeOcclusion() {
  // Capped by the array size, so a slot the base counts but the arrays never grew to is not
  // indexed.
  const uint32_t slots = std::min<uint32_t>(GetSlotCount(), uint32_t(occlusion_.size()));
  if (logicalCasting_) {
    wedges_.resize(slots);
    for (uint32_t j = 0; j < slots; ++j) {
      const ProjectionShapeC* occluder = ShapeAt(j);
      // Reset before the skip, so an occluder pointer from an earlier call cannot survive in a
      // slot that now casts nothing.
      wedges_[j] = WedgeLinesC{};
      if (occluder == nullptr || !occluder->HasOutline()) continue;
      wedges_[j] = LinesOf(volumes_[j]);
      wedges_[j].occluder = occluder;
    }
  }
  for (uint32_t i = 0; i < slots; ++i) {
    const ProjectionShapeC* shape = ShapeAt(i);
    if (shape == nullptr || !shape->HasQueryGeometry()) continue;
    if (!logicalCasting_) {
      // With casting off, every shape counts as unshadowed and the wedges are not rebuilt.
      occlusion_[i] = 0.0f;
      continue;
    }
    const Vector2 centre{shape->GetPosition().x, shape->GetPosition().y};
    const float radius = shape->GetMaxQueryRadius();
    float sum = 0.0f;
    // The loop stops once the sum reaches 1, since more would be capped away. For example, two
    // occluders of opacity 0.8 each covering 0.75 add 0.6 + 0.6 = 1.2, which is stored as 1, and a
    // third occluder is never measured.
    for (uint32_t j = 0; j < slots && sum < 1.0f; ++j) {
      const ProjectionShapeC* occluder = wedges_[j].occluder;
      if (j == i || occluder == nullptr) continue;
      if (PlainlyOutside(wedges_[j], centre, radius)) continue;  // it would add 0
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
      // A shape without query geometry is counted as fully lit.
      intensity_[i] = 1.0f;
      continue;
    }
    const Vector4& p = shape->GetPosition();
    const float dx = p.x - position_.x;
    const float dy = p.y - position_.y;
    // With range 100, a shape 50 away has t = 0.5 and gets half the cone factor; at 150 away t
    // clamps to 1 and the intensity is 0.
    const float t = std::min(std::sqrt(dx * dx + dy * dy) / range_, 1.0f);
    intensity_[i] = (1.0f - t) * GetConeFactor({p.x, p.y}, shape->GetQueryRadius());
  }
}

void OcclusionSpaceC::LockOcclusionInfluence(std::vector<RefC<ProjectionShapeC>>& shapes,
                                             std::vector<float>& occlusion,
                                             std::vector<float>& intensity) {
  // A second lock leaves the output lists untouched; the report happens only in checked builds.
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
  // The three lists stay index-aligned, but shapes without query geometry are left out, so a list
  // index is not a slot number.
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
    // Shapes without query geometry keep the 0 set when they were added, because ComputeOcclusion
    // skips them, so any threshold of 0 or more includes them.
    if (shape != nullptr && occlusion_[i] <= threshold) hosts.push_back(&shape->GetHostIds());
  }
}

// wedges_ holds raw occluder pointers, so it is emptied together with the shapes.
void OcclusionSpaceC::Release() {
  ProjectionSpaceC::Release();
  occlusion_.clear();
  intensity_.clear();
  wedges_.clear();
}
