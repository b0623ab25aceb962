#pragma once
// The projection space of a light that also measures its shapes: per shape, how much of its
// query area lies in the shadows of the others (occlusion, 0 to 1) and how strongly the light
// reaches it (intensity, falling off with distance and across the cone's edge). The light space
// turns both into each object's illumination.

#include <cstdint>
#include <vector>

#include "scene/projection_space.h"

class OcclusionSpaceC : public ProjectionSpaceC {
 public:
  using ProjectionSpaceC::ProjectionSpaceC;

  int32_t AddProjectionShape(RefC<ProjectionShapeC> shape) override;

  void ComputeOcclusion();
  void ComputeIntensity();
  // Fills the three lists, one entry per shape with query geometry, and locks the space until
  // Unlock.
  void LockOcclusionInfluence(std::vector<RefC<ProjectionShapeC>>& shapes,
                              std::vector<float>& occlusion, std::vector<float>& intensity);
  // The host ids of the shapes whose occlusion is at most `threshold`.
  void GetShapesWithinThreshold(std::vector<const HostIdC*>& hosts, float threshold) const;

  void Release() override;

  void SetLogicalCasting(bool on) { logicalCasting_ = on; }
  bool GetLogicalCasting() const { return logicalCasting_; }
  // 0 for a slot past the end.
  float GetOcclusion(uint32_t slot) const {
    return slot < occlusion_.size() ? occlusion_[slot] : 0.0f;
  }
  float GetIntensity(uint32_t slot) const {
    return slot < intensity_.size() ? intensity_[slot] : 0.0f;
  }

 private:
  // A volume's three bounding lines as unit directions, for a quick test of which shapes can lie
  // in it at all. Only plainly outside shapes are skipped; the rest get the exact measure.
  struct WedgeLinesC {
    const ProjectionShapeC* occluder = nullptr;  // null: the slot casts no shadow
    bool usable = false;
    Vector2 nearA, nearDir, leftA, leftDir, rightA, rightDir;
  };
  static WedgeLinesC LinesOf(const ProjectionCornersC& volume);
  static bool PlainlyOutside(const WedgeLinesC& wedge, const Vector2& centre, float radius);

  std::vector<WedgeLinesC> wedges_;  // per slot, rebuilt by every ComputeOcclusion
  std::vector<float> occlusion_;
  std::vector<float> intensity_;
  bool logicalCasting_ = true;
};
