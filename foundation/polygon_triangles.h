#pragma once
// Cutting a simple polygon into triangles (ear clipping), in time near linear in its points.
//
// Only a reflex corner can lie inside an ear, so the reflex corners alone are filed, once, in a
// uniform grid over the polygon's box, and an ear asks only the cells under its own box. A corner
// never turns reflex while ears are cut around it (its angle only shrinks), so the grid is never
// refiled: a corner that has since turned convex, or been cut, is passed over when met. The walk
// goes on from the last ear instead of starting again at the first corner.
//
// Repeated points and points on a straight line between their neighbours are dropped as they
// are met: they add no area. A polygon that is not simple (its edges cross) leaves corners that
// no ear can take; the walk stops there and what is left is not cut. So does the work budget:
// the point tests one cut may make grow with the points (`kTestsPerPoint` each), so no polygon,
// however shaped, holds the caller for long.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/vector.h"

// Indices into the ring, counter-clockwise when y is up, whichever way the ring winds.
using PolygonTriangleC = std::array<std::uint32_t, 3>;

struct PolygonCutC {
  std::vector<PolygonTriangleC> triangles;
  bool whole = false;         // every corner was cut (or dropped as adding no area)
  std::size_t pointTests = 0; // reflex corners tested against an ear: the cut's work
};

inline constexpr std::size_t kTestsPerPoint = 256;

PolygonCutC CutPolygon(std::span<const Vector2> ring);
