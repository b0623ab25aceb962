#pragma once
// The light objects of a light space: projection shapes that scripts create on their objects,
// entered in the light space's hash, that cast shadows with their outline and gather
// illumination through their query circles.

#include <cstdint>

#include "foundation/handle.h"
#include "foundation/spatial_hash.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "scene/projection_shape.h"
#include "scene/rgba.h"
#include "space/debug_shapes.h"

class LightSpaceObjectC : public ProjectionShapeC {
 public:
  LightSpaceObjectC(uint32_t uniqueId, HostIdC host) : ProjectionShapeC(uniqueId, host) {}

  // Stores the transform and moves the hash entity; a change marks the entity so that the next
  // hash update re-files it and dirties the cells around it.
  void SetTransform(const Vector4& position, float rotation, float scaleX, float scaleY);
  void SetTransform(const Vector2& position, float rotation, float scaleX, float scaleY);
  // Refreshes the hash entity from the stored transform (after the outline or circles grew).
  void SetTransform();

  void SetQueryCircle(float radius);
  // Offsets are not supported: they grow the box instead of moving it, with a warning.
  void AddBoxToInternal(float width, float height, float offsetX, float offsetY);
  void AddBoxToInternalMinMax(float minX, float minY, float maxX, float maxY);

  void SetHashHandle(const HandleC<SpatialEntityC>& handle) { hashHandle_ = handle; }
  HandleC<SpatialEntityC>& HashHandle() { return hashHandle_; }

  // A disc over the query circle in the illumination colour; nothing without query circles.
  void DebugDraw(DebugShapeQueueC& queue) const;

  const RgbaC& GetIllumination() const { return illumination_; }
  void SetIllumination(const RgbaC& illumination) { illumination_ = illumination; }
  void AddIllumination(float r, float g, float b) {
    illumination_.r += r;
    illumination_.g += g;
    illumination_.b += b;
  }

 private:
  void PlaceHashEntity(const Vector4& position, float scaleX, float scaleY);

  RgbaC illumination_{0.0f, 0.0f, 0.0f, 1.0f};
};
VP_CLASS_NAME(LightSpaceObjectC)
