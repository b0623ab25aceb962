#pragma once
// Navigation zones and occluders: components whose only substance is a static body in one of the
// navigation space's two collision worlds. Occluders are the solid ground of the ground map (its
// build reads them, so changes show only at the next remap); zones are named regions that agents
// ask about by point. The space creates the body at (0, 0) without parts; scripts add boxes and
// triangles, which all move together with the body.
//
// Operations on a component without a body are reported by its shape reference and go on.
//
// An occluder also keeps the parts scripts gave it and its last scale, so that a copy of the
// occluder world can be made for a map rebuilt away from the frame (nav_space.h).

#include <cstdint>
#include <vector>

#include "foundation/vector.h"
#include "physics/static_col_shape.h"

// What scripts and the object sync do to either kind.
class NavStaticShapeC : public StaticColShapeC {
 public:
  using StaticColShapeC::StaticColShapeC;

  void SetPosition(const Vector2& point);
  void SetRotation(float angle);
  // Scales the first part only.
  void SetScale(float xScale, float yScale);
  void Enable();
  void Disable();

  // The last scale the body took (1, 1 until one did).
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  bool scaled = false;
};

class NavZoneC : public NavStaticShapeC {
 public:
  using NavStaticShapeC::NavStaticShapeC;

  int32_t zoneId = 0;
};
VP_CLASS_NAME(NavZoneC)

class NavOccC : public NavStaticShapeC {
 public:
  using NavStaticShapeC::NavStaticShapeC;

  // Elasticity and friction 0.5, then the body is reindexed.
  void AddBox(float width, float height);
  // Through the three points in the order given.
  void AddTriangle(const Vector2& a, const Vector2& b, const Vector2& c);

  // A part as it was added: a box (width, height in a.x, a.y) or a triangle (a, b, c).
  struct PartC {
    bool triangle = false;
    Vector2 a, b, c;
  };
  std::vector<PartC> parts;
};
VP_CLASS_NAME(NavOccC)
