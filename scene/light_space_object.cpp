/*
 * Keeps a light object's hash entity in step with its transform and outline, and builds its
 * outline boxes. PlaceHashEntity sets the entity's centre, and sets its radius to the largest of
 * the query radius and the two scaled outline extents. SetTransform always re-places the entity
 * but flags it changed only when the stored transform differs. In checked builds, a box offset
 * only raises a warning.
 */
#include "scene/light_space_object.h"

#include <algorithm>

#include "foundation/config.h"
#include "foundation/streams.h"

namespace {

void WarnOffset() {
  if constexpr (kChecked) {
    StreamLockC lock(StreamMutex());
    gWarningStream << "WARNING: offset for collision geometry is not yet implemented in: "
                      "LightSpaceObjectC::AddBoxToInternal"
                   << LineEnd;
  }
}

}  // namespace

void LightSpaceObjectC::PlaceHashEntity(const Vector4& position, float scaleX, float scaleY) {
  // An object that has not yet been given a hash entity has nothing to place.
  if (!hashHandle_.IsValid()) return;
  SpatialEntityC* entity = hashHandle_.operator->();
  // Without an outline each extent counts as 1. With scale 2 x 3 and no query geometry, the radius
  // is max(0, 2, 3) = 3; with outline extents 4 x 1 and query radius 5, it is max(5, 8, 3) = 8.
  const float ex = HasOutline() ? outline_.extentX : 1.0f;
  const float ey = HasOutline() ? outline_.extentY : 1.0f;
  const float q = HasQueryGeometry() ? queryRadius_ : 0.0f;
  entity->x = position.x;
  entity->y = position.y;
  entity->radius = std::max({q, scaleX * ex, scaleY * ey});
}

void LightSpaceObjectC::SetTransform(const Vector4& position, float rotation, float scaleX,
                                     float scaleY) {
  // Placement comes before the early return, so the radius is refreshed even when the transform is
  // unchanged; only the changed flag depends on a difference.
  PlaceHashEntity(position, scaleX, scaleY);
  if (position == position_ && rotation == rotation_ && scaleX == scale_.x && scaleY == scale_.y)
    return;
  if (hashHandle_.IsValid()) hashHandle_.operator->()->changed = true;
  position_ = position;
  rotation_ = rotation;
  scale_ = {scaleX, scaleY};
}

void LightSpaceObjectC::SetTransform(const Vector2& position, float rotation, float scaleX,
                                     float scaleY) {
  // Lifted to a point with z 0 and w 1, so it compares equal to a stored Vector4 made the same
  // way.
  SetTransform(Vector4{position.x, position.y, 0.0f, 1.0f}, rotation, scaleX, scaleY);
}

void LightSpaceObjectC::SetTransform() { PlaceHashEntity(position_, scale_.x, scale_.y); }

void LightSpaceObjectC::SetQueryCircle(float radius) {
  AddQueryCircle(radius);
  // The entity is flagged, but its radius takes the new circle only on the next SetTransform.
  if (hashHandle_.IsValid()) hashHandle_.operator->()->changed = true;
}

void LightSpaceObjectC::AddBoxToInternal(float width, float height, float offsetX, float offsetY) {
  if (offsetX != 0.0f || offsetY != 0.0f) WarnOffset();
  outline_.AddBoxCentered(width, height, {offsetX, offsetY});
}

void LightSpaceObjectC::AddBoxToInternalMinMax(float minX, float minY, float maxX, float maxY) {
  // Corners are symmetric only when min is the negative of max; for example, minX -1 with maxX 3
  // warns.
  if (minX != -maxX || minY != -maxY) WarnOffset();
  outline_.AddBoxCorners(minX, minY, maxX, maxY);
}

void LightSpaceObjectC::DebugDraw(DebugShapeQueueC& queue) const {
  if (!HasQueryGeometry()) return;
  // The disc is drawn at alpha 0.5 with the illumination colour from the last update.
  PushDebugFilledCircle(queue, position_.x, position_.y, queryRadius_, illumination_.r,
                        illumination_.g, illumination_.b, 0.5f);
}
