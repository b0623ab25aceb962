/*
 * Builds the occluder shapes of the 2-D lights and answers how much of one lies in another's
 * shadow. Outline edits go straight to the outline, and the two Generate methods place it with the
 * shape's transform to build a wedge or shadow triangles for one light position. Query circles
 * keep a running total area and largest radius. GetNormalizedAreaContainedInVolume uses these for
 * a centre test, then a distance shortcut, then per-circle area portions. Checked builds report
 * bad input and out-of-range results; other builds ignore or keep them.
 */
#include "scene/projection_shape.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "scene/layer_bits.h"

namespace {

Vector2 XY(const Vector4& v) { return {v.x, v.y}; }

// Console-only notes of the illumination query: values outside [0, 1] are shown and kept.
void NoteOutOfRange(const char* text, float value, bool withValue) {
  if constexpr (kChecked) {
    StreamLockC lock(StreamMutex());
    std::cout << text;
    if (withValue) std::cout << value;
    std::cout << std::endl;
  }
}

bool OutsideUnit(float value) { return value < 0.0f || value > 1.0f; }

}  // namespace

// Marks the shape dead; in checked builds it warns when the spatial hash handle is still valid, as
// the shape is expected to have left the hash by now.
void ProjectionShapeC::Release() {
  alive_ = false;
  if (kChecked && hashHandle_.IsValid()) {
    StreamLockC lock(StreamMutex());
    gWarningStream << "WARNING: spatial hash handle for ProjectionShapeC was valid upon releasing "
                      "the object! Potential memory leak!"
                   << LineEnd;
  }
}

// Scales the outline radius per axis, then takes the length: radius 2 with scale (3, 4) gives sx
// 6, sy 8 and 10. The query term is queryRadius_, the last circle's radius.
float ProjectionShapeC::GetBoundingRadius() const {
  const float r = HasOutline() ? outline_.boundingRadius : 1.0f;
  const float sx = scale_.x * r;
  const float sy = scale_.y * r;
  const float outlineRadius = std::sqrt(sx * sx + sy * sy);
  const float query = HasQueryGeometry() ? queryRadius_ : 0.0f;
  return std::max(outlineRadius, query);
}

void ProjectionShapeC::SetOpacity(float opacity) {
  // NaN fails both comparisons, so it is rejected like any value outside [0, 1]; a rejected value
  // leaves the old opacity in place.
  if (opacity >= 0.0f && opacity <= 1.0f) {
    opacity_ = opacity;
    return;
  }
  if constexpr (kChecked) {
    ReportError(VP_METHOD("ProjectionShapeC::SetOpacity"),
                " opacity in ProjectionShapeC must be between 0 and 1. Value was: ", opacity);
  }
}

void ProjectionShapeC::EnableShadowLayer(unsigned int bit) {
  SetLayerBit(shadowLayers_, bit, true);
}
void ProjectionShapeC::DisableShadowLayer(unsigned int bit) {
  SetLayerBit(shadowLayers_, bit, false);
}
void ProjectionShapeC::EnableStencilLayer(unsigned int bit) {
  SetLayerBit(stencilLayers_, bit, true);
}
void ProjectionShapeC::DisableStencilLayer(unsigned int bit) {
  SetLayerBit(stencilLayers_, bit, false);
}

// The area total feeds AreaFractionBeyond; maxQueryRadius_ takes the absolute radius and never
// shrinks.
void ProjectionShapeC::AddQueryCircle(float radius) {
  auto circle = std::make_shared<AnalyticCircleC>(radius);
  totalQueryArea_ += circle->area;
  queryRadius_ = radius;
  maxQueryRadius_ = std::max(maxQueryRadius_, std::fabs(radius));
  queryGeometry_.push_back(std::move(circle));
}

void ProjectionShapeC::AddTriangle(const Vector2& a, const Vector2& b, const Vector2& c) {
  outline_.AddTriangle(a, b, c);
}

void ProjectionShapeC::AddEdge(const Vector2& a, const Vector2& b) {
  outline_.AddEdge(a.x, a.y, b.x, b.y);
}

void ProjectionShapeC::GenerateProjectionVolume(ProjectionCornersC& corners,
                                                const Vector4& light) const {
  if (!HasOutline()) {
    if constexpr (kChecked) {
      ReportError(VP_METHOD("ProjectionShapeC::GenerateProjectionVolume"),
                  " cannot generate projection volume from a shape with no projection outline!");
    }
    return;
  }
  outline_.GetProjectionCorners(GetTransform(), light, corners.points.data());
}

void ProjectionShapeC::GenerateProjectionGeometry(ShadowGeometryC& geometry, const Vector4& light,
                                                  float /*sourceRadius*/, float range) const {
  // All four arrays are emptied first, so a shape without an outline leaves an empty record rather
  // than the previous triangles.
  geometry.vertices.clear();
  geometry.indices.clear();
  geometry.weights.clear();
  geometry.stencilWords.clear();
  if (!HasOutline()) {
    if constexpr (kChecked) {
      ReportError(VP_METHOD("ProjectionShapeC::GenerateProjectionGeometry"),
                  " cannot generate projection geometry from a shape with no projection outline!");
    }
    return;
  }
  outline_.BuildProjectionGeometry(GetTransform(), XY(light), range, geometry.vertices,
                                   geometry.indices, geometry.weights);
  // One word per weight, each the 8 stencil layer bits widened to 32.
  geometry.stencilWords.assign(geometry.weights.size(),
                               static_cast<uint32_t>(stencilLayers_.to_ulong()));
}

float ProjectionShapeC::CentreFractionBeyond(const Vector2& a, const Vector2& b, int side) const {
  // Circles are placed at the position with no rotation, mirror or scale, because they are centred
  // there and the shape's scale does not apply to them.
  const ShapeTransformC at{position_.x, position_.y, 0.0f, 0, 1.0f, 1.0f};
  float sum = 0.0f;
  for (const auto& component : queryGeometry_)
    sum += component->GetPointPortionOverLine(at, a, b, side);
  return sum / static_cast<float>(queryGeometry_.size());
}

bool ProjectionShapeC::WhollyShort(const Vector2& a, const Vector2& b, int side) const {
  // Every query circle is centred on the position, so one distance decides for all of them.
  // The margin keeps circles that merely graze the line to the exact test.
  const Vector2 d = b - a;
  const Vector2 c = Vector2{position_.x, position_.y} - a;
  const float length = std::sqrt(Dot2(d, d));
  // A zero-length line gives no distance; false leaves the decision to the area test.
  if (length == 0.0f) return false;
  // Cross product over length is the centre's signed distance from the line, positive on its left,
  // and side flips it. With a (0,0), b (1,0), centre (0,-3), side -1 and largest radius 2, the
  // distance 3 exceeds 2.0021, so every circle is short.
  const float distance = static_cast<float>(side) * (d.x * c.y - d.y * c.x) / length;
  return distance > maxQueryRadius_ * 1.001f + 1e-4f;
}

float ProjectionShapeC::AreaFractionBeyond(const Vector2& a, const Vector2& b, int side) const {
  // With a total area of zero or less, nothing can be weighed by area, so the centre fractions
  // decide instead.
  if (totalQueryArea_ <= 0.0f) return CentreFractionBeyond(a, b, side);
  const ShapeTransformC at{position_.x, position_.y, 0.0f, 0, 1.0f, 1.0f};
  float sum = 0.0f;
  for (const auto& component : queryGeometry_) sum += component->GetPortionOverLine(at, a, b, side);
  return sum / totalQueryArea_;
}

float ProjectionShapeC::GetNormalizedAreaContainedInVolume(
    const ProjectionCornersC& corners) const {
  if (!HasQueryGeometry()) {
    if constexpr (kChecked) {
      ReportError(VP_METHOD("ProjectionShapeC::GetNormalizedAreaContainedInVolume"),
                  " ProjectionShapeC::GetNormalizedAreaContainedInVolume() was called on a "
                  "Projection shape containing no query shape!");
    }
    return 0.0f;
  }
  const auto& p = corners.points;
  // Inside the wedge: behind the near edge and beyond both side lines (towards each other).
  // The cheap centre test goes first: a shape in front of the occluder is never in its shadow,
  // and the area tests are what a light's occlusion pass spends its time on.
  const float p3 = CentreFractionBeyond(XY(p[0]), XY(p[1]), 1);
  // p3 only gates the query; the returned share comes from the two side lines alone.
  if (p3 <= 0.0f) return 0.0f;
  if (WhollyShort(XY(p[0]), XY(p[3]), -1) || WhollyShort(XY(p[1]), XY(p[2]), 1)) return 0.0f;
  const float p1 = AreaFractionBeyond(XY(p[0]), XY(p[3]), -1);
  const float p2 = AreaFractionBeyond(XY(p[1]), XY(p[2]), 1);
  if (OutsideUnit(p1)) NoteOutOfRange("ERROR: P1 is out of range!", p1, false);
  if (OutsideUnit(p2)) NoteOutOfRange("ERROR: P2 is out of range!", p2, false);
  if (p1 <= 0.0f || p2 <= 0.0f) return 0.0f;
  // The parts beyond the left and right lines are 1 - p1 and 1 - p2, so the part between them is
  // p1 + p2 - 1: p1 0.9 and p2 0.8 give 0.7.
  const float between = p1 + p2 - 1.0f;
  if (OutsideUnit(between))
    NoteOutOfRange("ERROR: normalizedAreaBetweenLandR is out of range!: ", between, true);
  return between;
}
