#pragma once
// Outlines: chains of 2-D edges in a shape's local frame, the collision outline of a sprite frame
// and the occluder of a projection shape. Placed by a shape transform, an outline answers which
// two corners bound the shadow a light casts, which triangles form that shadow, and where a ray
// crosses its edges.

#include <cstdint>
#include <vector>

#include "foundation/shape_transform.h"
#include "foundation/vector.h"

// The intersection policy of the geometry classes; it carries no state.
class CommonIntersectionC {};

// One crossing found by a ray test. The two host fields are left 0 for the caller to fill.
struct RayHitC {
  float x = 0.0f;
  float y = 0.0f;
  float distanceSq = 0.0f;
  float normalX = 0.0f;
  float normalY = 0.0f;
  int32_t hostA = 0;
  int32_t hostB = 0;
};

template <class Policy>
class BaseGeometryC {
 public:
  virtual ~BaseGeometryC() = default;

  // Writes corners[0..3]: the two silhouette corners, then the far points of the second and
  // the first.
  virtual void GetProjectionCorners(const ShapeTransformC& transform, Vector4 light,
                                    Vector4* corners) const = 0;
  // Appends the shadow triangles of every edge turned away from the light.
  virtual void BuildProjectionGeometry(const ShapeTransformC& transform, const Vector2& light,
                                       float extrusion, std::vector<Vector2>& vertices,
                                       std::vector<uint32_t>& indices,
                                       std::vector<float>& values) const = 0;
  // Normalises `direction` in place. A maximum distance of -1 means unlimited.
  virtual bool TestRayIntersection(const ShapeTransformC& transform, const Vector2& origin,
                                   Vector3& direction, float maxDistance,
                                   std::vector<RayHitC>& hits) const = 0;
  virtual void Release();
};

struct OutlineEdgeC {
  float midX, midY;
  float normalX, normalY;
  float length;
  float ax, ay;
  float bx, by;
};

template <class Policy>
class OutlineC : public BaseGeometryC<Policy> {
 public:
  void AddEdge(float ax, float ay, float bx, float by);
  void AddTriangle(const Vector2& a, const Vector2& b, const Vector2& c);
  // Counter-clockwise in a y-up frame, so the normals point into the box.
  void AddBoxCorners(float x0, float y0, float x1, float y1);
  // The offset grows the half sizes rather than moving the box; callers warn about offsets.
  void AddBoxCentered(float width, float height, const Vector2& offset);

  void GetProjectionCorners(const ShapeTransformC& transform, Vector4 light,
                            Vector4* corners) const override;
  void BuildProjectionGeometry(const ShapeTransformC& transform, const Vector2& light,
                               float extrusion, std::vector<Vector2>& vertices,
                               std::vector<uint32_t>& indices,
                               std::vector<float>& values) const override;
  bool TestRayIntersection(const ShapeTransformC& transform, const Vector2& origin,
                           Vector3& direction, float maxDistance,
                           std::vector<RayHitC>& hits) const override;

  // Never 0, so a scale by the radius never collapses an empty outline to a point.
  float boundingRadius = 0.000001f;
  // Only grow: an outline smaller than 1 x 1 keeps extents 1.
  float extentX = 1.0f;
  float extentY = 1.0f;
  std::vector<OutlineEdgeC> edges;
};

extern template class BaseGeometryC<CommonIntersectionC>;
extern template class OutlineC<CommonIntersectionC>;
