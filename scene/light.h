#pragma once
// Lights: 2-D point and cone lights of an area (or the vision cones of its AI). A light is a
// colour over a range, an optional cone (angle and half-angle), the quad inside which the
// lighting pass draws it, the settings the lighting and post passes read, and its own occlusion
// space with the light objects it currently sees. The light space owns the lights and drives
// them each frame (cull, sync the quad, gather occluders, rebuild shadows, illuminate).

#include <bitset>
#include <cstdint>
#include <vector>

#include "foundation/frustum.h"
#include "foundation/handle.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "graphics/buffer_pool.h"
#include "scene/light_quad.h"
#include "scene/light_space_object.h"
#include "scene/occlusion_space.h"
#include "scene/rgba.h"
#include "space/debug_drawable.h"
#include "space/debug_shapes.h"

// The sprite depths a light reaches until a script sets its range: it lights a pixel whose
// sprite's depth lies within them.
inline constexpr float kLightDefaultLowDepth = -30.0f;
inline constexpr float kLightDefaultHighDepth = 5.0f;

class LightC : public DebugDrawableC {
 public:
  using ObjectHandleC = HandleC<LightSpaceObjectC>;

  LightC(uint32_t uniqueId, HostIdC host) : space_(uniqueId, host) {}
  ~LightC() override = default;
  LightC(const LightC&) = default;
  LightC& operator=(const LightC&) = default;

  // ---- Settings
  void SetPosition(const Vector4& position) { space_.SetPosition(position); }
  void SetRange(float range) { space_.SetRange(range); }
  void SetAngle(float angle) { space_.SetAngle(angle); }
  void SetArcRange(float arcRange) { space_.SetArcRange(arcRange); }
  void SetSourceRadius(float radius) { space_.SetSourceRadius(radius); }
  // Alpha is always 1.
  void SetColor(const RgbaC& color) { color_ = {color.r, color.g, color.b, 1.0f}; }
  void SetGoochWarm(const RgbaC& color) { goochWarm_ = color; }
  void SetGoochCool(const RgbaC& color) { goochCool_ = color; }
  void SetGroup(int group) { group_ = group; }
  void SetVolumetricOpacity(float opacity) { volumetricOpacity_ = opacity; }
  void SetVolumetricRange(float range) { volumetricRange_ = range; }
  void SetShadowOpacity(float opacity) { shadowOpacity_ = opacity; }
  void SetLogicalCasting(bool on) { space_.SetLogicalCasting(on); }
  void SetVolumeDepth(float depth) { volumeDepth_ = depth; }
  void SetDepthRange(float nearDepth, float farDepth) { depthRange_ = {nearDepth, farDepth}; }
  void EnableShadowLayer(unsigned int bit) { space_.EnableShadowLayer(bit); }
  void DisableShadowLayer(unsigned int bit) { space_.DisableShadowLayer(bit); }
  void EnableStencilLayer(unsigned int bit);
  void DisableStencilLayer(unsigned int bit);
  void SetQuadAutoSync(bool on) { autoQuadSync_ = on; }
  // Scripted quads hold only while auto sync is off; otherwise the next update overwrites them.
  void SetQuadPosition(float x, float y);
  void SetQuadRotation(float rotation);
  void SetQuadScale(float width, float height);
  void SetRenderTargets(const PixelBufferHandlePair& targets) { renderTargets_ = targets; }
  void ResetRenderTargets();

  // ---- Queries
  bool GetHasColor() const { return color_.r != 0.0f || color_.g != 0.0f || color_.b != 0.0f; }
  // Drawn at all: lit over some range, or a visible volume.
  bool IsActive() const {
    return (space_.GetRange() > 0.0f && GetHasColor()) || volumetricOpacity_ != 0.0f;
  }
  // Feeds the illumination of light objects.
  bool CastsLogically() const {
    return space_.GetLogicalCasting() && space_.GetRange() > 0.0f && GetHasColor();
  }
  bool IsCulled(const FrustumPlanes& planes) const;
  float GetQuadRadius() const { return quad_.Radius(); }
  bool QuadOverlapsCircle(const Vector2& centre, float radius) const {
    return quad_.OverlapsCircle(centre, radius);
  }
  bool QuadOverlapsShape(const ProjectionShapeC& shape) const;
  bool HasOccluder(const ObjectHandleC& object) const;
  const PixelBufferHandlePair& GetRenderTargets() const { return renderTargets_; }
  // The shadow triangles of every occluder with an outline and its opacity, for the renderer.
  void GetProjectionGeometry(std::vector<const ShadowGeometryC*>& records,
                             std::vector<float>& opacities) const {
    space_.GetProjectionGeometry(records, opacities);
  }
  // The host ids of the occluders that are at most `threshold` in shadow (vision queries).
  void GetShapesWithinThreshold(std::vector<const HostIdC*>& hosts, float threshold) const {
    space_.GetShapesWithinThreshold(hosts, threshold);
  }

  const Vector4& GetPosition() const { return space_.GetPosition(); }
  float GetRange() const { return space_.GetRange(); }
  float GetAngle() const { return space_.GetAngle(); }
  float GetArcRange() const { return space_.GetArcRange(); }
  float GetSourceRadius() const { return space_.GetSourceRadius(); }
  bool GetLogicalCasting() const { return space_.GetLogicalCasting(); }
  const RgbaC& GetColor() const { return color_; }
  const RgbaC& GetGoochWarm() const { return goochWarm_; }
  const RgbaC& GetGoochCool() const { return goochCool_; }
  int GetGroup() const { return group_; }
  float GetVolumetricOpacity() const { return volumetricOpacity_; }
  float GetVolumetricRange() const { return volumetricRange_; }
  float GetShadowOpacity() const { return shadowOpacity_; }
  float GetVolumeDepth() const { return volumeDepth_; }
  const Vector2& GetDepthRange() const { return depthRange_; }
  const std::bitset<8>& GetStencilLayers() const { return stencilLayers_; }
  const LightQuadC& GetQuad() const { return quad_; }
  bool GetQuadAutoSync() const { return autoQuadSync_; }
  uint32_t GetUniqueId() const { return space_.GetUniqueId(); }
  const HostIdC& GetHostIds() const { return space_.GetHostIds(); }
  bool IsAlive() const { return space_.IsAlive(); }
  bool NeedsUpdate() const { return space_.NeedsUpdate(); }
  void MarkUpToDate() { space_.MarkUpToDate(); }
  const OcclusionSpaceC& GetSpace() const { return space_; }
  OcclusionSpaceC& GetSpace() { return space_; }

  // ---- Work of the light space's update
  void CullShapes() { space_.CullShapes(quad_); }
  // Fits the quad to the light: a square of side 2 * range, or the box around the cone.
  void SyncQuad();
  void RefreshQuad();
  void GatherOccluders(const ObjectHandleC* first, const ObjectHandleC* last);
  void AddOccluder(const ObjectHandleC& object);
  void RemoveOccluder(const ObjectHandleC& object);
  void RecomputeShadows();
  void UpdateProjections() { space_.UpdateProjections(); }
  void ComputeOcclusion() { space_.ComputeOcclusion(); }
  void ComputeIntensity() { space_.ComputeIntensity(); }
  // Adds this light's share to the illumination of every occluder with query circles.
  void AccumulateLogicalLight();
  // The light's position, its range and its quad's reach.
  void DebugDraw(DebugShapeQueueC& queue) const;
  // Frees the working lists, the occlusion space and the pooled targets.
  void Release();

 private:
  void WarnQuadWhileAutoSync() const;

  std::vector<RefC<ProjectionShapeC>> influenceShapes_;
  std::vector<float> influenceOcclusion_;
  std::vector<float> influenceIntensity_;
  OcclusionSpaceC space_;
  PixelBufferHandlePair renderTargets_;
  int group_ = 0;
  RgbaC goochWarm_{0.8f, 0.8f, 0.0f, 1.0f};
  RgbaC goochCool_{0.0f, 0.0f, 1.0f, 1.0f};
  RgbaC color_{0.0f, 0.0f, 0.0f, 1.0f};
  float volumetricOpacity_ = 0.0f;
  float volumetricRange_ = 1.0f;
  float shadowOpacity_ = 0.0f;
  Vector2 depthRange_{kLightDefaultLowDepth, kLightDefaultHighDepth};
  LightQuadC quad_;
  bool autoQuadSync_ = true;
  float volumeDepth_ = 0.0f;
  std::bitset<8> stencilLayers_;
};
VP_CLASS_NAME(LightC)
