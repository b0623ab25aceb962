/*
 * Checks the scalar, vector and bounds helpers with small exact cases, so most expectations
 * compare for equality rather than with a tolerance.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "physics/rigid/bounds.h"
#include "physics/rigid/vec.h"
#include "rigid_fixtures.h"

namespace {

// Floors toward negative infinity. Values outside int range saturate to INT_MAX or INT_MIN, and
// NaN gives INT_MIN.
TEST(RigidMath, FloorToInteger) {
  struct Case {
    double f;
    int expected;
  };
  const Case cases[] = {
      {2.7, 2},   {-2.7, -3},      {-3.0, -3},       {0.0, 0},
      {-0.5, -1}, {1e30, INT_MAX}, {-1e30, INT_MIN}, {NAN, INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(rbFloorInt(c.f), c.expected) << c.f;
}

TEST(RigidMath, VectorOperations) {
  // 1·4 − 2·3 = −2.
  EXPECT_EQ(rbVecCross(rbV(1, 2), rbV(3, 4)), -2.0);
  // Perp turns (x, y) into (−y, x), a quarter turn counter-clockwise.
  EXPECT_EQ(rbVecPerp(rbV(1, 2)), rbV(-2, 1));
  EXPECT_THAT(rbVecRotate(rbV(1, 0), rbVecForAngle(M_PI / 2)), VecNear(rbV(0, 1), 1e-15));
  // A zero vector is returned as zero instead of being divided by its length.
  EXPECT_EQ(rbVecNormalizeSafe(rbV(0, 0)), rbV(0, 0));
  EXPECT_EQ(rbVecNormalizeSafe(rbV(0, -3)), rbV(0, -1));
  EXPECT_EQ(rbVecClamp(rbV(3, 4), 10), rbV(3, 4));
  // The length-5 vector is scaled to length 1: (3, 4)/5.
  EXPECT_THAT(rbVecClamp(rbV(3, 4), 1), VecNear(rbV(0.6, 0.8), 1e-15));
  // (2, 3) projected onto the y axis keeps only y = 3.
  EXPECT_EQ(rbVecProject(rbV(2, 3), rbV(0, 2)), rbV(0, 3));
  EXPECT_EQ(rbVecLerp(rbV(0, 0), rbV(4, 8), 0.25), rbV(1, 2));
  // Closest point on a segment clamps to its ends.
  EXPECT_EQ(rbClosestPointOnSegment(rbV(1, 5), rbV(0, 0), rbV(4, 0)), rbV(1, 0));
  EXPECT_EQ(rbClosestPointOnSegment(rbV(-3, 1), rbV(0, 0), rbV(4, 0)), rbV(0, 0));
  EXPECT_EQ(rbClosestPointOnSegment(rbV(9, 1), rbV(0, 0), rbV(4, 0)), rbV(4, 0));
  EXPECT_EQ(rbFClamp01(1.5), 1.0);
  EXPECT_EQ(rbFClamp(-2, -1, 1), -1.0);
}

TEST(RigidMath, BoundsOperations) {
  // The arguments are l, b, r, t, as the field checks below show.
  rbBounds a = rbBoundsMake(0, 0, 2, 2);
  EXPECT_TRUE(rbBoundsIntersects(a, rbBoundsMake(2, 2, 3, 3)));  // touching counts
  EXPECT_FALSE(rbBoundsIntersects(a, rbBoundsMake(2.01, 0, 3, 1)));
  EXPECT_TRUE(rbBoundsContains(a, rbBoundsMake(0, 0, 2, 1)));
  EXPECT_FALSE(rbBoundsContains(a, rbBoundsMake(-0.1, 0, 1, 1)));
  rbBounds m = rbBoundsMerge(a, rbBoundsMake(-1, 1, 1, 5));
  EXPECT_EQ(m.l, -1);
  EXPECT_EQ(m.b, 0);
  EXPECT_EQ(m.r, 2);
  EXPECT_EQ(m.t, 5);
  // (2 − (−1)) · (5 − 0) = 15.
  EXPECT_EQ(rbBoundsArea(m), 15.0);
  // The union is (0, 0)–(4, 2), area 8.
  EXPECT_EQ(rbBoundsMergedArea(a, rbBoundsMake(3, 0, 4, 1)), 8.0);
  // Expanding grows the bounds just enough to contain the point (−1, 3).
  rbBounds e = rbBoundsExpand(a, rbV(-1, 3));
  EXPECT_EQ(e.l, -1);
  EXPECT_EQ(e.t, 3);
  // Sums the axis differences of l+r and b+t: |2 − 8| + |2 − 4| = 8.
  EXPECT_EQ(rbBoundsProximity(a, rbBoundsMake(3, 1, 5, 3)), 6.0 + 2.0);
  rbBounds c = rbBoundsForCircle(rbV(1, 2), 0.5);
  EXPECT_EQ(c.l, 0.5);
  EXPECT_EQ(c.t, 2.5);
}

}  // namespace
