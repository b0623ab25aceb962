/*
 * Checks the shape layer on its own, with each shape placed on a fresh body through Placed. It
 * covers box vertices, edge planes and moment, polygon winding checks, replaced geometry waiting
 * for the next refresh, world bounds, nearest points, segment casts and id numbering. Most tests
 * are tables of cases run under SCOPED_TRACE, so a failure names its case. World data holds only
 * after Placed refreshes the shape, so every query follows a construction or MoveTo. One test
 * compares a polygon's world copy bit for bit against the vector helpers, and the id test runs in
 * a child process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "physics/rigid/shape.h"
#include "rigid_fixtures.h"

namespace {

using namespace rigidtest;

// A circle of radius 0.5 whose centre sits 2 to the right of its body, so turning the body moves
// the circle: at (1, 1) turned a quarter, the centre goes to (1, 3) and the bounds to 0.5..1.5 by
// 2.5..3.5.
rbShape* OffsetCircle(rbBody* body) { return rbCircleShapeCreate(body, 0.5, rbV(2, 0)); }

TEST(RigidShape, BoxVerticesAndOutwardNormals) {
  Placed box(Box2x4, rbV(0, 0));
  const rbPolyShape* poly = (const rbPolyShape*)box.shape;
  // The vertices run clockwise from the lower left corner, and plane i lies on the edge from
  // vertex i to vertex i+1: the first edge goes up the left side, so its normal is (-1, 0) and its
  // distance from the centre is the half width 1.
  const rbVec2 verts[4] = {rbV(-1, -2), rbV(-1, 2), rbV(1, 2), rbV(1, -2)};
  const rbVec2 normals[4] = {rbV(-1, 0), rbV(0, 1), rbV(1, 0), rbV(0, -1)};
  const double distances[4] = {1, 2, 1, 2};
  ASSERT_EQ(rbPolyShapeGetNumVerts(box.shape), 4);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(rbPolyShapeReadVert(box.shape, i), verts[i]);
    EXPECT_EQ(poly->planes[i].n, normals[i]);
    EXPECT_EQ(poly->planes[i].d, distances[i]);
  }
  // Mass times the sum of the squared sides over twelve: 3 * (4 + 16) / 12 = 5.
  EXPECT_EQ(rbBoxMoment(3.0, 2, 4), 5.0);
}

TEST(RigidShape, ValidationAcceptsClockwiseAndCollinear) {
  // Only clockwise winding passes, a vertex lying on a straight edge is allowed, and (0.5, 0.5)
  // dents the outline inward, so the concave case fails.
  const rbVec2 cw[3] = {rbV(0, 0), rbV(0, 1), rbV(1, 0)};
  const rbVec2 ccw[3] = {rbV(0, 0), rbV(1, 0), rbV(0, 1)};
  const rbVec2 collinear[4] = {rbV(0, 0), rbV(0, 1), rbV(0, 2), rbV(1, 0)};
  const rbVec2 concave[4] = {rbV(0, 0), rbV(0, 2), rbV(0.5, 0.5), rbV(2, 0)};
  EXPECT_TRUE(rbPolyValidate(cw, 3));
  EXPECT_FALSE(rbPolyValidate(ccw, 3));
  EXPECT_TRUE(rbPolyValidate(collinear, 4));
  EXPECT_FALSE(rbPolyValidate(concave, 4));
}

TEST(RigidShape, ReplacedVerticesAndRadiusWaitForTheNextRefresh) {
  Placed box(Box2x4, rbV(10, 0));
  const rbVec2 tri[3] = {rbV(0, 0), rbV(0, 1), rbV(1, 0)};
  // The offset is added to each new vertex, so (0, 1) reads back as (1, 2); the world vertices and
  // bounds stay those of the old box, left edge 10 - 1 = 9, until the shape is refreshed.
  rbPolyShapeReplaceVerts(box.shape, 3, tri, rbV(1, 1));
  EXPECT_EQ(rbPolyShapeGetNumVerts(box.shape), 3);
  EXPECT_EQ(rbPolyShapeReadVert(box.shape, 1), rbV(1, 2));
  EXPECT_EQ(rbShapeGetBounds(box.shape).l, 9.0);  // old box until refreshed
  box.MoveTo(rbV(10, 0));
  // After the refresh the shifted triangle spans local x 1 to 2 around the body at x 10, so the
  // left bound becomes 11.
  EXPECT_EQ(rbShapeGetBounds(box.shape).l, 11.0);

  Placed circle(UnitCircle, rbV(0, 0));
  rbCircleShapeChangeRadius(circle.shape, 3.0);
  EXPECT_EQ(rbCircleShapeReadRadius(circle.shape), 3.0);
  // The new radius is stored at once, but the bounds keep radius 1 until the next refresh.
  EXPECT_EQ(rbShapeGetBounds(circle.shape).r, 1.0);
}

TEST(RigidShape, WorldBounds) {
  struct Case {
    const char* what;
    rbShape* (*make)(rbBody*);
    rbVec2 p;
    double angle;
    rbBounds expected;
  };
  // Expected bounds are in the order left, bottom, right, top, e.g. the unit circle at (3, 4)
  // gives 2, 3, 4, 5. The tolerance absorbs the rounding of a quarter turn, whose cosine is not
  // exactly zero; a 2 by 4 box turned a quarter spans 4 wide and 2 high.
  const Case cases[] = {
      {"circle", UnitCircle, rbV(3, 4), 0, {2, 3, 4, 5}},
      {"offset circle turned a quarter", OffsetCircle, rbV(1, 1), M_PI / 2, {0.5, 2.5, 1.5, 3.5}},
      {"thin segment", ThinSegment, rbV(0, 1), 0, {-2, 1, 2, 1}},
      {"thick segment turned a quarter", ThickSegment, rbV(0, 0), M_PI / 2, {-0.5, -2.5, 0.5, 2.5}},
      {"box", Box2x4, rbV(5, 5), 0, {4, 3, 6, 7}},
      {"box turned a quarter", Box2x4, rbV(0, 0), M_PI / 2, {-2, -1, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Placed placed(c.make, c.p, c.angle);
    rbBounds b = rbShapeGetBounds(placed.shape);
    EXPECT_NEAR(b.l, c.expected.l, 1e-12);
    EXPECT_NEAR(b.b, c.expected.b, 1e-12);
    EXPECT_NEAR(b.r, c.expected.r, 1e-12);
    EXPECT_NEAR(b.t, c.expected.t, 1e-12);
  }
}

// The world copy of a polygon is what every collision reads, and the golden hashes hang on its
// bits: for arbitrary places and turns (a quadrilateral with no symmetry to hide a swapped term)
// it must be exactly rbVecRotate's vertices and planes and their bounds.
TEST(RigidShape, PolygonWorldCopyHasTheBitsOfTheVectorFormulas) {
  const rbVec2 verts[4] = {rbV(-1.3, -0.7), rbV(-0.9, 2.1), rbV(1.7, 1.3), rbV(0.8, -1.9)};
  Placed placed(Box2x4, rbV(0, 0));
  rbPolyShapeReplaceVerts(placed.shape, 4, verts, rbV(0.25, -0.5));
  const rbPolyShape* poly = (const rbPolyShape*)placed.shape;
  // A fixed-seed linear congruential generator in 32-bit arithmetic gives the same hundred trials
  // on every run; draw(scale) returns a value in [-scale/2, scale/2).
  uint32_t state = 99;
  auto draw = [&state](double scale) {
    state = state * 1664525u + 1013904223u;
    return (state / 4294967296.0 - 0.5) * scale;
  };
  for (int trial = 0; trial < 100; trial++) {
    SCOPED_TRACE(trial);
    // Positions up to 500 across but only 0.0005 up, and turns up to 10 radians either way, mix
    // very different magnitudes into the sums.
    placed.MoveTo(rbV(draw(1e3), draw(1e-3)), draw(20.0));
    const rbVec2 p = placed.body->p;
    const rbVec2 rot = placed.body->rot;
    // Starts inverted and infinite so the first expansion sets every side.
    rbBounds box = rbBoundsMake(INFINITY, INFINITY, -INFINITY, -INFINITY);
    for (int i = 0; i < 4; i++) {
      const rbVec2 n = rbVecRotate(poly->planes[i].n, rot);
      EXPECT_EQ(poly->tPlanes[i].n, n);
      // Exact equality, so any change in the order or grouping of the refresh arithmetic fails
      // here even when the result is close.
      EXPECT_EQ(poly->tPlanes[i].d, rbVecDot(p, n) + poly->planes[i].d);
      const rbVec2 v = rbVecAdd(p, rbVecRotate(poly->verts[i], rot));
      EXPECT_EQ(poly->tVerts[i], v);
      box = rbBoundsExpand(box, v);
    }
    const rbBounds b = rbShapeGetBounds(placed.shape);
    EXPECT_EQ(b.l, box.l);
    EXPECT_EQ(b.b, box.b);
    EXPECT_EQ(b.r, box.r);
    EXPECT_EQ(b.t, box.t);
  }
}

TEST(RigidShape, NearestPoints) {
  struct Case {
    const char* what;
    rbShape* (*make)(rbBody*);
    rbVec2 q;
    rbVec2 point;
    double distance;
  };
  // A negative distance means the query point is inside, and from a circle's exact centre the
  // nearest point is taken on the +x side. For the corner case, (4, 6) to the corner (1, 2) is
  // sqrt(9 + 16) = 5.
  const Case cases[] = {
      {"outside a circle", UnitCircle, rbV(3, 0), rbV(1, 0), 2},
      {"inside a circle", UnitCircle, rbV(0, 0.5), rbV(0, 1), -0.5},
      {"circle centre", UnitCircle, rbV(0, 0), rbV(1, 0), -1},
      {"beside a thick segment", ThickSegment, rbV(1, 2), rbV(1, 0.5), 1.5},
      {"beyond a thick segment's end", ThickSegment, rbV(5, 0), rbV(2.5, 0), 2.5},
      {"on a thin segment", ThinSegment, rbV(1, 0), rbV(1, 0), 0},
      {"outside a box face", Box2x4, rbV(3, 0), rbV(1, 0), 2},
      {"outside a box corner", Box2x4, rbV(4, 6), rbV(1, 2), 5},
      {"inside a box", Box2x4, rbV(0.5, 0), rbV(1, 0), -0.5},
      {"on a box edge", Box2x4, rbV(1, 1), rbV(1, 1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Placed placed(c.make, rbV(0, 0));
    rbNearestHit hit;
    EXPECT_DOUBLE_EQ(rbShapeNearestPoint(placed.shape, c.q, &hit), c.distance);
    EXPECT_EQ(hit.shape, placed.shape);
    EXPECT_THAT(hit.point, VecNear(c.point, 1e-12));
    // Containment must agree with the sign of the distance, so a point exactly on an edge, at
    // distance 0, is not contained.
    EXPECT_EQ(rbShapeContainsPoint(placed.shape, c.q), c.distance < 0);
  }
}

TEST(RigidShape, SegmentCasts) {
  struct Case {
    const char* what;
    rbShape* (*make)(rbBody*);
    rbVec2 a, b;
    bool hit;
    double t;
    rbVec2 n;
  };
  // t is the fraction of the way from a to b where the cast meets the surface, and casts that
  // start inside a shape report no hit. Cast down from (0, 2), the thick segment's surface at y
  // 0.5 is 1.5 along a cast 4 long, so t is 0.375. Into the box from x 3, the face at x 1 is 2 of
  // 6, so t is 1/3.
  const Case cases[] = {
      {"into a circle", UnitCircle, rbV(-3, 0), rbV(0, 0), true, 2.0 / 3.0, rbV(-1, 0)},
      {"starting inside a circle", UnitCircle, rbV(0, 0), rbV(3, 0), false, 0, rbV(0, 0)},
      {"passing a circle", UnitCircle, rbV(-3, 2), rbV(3, 2), false, 0, rbV(0, 0)},
      {"down onto a thick segment", ThickSegment, rbV(0, 2), rbV(0, -2), true, 0.375, rbV(0, 1)},
      {"up onto a thick segment", ThickSegment, rbV(1, -3), rbV(1, 1), true, 0.625, rbV(0, -1)},
      {"into a rounded end", ThickSegment, rbV(4, 0), rbV(0, 0), true, 0.375, rbV(1, 0)},
      {"across a thin segment", ThinSegment, rbV(0, 1), rbV(0, -1), true, 0.5, rbV(0, 1)},
      {"past a thin segment's end", ThinSegment, rbV(3, 1), rbV(3, -1), false, 0, rbV(0, 0)},
      {"onto a box face", Box2x4, rbV(3, 0), rbV(-3, 0), true, 1.0 / 3.0, rbV(1, 0)},
      {"onto a box top", Box2x4, rbV(0.5, 4), rbV(0.5, 0), true, 0.5, rbV(0, 1)},
      {"from inside a box", Box2x4, rbV(0, 0), rbV(5, 0), false, 0, rbV(0, 0)},
      {"missing a box", Box2x4, rbV(3, 3), rbV(3, -3), false, 0, rbV(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Placed placed(c.make, rbV(0, 0));
    rbSegmentHit hit;
    // ASSERT, so a wrong hit or miss stops the test before the hit fields are read; on a miss the
    // rest of the case is not checked.
    ASSERT_EQ(rbShapeCastSegment(placed.shape, c.a, c.b, &hit), c.hit);
    if (!c.hit) continue;
    EXPECT_EQ(hit.shape, placed.shape);
    EXPECT_DOUBLE_EQ(hit.t, c.t);
    EXPECT_THAT(hit.n, VecNear(c.n, 1e-12));
  }
}

// Ids count constructed shapes across the whole process, from 0; the check runs in a fresh
// process so that other tests' shapes do not count.
TEST(RigidShape, IdsCountFromZero) {
  // The threadsafe style starts the child by running the test binary again rather than forking, so
  // the child's id counter starts fresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        rbShape* first = rbCircleShapeCreate(nullptr, 1, rbV(0, 0));
        rbShape* second = rbBoxShapeCreate(nullptr, 1, 1);
        const bool counted = first->id == 0 && second->id == 1;
        rbShapeDelete(first);  // freed, or the leak check at exit would change the exit code
        rbShapeDelete(second);
        std::exit(counted ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
