#pragma once
// Vectors held in one SSE2 register, for the solver's inner loops. Each helper performs the same
// operations as its scalar counterpart in vec.h, in the same order, so a loop written with either
// gives the same bits: a difference such as x*a - y*b is formed as x*a + (-y)*b, and negating a
// factor negates the product exactly. The library is built without contracting multiplies and
// adds, which keeps that true.

#include <emmintrin.h>

#include "physics/rigid/vec.h"

inline __m128d rbLanesOf(rbVec2 v) { return _mm_set_pd(v.y, v.x); }
inline rbVec2 rbVecOf(__m128d v) {
  rbVec2 out;
  _mm_storeu_pd(&out.x, v);
  return out;
}
inline __m128d rbLanesNeg(__m128d v) { return _mm_xor_pd(v, _mm_set1_pd(-0.0)); }
// (-y, x)
inline __m128d rbLanesPerp(__m128d v) {
  return _mm_xor_pd(_mm_shuffle_pd(v, v, 1), _mm_set_pd(0.0, -0.0));
}
inline __m128d rbLanesScale(__m128d v, double s) { return _mm_mul_pd(v, _mm_set1_pd(s)); }
inline double rbLanesDot(__m128d a, __m128d b) {
  __m128d m = _mm_mul_pd(a, b);
  return _mm_cvtsd_f64(_mm_add_sd(m, _mm_unpackhi_pd(m, m)));
}
// r.x*j.y - r.y*j.x
inline double rbLanesCross(__m128d r, __m128d j) {
  __m128d m = _mm_mul_pd(r, _mm_shuffle_pd(j, j, 1));
  return _mm_cvtsd_f64(_mm_sub_sd(m, _mm_unpackhi_pd(m, m)));
}
// v + r's perpendicular times w: the velocity of the point at offset r.
inline __m128d rbLanesPointVelocity(__m128d v, double w, __m128d rPerp) {
  return _mm_add_pd(v, rbLanesScale(rPerp, w));
}
// rbPushImpulseTo with mInv in both lanes.
inline void rbLanesPush(__m128d& v, double& w, __m128d mInv, double iInv, __m128d j, __m128d r) {
  v = _mm_add_pd(v, _mm_mul_pd(j, mInv));
  w += iInv * rbLanesCross(r, j);
}
