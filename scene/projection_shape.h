#pragma once
// Projection shapes: the occluders of the 2-D lights. A shape is an outline (the edges that cast
// its shadow) placed by a transform, an opacity, and optional query circles whose area can be
// measured against another shape's shadow, which is how the light space tells how lit an object
// is. The light space creates them (LightSpaceObjectC) and lights refer to them through
// non-owning references; a shape never belongs to a light.

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/analytic_circle.h"
#include "foundation/handle.h"
#include "foundation/outline.h"
#include "foundation/shape_transform.h"
#include "foundation/spatial_hash.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "space/debug_drawable.h"

// The shadow wedge behind a shape: 0 near-left, 1 near-right, 2 far-right, 3 far-left. Points 4
// to 7 are kept for the outline operations' sake and stay at their defaults.
struct ProjectionCornersC {
  std::array<Vector4, 8> points{};
};

// The shadow triangles of one shape as the shadow pass draws them: world-space vertices, three
// indices per triangle into `vertices`, one weight and one stencil word (the shape's stencil
// layers) per vertex.
struct ShadowGeometryC {
  std::vector<Vector2> vertices;
  std::vector<uint32_t> indices;
  std::vector<float> weights;
  std::vector<uint32_t> stencilWords;
};

class ProjectionShapeC : public DebugDrawableC {
 public:
  using OutlineT = OutlineC<CommonIntersectionC>;

  // `host` is the owning object's unique id and object index.
  ProjectionShapeC(uint32_t uniqueId, HostIdC host) : uniqueId_(uniqueId), host_(host) {
    shadowLayers_.set();
  }
  ~ProjectionShapeC() override = default;
  ProjectionShapeC(const ProjectionShapeC&) = default;
  ProjectionShapeC& operator=(const ProjectionShapeC&) = default;

  virtual void Release();

  // The radius of a circle about the position that holds the scaled outline and the query
  // circles (1 stands in for the outline when there is none).
  float GetBoundingRadius() const;

  void SetOpacity(float opacity);
  void SetGroup(int group) { group_ = group; }
  void SetFrontFaceProjection(bool on) { frontFaceProjection_ = on; }
  void EnableShadowLayer(unsigned int bit);
  void DisableShadowLayer(unsigned int bit);
  void EnableStencilLayer(unsigned int bit);
  void DisableStencilLayer(unsigned int bit);

  // Query circles are centred on the position; the last one added sets the query radius.
  void AddQueryCircle(float radius);
  void AddTriangle(const Vector2& a, const Vector2& b, const Vector2& c);
  // An edge casts when the light is on its right (y up): an outline wound clockwise casts from
  // its far side only and the shape itself stays lit; one wound the other way shades itself.
  void AddEdge(const Vector2& a, const Vector2& b);

  // Groups keep a light's own objects out of its shadows: equal non-zero groups never interact.
  bool InteractsWithGroup(int group) const { return group_ == 0 || group == 0 || group_ != group; }

  void GenerateProjectionVolume(ProjectionCornersC& corners, const Vector4& light) const;
  void GenerateProjectionGeometry(ShadowGeometryC& geometry, const Vector4& light,
                                  float sourceRadius, float range) const;
  // The share of the query area inside the wedge `corners` (another shape's volume).
  float GetNormalizedAreaContainedInVolume(const ProjectionCornersC& corners) const;

  const Vector4& GetPosition() const { return position_; }
  const Vector2& GetScale() const { return scale_; }
  float GetRotation() const { return rotation_; }
  float GetOpacity() const { return opacity_; }
  int GetGroup() const { return group_; }
  bool GetFrontFaceProjection() const { return frontFaceProjection_; }
  uint32_t GetUniqueId() const { return uniqueId_; }
  const HostIdC& GetHostIds() const { return host_; }
  uint32_t GetSlotIndex() const { return slotIndex_; }
  void SetSlotIndex(uint32_t index) { slotIndex_ = index; }
  bool IsAlive() const { return alive_; }
  bool HasOutline() const { return !outline_.edges.empty(); }
  bool HasQueryGeometry() const { return !queryGeometry_.empty(); }
  float GetQueryRadius() const { return queryRadius_; }
  float GetMaxQueryRadius() const { return maxQueryRadius_; }
  float GetTotalQueryArea() const { return totalQueryArea_; }
  const OutlineT& GetOutline() const { return outline_; }
  const std::bitset<32>& GetShadowLayers() const { return shadowLayers_; }
  const std::bitset<8>& GetStencilLayers() const { return stencilLayers_; }
  const HandleC<SpatialEntityC>& GetHashHandle() const { return hashHandle_; }
  ShapeTransformC GetTransform() const {
    return {position_.x, position_.y, rotation_, mirror_, scale_.x, scale_.y};
  }

 protected:
  float AreaFractionBeyond(const Vector2& a, const Vector2& b, int side) const;
  float CentreFractionBeyond(const Vector2& a, const Vector2& b, int side) const;
  // True when every query circle lies wholly on the near side of the line (none of it beyond).
  bool WhollyShort(const Vector2& a, const Vector2& b, int side) const;

  OutlineT outline_;
  // Shared between copies: the circles never change once added.
  std::vector<std::shared_ptr<const AnalyticComponentC>> queryGeometry_;
  float totalQueryArea_ = 0.0f;
  float queryRadius_ = 0.0f;
  float maxQueryRadius_ = 0.0f;  // of all the circles; the last one sets queryRadius_
  Vector4 position_{};
  float rotation_ = 0.0f;
  Vector2 scale_{1.0f, 1.0f};
  float opacity_ = 1.0f;
  uint32_t uniqueId_;
  HostIdC host_;
  int group_ = 0;
  bool frontFaceProjection_ = false;
  uint32_t slotIndex_ = 0;
  bool alive_ = true;
  std::bitset<32> shadowLayers_;
  HandleC<SpatialEntityC> hashHandle_;
  uint8_t mirror_ = 0;
  std::bitset<8> stencilLayers_;
};
VP_CLASS_NAME(ProjectionShapeC)
