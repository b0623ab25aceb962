#pragma once
// Double-precision vector and scalar helpers of the rigid-body library. All pure.

#include <cmath>
#include <climits>

struct rbVec2 {
  double x;
  double y;
};

inline rbVec2 rbV(double x, double y) { return rbVec2{x, y}; }
inline rbVec2 rbVecAdd(rbVec2 a, rbVec2 b) { return rbV(a.x + b.x, a.y + b.y); }
inline rbVec2 rbVecSub(rbVec2 a, rbVec2 b) { return rbV(a.x - b.x, a.y - b.y); }
inline rbVec2 rbVecNeg(rbVec2 v) { return rbV(-v.x, -v.y); }
inline rbVec2 rbVecScale(rbVec2 v, double s) { return rbV(v.x * s, v.y * s); }
inline double rbVecDot(rbVec2 a, rbVec2 b) { return a.x * b.x + a.y * b.y; }
inline double rbVecCross(rbVec2 a, rbVec2 b) { return a.x * b.y - a.y * b.x; }
inline rbVec2 rbVecPerp(rbVec2 v) { return rbV(-v.y, v.x); }
// r is a unit vector (cos, sin) of the angle to turn by.
inline rbVec2 rbVecRotate(rbVec2 v, rbVec2 r) {
  return rbV(v.x * r.x - v.y * r.y, v.x * r.y + v.y * r.x);
}
inline rbVec2 rbVecForAngle(double a) { return rbV(std::cos(a), std::sin(a)); }
inline double rbVecLengthSq(rbVec2 v) { return rbVecDot(v, v); }
inline double rbVecLength(rbVec2 v) { return std::sqrt(rbVecDot(v, v)); }
inline double rbVecDist(rbVec2 a, rbVec2 b) { return rbVecLength(rbVecSub(a, b)); }
// A zero vector has no direction: callers never pass one.
inline rbVec2 rbVecNormalize(rbVec2 v) { return rbVecScale(v, 1.0 / rbVecLength(v)); }
inline rbVec2 rbVecNormalizeSafe(rbVec2 v) {
  return (v.x == 0.0 && v.y == 0.0) ? rbV(0.0, 0.0) : rbVecNormalize(v);
}
inline rbVec2 rbVecClamp(rbVec2 v, double len) {
  return (rbVecDot(v, v) > len * len) ? rbVecScale(rbVecNormalize(v), len) : v;
}
inline rbVec2 rbVecLerp(rbVec2 a, rbVec2 b, double t) {
  return rbVecAdd(rbVecScale(a, 1.0 - t), rbVecScale(b, t));
}
inline rbVec2 rbVecProject(rbVec2 v, rbVec2 n) {
  return rbVecScale(n, rbVecDot(v, n) / rbVecDot(n, n));
}
inline bool rbVecIsFinite(rbVec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool rbVecEqual(rbVec2 a, rbVec2 b) { return a.x == b.x && a.y == b.y; }

inline double rbFMin(double a, double b) { return a < b ? a : b; }
inline double rbFMax(double a, double b) { return a > b ? a : b; }
inline double rbFAbs(double f) { return f < 0.0 ? -f : f; }
inline double rbFClamp(double f, double lo, double hi) { return rbFMin(rbFMax(f, lo), hi); }
inline double rbFClamp01(double f) { return rbFClamp(f, 0.0, 1.0); }

inline rbVec2 rbClosestPointOnSegment(rbVec2 p, rbVec2 a, rbVec2 b) {
  rbVec2 delta = rbVecSub(b, a);
  double t = rbFClamp01(rbVecDot(rbVecSub(p, a), delta) / rbVecLengthSq(delta));
  return rbVecAdd(a, rbVecScale(delta, t));
}

// Truncation toward zero, one lower for negative fractions. Values beyond the int range (and
// NaN) saturate instead of overflowing the conversion.
inline int rbFloorInt(double f) {
  if (!(f > (double)INT_MIN)) return INT_MIN;
  if (!(f < (double)INT_MAX)) return INT_MAX;
  int i = (int)f;
  return (f < 0.0 && f != (double)i) ? i - 1 : i;
}
