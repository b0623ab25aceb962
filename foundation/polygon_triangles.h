#pragma once
// Cutting a simple polygon into triangles (ear clipping), in work near linear in its points.
//
// Only a reflex corner can lie inside an ear, so the reflex corners alone are filed, once, in a
// tree of boxes (halved along the longer side down to a few corners a leaf), and an ear asks only
// the boxes its triangle touches. A corner never turns reflex while ears are cut around it (its
// angle only shrinks), so the tree is never rebuilt: a corner that is cut or turns convex is
// counted out of the boxes above it. Cutting an ear changes only its neighbours, so each corner is
// asked again only when a neighbour goes, and the ears wait in a heap, the one whose cut leaves
// the shortest edge first: the triangles keep the scale of the ring's own edges where they can
// (a round ring is cut in ever larger rounds, never into a fan of slivers as long as the ring).
//
// Repeated points and points on a straight line between their neighbours are dropped: they add no
// area. A ring whose edges cross may leave corners that no ear can take (the cut stops once a
// look round the ring finds no ear, and what is left is not cut) or be cut into triangles that
// overlap; either way every triangle is made of the ring's own corners. The work has a budget too,
// growing with the points (`kTestsPerPoint` each), so no ring, however shaped, holds the caller for
// long.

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
  bool whole = false;          // every corner was cut (or dropped as adding no area)
  std::size_t pointTests = 0;  // boxes and corners tested against ears: the cut's work
};

inline constexpr std::size_t kTestsPerPoint = 256;

PolygonCutC CutPolygon(std::span<const Vector2> ring);
