#pragma once
// Ray, plane, line and circle tests used by picking, steering and the outlines.

#include "foundation/vector.h"

// The ray o + t*d against the plane through p0 with normal n. False (hit untouched) when the
// plane lies behind the ray or the ray runs parallel beside it; a ray inside the plane hits at
// its origin.
bool IntersectRayPlane(const Vector3& n, const Vector3& p0, const Vector3& o, const Vector3& d,
                       Vector3* hit = nullptr);

// Strict: a tangent ray is no hit. `direction` is expected to be of unit length. Circles behind
// the origin count.
bool RayHitsCircle(const Vector2& origin, const Vector2& centre, const Vector2& direction,
                   float radius);

// Where the line p + t*d crosses the circle: `near` gets the smaller t, `far` the larger (equal
// for a tangent). False, with both outputs untouched, when the line misses the circle or d has
// no length.
bool CircleLineIntersections(const Vector2& centre, const Vector2& p, const Vector2& d,
                             float radius, Vector2* near = nullptr, Vector2* far = nullptr);
