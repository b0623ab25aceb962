/*
 * Axis-aligned boxes stored as left, bottom, right and top, with the overlap, containment, merge
 * and cost helpers the bounds tree uses to place leaves and find overlaps.
 */
#pragma once
// Axis-aligned boxes (left, bottom, right, top) of the rigid-body library.

#include "physics/rigid/vec.h"

struct rbBounds {
  double l;
  double b;
  double r;
  double t;
};

inline rbBounds rbBoundsMake(double l, double b, double r, double t) {
  return rbBounds{l, b, r, t};
}
inline rbBounds rbBoundsForCircle(rbVec2 p, double radius) {
  return rbBoundsMake(p.x - radius, p.y - radius, p.x + radius, p.y + radius);
}
// Touching boxes intersect.
inline bool rbBoundsIntersects(rbBounds a, rbBounds b) {
  return a.l <= b.r && b.l <= a.r && a.b <= b.t && b.b <= a.t;
}
inline bool rbBoundsContains(rbBounds a, rbBounds b) {
  // Edges may coincide: a box contains itself.
  return a.l <= b.l && a.r >= b.r && a.b <= b.b && a.t >= b.t;
}
inline rbBounds rbBoundsMerge(rbBounds a, rbBounds b) {
  return rbBoundsMake(rbFMin(a.l, b.l), rbFMin(a.b, b.b), rbFMax(a.r, b.r), rbFMax(a.t, b.t));
}
inline rbBounds rbBoundsExpand(rbBounds a, rbVec2 p) {
  return rbBoundsMake(rbFMin(a.l, p.x), rbFMin(a.b, p.y), rbFMax(a.r, p.x), rbFMax(a.t, p.y));
}
inline double rbBoundsArea(rbBounds a) { return (a.r - a.l) * (a.t - a.b); }
// The area of the smallest box holding both is the insertion cost in the bounds tree.
inline double rbBoundsMergedArea(rbBounds a, rbBounds b) {
  return rbBoundsArea(rbBoundsMerge(a, b));
}
// Manhattan distance between the two centres, doubled.
inline double rbBoundsProximity(rbBounds a, rbBounds b) {
  // Centres (0, 0) and (1, 2) give |0 − 2| + |0 − 4| = 6, twice the distance 1 + 2.
  return rbFAbs(a.l + a.r - b.l - b.r) + rbFAbs(a.b + a.t - b.b - b.t);
}
