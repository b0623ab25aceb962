#pragma once
// A projection space: the shapes one light (or one vision cone) currently sees, with what was
// derived from each for that light: its shadow wedge (projection volume), its shadow triangles
// for the renderer, and the copy of the shape's transform they were built from. Derived data sits
// in arrays parallel to the reference slots, so an update touches only shapes that moved and the
// renderer reads the triangles where they lie.
//
// The space holds non-owning references: shapes live in the light space's object cache, whose
// owner removes a shape from every space before it goes.

#include <bitset>
#include <cstdint>
#include <vector>

#include "foundation/handle.h"
#include "foundation/reference_cache.h"
#include "foundation/vector.h"
#include "scene/light_quad.h"
#include "scene/projection_shape.h"

class ProjectionSpaceC {
 public:
  // The transform a slot's derived data was last built from. The zero scale of a fresh slot
  // matches no shape, so the first update always builds it.
  struct StoredTransformC {
    Vector4 position{};
    float rotation = 0.0f;
    Vector2 scale{0.0f, 0.0f};
  };

  ProjectionSpaceC(uint32_t uniqueId, HostIdC host) : uniqueId_(uniqueId), host_(host) {
    shadowLayers_.set();
  }
  virtual ~ProjectionSpaceC() = default;
  ProjectionSpaceC(const ProjectionSpaceC&) = default;
  ProjectionSpaceC& operator=(const ProjectionSpaceC&) = default;

  // The slot the shape took, or -1 (null reference, or the shape is already here).
  virtual int32_t AddProjectionShape(RefC<ProjectionShapeC> shape);
  virtual void RemoveProjectionShape(RefC<ProjectionShapeC> shape);

  void SetPosition(const Vector4& position);
  void SetRange(float range);
  void SetAngle(float angle);
  // Clamped to pi: a half-angle beyond it means nothing more.
  void SetArcRange(float arcRange);
  void SetSourceRadius(float radius) { sourceRadius_ = radius; }
  void EnableShadowLayer(unsigned int bit);
  void DisableShadowLayer(unsigned int bit);
  void SetGenerateGeometry(bool on) { generateGeometry_ = on; }

  // Narrower than pi by 0.05: a half-angle that close to pi lights as a full circle.
  bool IsCone() const { return static_cast<double>(arcRange_) < 3.09159265; }
  Vector2 GetDirection() const;
  // How much of a circle of radius r at `point` the cone reaches, falling off across its edge.
  float GetConeFactor(const Vector2& point, float radius) const;

  // Something the light's gather depends on changed outside the settings above (its quad): the
  // next update rebuilds and regathers.
  void MarkChanged() {
    dirty_ = true;
    upToDate_ = false;
  }
  void MarkUpToDate() {
    previousPosition_ = position_;
    upToDate_ = true;
  }
  bool NeedsUpdate() const { return !(position_ == previousPosition_) || !upToDate_; }

  // Removes every shape whose bounding circle no longer reaches the quad.
  void CullShapes(const LightQuadC& quad);
  // Rebuilds the volume (and geometry) of every shape that moved, or of all when the space did.
  void UpdateProjections();
  // One record and opacity per shape with an outline, in slot order; the records stay valid
  // until the space changes.
  void GetProjectionGeometry(std::vector<const ShadowGeometryC*>& records,
                             std::vector<float>& opacities) const;
  void Unlock(std::vector<RefC<ProjectionShapeC>>& shapes);
  virtual void Release();

  const Vector4& GetPosition() const { return position_; }
  const Vector4& GetPreviousPosition() const { return previousPosition_; }
  float GetRange() const { return range_; }
  float GetAngle() const { return angle_; }
  float GetArcRange() const { return arcRange_; }
  float GetSourceRadius() const { return sourceRadius_; }
  const std::bitset<32>& GetShadowLayers() const { return shadowLayers_; }
  bool IsDirty() const { return dirty_; }
  bool IsUpToDate() const { return upToDate_; }
  bool IsAlive() const { return alive_; }
  bool IsLocked() const { return locked_; }
  int32_t GetShapeCount() const { return shapeCount_; }
  uint32_t GetUniqueId() const { return uniqueId_; }
  const HostIdC& GetHostIds() const { return host_; }
  bool HasShape(const RefC<ProjectionShapeC>& shape) const;
  uint32_t GetSlotCount() const { return shapes_.size(); }
  // The shape in a slot (empty when the slot is free or past the end).
  const ProjectionShapeC* ShapeAt(uint32_t slot) const;
  // A slot past the end reads as an empty volume or record.
  const ProjectionCornersC& GetVolume(uint32_t slot) const;
  const ShadowGeometryC& GetGeometry(uint32_t slot) const;

 protected:
  ProjectionShapeC* ShapeAtMutable(uint32_t slot);
  // Appends default entries for a new slot or resets a reused one; false for a slot past the
  // end of the arrays, which the reference cache never hands out.
  bool PrepareSlot(uint32_t slot);

  VorurozezReferenceCacheC<ProjectionShapeC> shapes_;
  std::vector<ProjectionCornersC> volumes_;
  std::vector<ShadowGeometryC> geometry_;
  std::vector<StoredTransformC> stored_;
  Vector4 position_{};
  Vector4 previousPosition_{};
  float range_ = 10.0f;
  bool dirty_ = false;
  int32_t shapeCount_ = 0;
  uint32_t uniqueId_;
  bool alive_ = true;
  bool locked_ = false;
  HostIdC host_;
  float sourceRadius_ = 0.0f;
  float angle_ = 0.0f;
  float arcRange_ = 3.1415927f;
  std::bitset<32> shadowLayers_;
  bool generateGeometry_ = true;
  bool upToDate_ = false;
};
