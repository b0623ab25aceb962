#pragma once
// The pivot joint's solve for bodies without a response proxy, for the solver loops that know
// none is present and call it without going through the kind's table.

#include "physics/rigid/lanes_internal.h"
#include "physics/rigid/pivot_joint.h"

// Chains of joints solve one after another through the same bodies, so this path is a chain of
// dependent arithmetic; every value stays in registers, each vector in one. The anchors come
// turned a quarter, as the point velocities use them: r x j is then their dot product with j, and
// the impulse on a is subtracted rather than negated and added, which gives the same bits.
inline void rbPivotJointSolveUnproxied(rbPivotJoint* joint, rbBody* a, rbBody* b) {
  const __m128d n1 = rbLanesOf(joint->r1Perp);
  const __m128d n2 = rbLanesOf(joint->r2Perp);
  __m128d vr = _mm_sub_pd(rbLanesPointVelocity(rbLanesOf(b->v), b->w, n2),
                          rbLanesPointVelocity(rbLanesOf(a->v), a->w, n1));
  __m128d v = _mm_sub_pd(rbLanesOf(joint->bias), vr);
  __m128d m1 = _mm_mul_pd(v, rbLanesOf(joint->k1));
  __m128d m2 = _mm_mul_pd(v, rbLanesOf(joint->k2));
  __m128d j = _mm_add_pd(_mm_unpacklo_pd(m1, m2), _mm_unpackhi_pd(m1, m2));  // (v.k1, v.k2)
  __m128d jOld = rbLanesOf(joint->jAcc);
  __m128d jAcc = _mm_add_pd(jOld, j);
  if (rbLanesDot(jAcc, jAcc) > joint->jMaxLenSq)
    jAcc = rbLanesOf(rbVecClamp(rbVecOf(jAcc), joint->jMaxLen));
  joint->jAcc = rbVecOf(jAcc);
  __m128d impulse = _mm_sub_pd(jAcc, jOld);

  a->v = rbVecOf(_mm_sub_pd(rbLanesOf(a->v), _mm_mul_pd(impulse, _mm_set1_pd(a->mInv))));
  a->w -= a->iInv * rbLanesDot(n1, impulse);
  b->v = rbVecOf(_mm_add_pd(rbLanesOf(b->v), _mm_mul_pd(impulse, _mm_set1_pd(b->mInv))));
  b->w += b->iInv * rbLanesDot(n2, impulse);
}
