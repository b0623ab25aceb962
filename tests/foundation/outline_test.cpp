// Outlines: edge building, ray crossings (end points, limits, transforms), shadow corners and
// shadow geometry.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "foundation/outline.h"
#include "tests/support/test_support.h"

using vptest::StdoutCapture;

namespace {

using OutlineT = OutlineC<CommonIntersectionC>;

// Float approximation of pi/2, used for the quarter-turn transform row.
constexpr float kHalfPi = 1.5707964f;

// Compares both components of a point against the same tolerance.
void ExpectNear(const Vector2& got, const Vector2& want, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
}

// The arguments are minimum x, minimum y, maximum x, maximum y. Each edge is 1 long, the bounding
// radius is the corner distance sqrt(0.5), and the extents are the full width and height. Edge 0
// is the top edge, running leftward from (0.5, 0.5) to (-0.5, 0.5) with normal (0, -1).
TEST(OutlineEdges, UnitBoxFromCorners) {
  OutlineT box;
  box.AddBoxCorners(-0.5f, -0.5f, 0.5f, 0.5f);
  ASSERT_EQ(box.edges.size(), 4u);
  for (const OutlineEdgeC& e : box.edges) EXPECT_FLOAT_EQ(e.length, 1.0f);
  EXPECT_FLOAT_EQ(box.boundingRadius, std::sqrt(0.5f));
  EXPECT_EQ(box.extentX, 1.0f);
  EXPECT_EQ(box.extentY, 1.0f);
  const OutlineEdgeC& first = box.edges[0];
  EXPECT_EQ(Vector2(first.ax, first.ay), Vector2(0.5f, 0.5f));
  EXPECT_EQ(Vector2(first.bx, first.by), Vector2(-0.5f, 0.5f));
  EXPECT_EQ(Vector2(first.normalX, first.normalY), Vector2(0.0f, -1.0f));
  EXPECT_EQ(Vector2(first.midX, first.midY), Vector2(0.0f, 0.5f));
  // Counter-clockwise: every normal points into the box.
  for (const OutlineEdgeC& e : box.edges) EXPECT_LT(e.midX * e.normalX + e.midY * e.normalY, 0.0f);

  // The centred box is the same box, edge for edge.
  OutlineT centred;
  // The arguments are width, height and offset; with a zero offset this yields the corner box's
  // edges in the same order.
  centred.AddBoxCentered(1.0f, 1.0f, {0.0f, 0.0f});
  ASSERT_EQ(centred.edges.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(centred.edges[i].ax, box.edges[i].ax);
    EXPECT_EQ(centred.edges[i].ay, box.edges[i].ay);
    EXPECT_EQ(centred.edges[i].bx, box.edges[i].bx);
    EXPECT_EQ(centred.edges[i].by, box.edges[i].by);
  }
  // An offset grows the half sizes instead of moving the box.
  OutlineT offset;
  // Each half size is half the size plus the offset component: 1 + 1 = 2 and 1 + 0.5 = 1.5. So
  // corner 0 is (2, 1.5), corner 2 is (-2, -1.5), and the box stays centred on the origin.
  offset.AddBoxCentered(2.0f, 2.0f, {1.0f, 0.5f});
  EXPECT_EQ(Vector2(offset.edges[0].ax, offset.edges[0].ay), Vector2(2.0f, 1.5f));
  EXPECT_EQ(Vector2(offset.edges[2].ax, offset.edges[2].ay), Vector2(-2.0f, -1.5f));
}

// An empty outline starts with radius 0.000001 rather than 0.
TEST(OutlineEdges, BoundsOnlyGrowAndDegenerateEdges) {
  OutlineT empty;
  EXPECT_EQ(empty.boundingRadius, 0.000001f);
  OutlineT small;
  small.AddTriangle({0.1f, 0.0f}, {0.0f, 0.2f}, {-0.1f, 0.0f});
  ASSERT_EQ(small.edges.size(), 3u);
  EXPECT_EQ(small.edges[2].ax, -0.1f);  // c -> a closes the triangle
  EXPECT_EQ(small.edges[2].bx, 0.1f);
  // Extents start at 1 and only grow. This triangle's coordinates stay within 0.2 of the origin,
  // so both extents stay at 1 while the radius becomes 0.2, the distance of (0, 0.2).
  EXPECT_EQ(small.extentX, 1.0f);
  EXPECT_EQ(small.extentY, 1.0f);
  EXPECT_FLOAT_EQ(small.boundingRadius, 0.2f);

  OutlineT wide;
  // Extents follow twice the largest absolute coordinate: 2 * 3 = 6 and 2 * 2 = 4. The radius is
  // the farther end point: |(-3, 0)| = 3, beating |(1, 2)| at about 2.24.
  wide.AddEdge(-3.0f, 0.0f, 1.0f, 2.0f);
  EXPECT_EQ(wide.extentX, 6.0f);
  EXPECT_EQ(wide.extentY, 4.0f);
  EXPECT_FLOAT_EQ(wide.boundingRadius, 3.0f);
  // A point edge has no direction; its normal stays zero rather than NaN.
  wide.AddEdge(1.0f, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(wide.edges[1].length, 0.0f);
  EXPECT_EQ(Vector2(wide.edges[1].normalX, wide.edges[1].normalY), Vector2(0.0f, 0.0f));
  // Copies carry the edges.
  OutlineT copy = wide;
  EXPECT_EQ(copy.edges.size(), 2u);
  EXPECT_EQ(copy.extentX, 6.0f);
}

TEST(OutlineEdges, ReleaseOnlySaysSo) {
  OutlineT outline;
  outline.AddEdge(0.0f, 0.0f, 1.0f, 0.0f);
  StdoutCapture out;
  // The cast makes the call go to the base class's Release, which only prints and leaves the edges
  // in place.
  static_cast<BaseGeometryC<CommonIntersectionC>&>(outline).Release();
  EXPECT_EQ(out.Text(), "NOTHING CALLED FOR BaseGeometryC::Release!\n");
  EXPECT_EQ(outline.edges.size(), 1u);
}

// --- Rays ----------------------------------------------------------------------------------

TEST(OutlineRay, SingleEdgeCases) {
  // Edge (0, 0) -> (2, 0): its normal is (0, 1).
  OutlineT edge;
  // The row transforms read as offset x, offset y, angle, mirror flag, scale x, scale y. A max
  // distance of -1 sets no limit, and limits are inclusive, as the limit 0 and limit 1 rows show.
  edge.AddEdge(0.0f, 0.0f, 2.0f, 0.0f);
  // A hit reports the edge's own normal, not one facing the ray. The "from the far side" row still
  // expects (0, 1).
  struct Row {
    const char* name;
    ShapeTransformC transform;
    Vector2 origin;
    Vector3 direction;
    float maxDistance;
    bool hit;
    Vector2 point;
    float distanceSq;
    Vector2 normal;
  } rows[] = {
      {"through the middle", {}, {1, -1}, {0, 1, 0}, -1, true, {1, 0}, 1, {0, 1}},
      {"exactly at the first end point", {}, {0, -1}, {0, 1, 0}, -1, true, {0, 0}, 1, {0, 1}},
      {"exactly at the second end point", {}, {2, -3}, {0, 1, 0}, -1, true, {2, 0}, 9, {0, 1}},
      {"just past the end point", {}, {2.001f, -1}, {0, 1, 0}, -1, false, {}, 0, {}},
      {"parallel along the edge", {}, {-1, 0}, {1, 0, 0}, -1, false, {}, 0, {}},
      {"parallel beside the edge", {}, {-1, 1}, {1, 0, 0}, -1, false, {}, 0, {}},
      {"edge behind the origin", {}, {1, 1}, {0, 1, 0}, -1, false, {}, 0, {}},
      {"from the far side", {}, {1, 2}, {0, -1, 0}, -1, true, {1, 0}, 4, {0, 1}},
      {"unnormalised direction", {}, {1, -2}, {0, 7, 0}, -1, true, {1, 0}, 4, {0, 1}},
      {"limit 0 misses a hit ahead", {}, {1, -1}, {0, 1, 0}, 0, false, {}, 0, {}},
      {"limit 0 takes a hit at the origin", {}, {1, 0}, {0, 1, 0}, 0, true, {1, 0}, 0, {0, 1}},
      {"limit equal to the distance", {}, {1, -1}, {0, 1, 0}, 1, true, {1, 0}, 1, {0, 1}},
      {"limit short of the distance", {}, {1, -1}, {0, 1, 0}, 0.5f, false, {}, 0, {}},
      // World edge (10, 0) -> (10, 2), normal (-1, 0).
      {"rotated and moved",
       {10, 0, kHalfPi, 0, 1, 1},
       {8, 1},
       {1, 0, 0},
       -1,
       true,
       {10, 1},
       4,
       {-1, 0}},
      // World edge (0, 0) -> (-2, 0); the normal's x is mirrored.
      {"mirrored", {0, 0, 0, 1, 1, 1}, {-1.5f, -1}, {0, 1, 0}, -1, true, {-1.5f, 0}, 1, {0, 1}},
      // World edge (0, 0) -> (4, 0): the reach follows the scaled end points.
      {"scaled", {0, 0, 0, 0, 2, 1}, {3.5f, -1}, {0, 1, 0}, -1, true, {3.5f, 0}, 1, {0, 1}},
      {"scaled, past the scaled end",
       {0, 0, 0, 0, 2, 1},
       {4.5f, -1},
       {0, 1, 0},
       -1,
       false,
       {},
       0,
       {}},
  };
  // A miss appends nothing. A hit appends one entry with the point, its squared world distance
  // from the origin, the world normal and both host fields at 0.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Vector3 direction = row.direction;
    std::vector<RayHitC> hits;
    EXPECT_EQ(edge.TestRayIntersection(row.transform, row.origin, direction, row.maxDistance, hits),
              row.hit);
    // The direction is read back after the call because the test normalises it in place. {0, 7, 0}
    // comes back with length 1, and that row's distance squared is 4, measured in world units from
    // (1, -2).
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    EXPECT_NEAR(length, 1.0f, 1e-6f);
    ASSERT_EQ(hits.size(), row.hit ? 1u : 0u);
    if (!row.hit) continue;
    ExpectNear({hits[0].x, hits[0].y}, row.point);
    EXPECT_NEAR(hits[0].distanceSq, row.distanceSq, 1e-5f);
    ExpectNear({hits[0].normalX, hits[0].normalY}, row.normal);
    EXPECT_EQ(hits[0].hostA, 0);
    EXPECT_EQ(hits[0].hostB, 0);
  }
}

// The vector already holds one hit, and new hits are appended after it. The ray from (0.25, -5)
// crosses the top and bottom edges in edge order, so the farther top edge comes first.
TEST(OutlineRay, HitsComeInEdgeOrderAndAppend) {
  OutlineT box;
  box.AddBoxCorners(-1.0f, -1.0f, 1.0f, 1.0f);
  std::vector<RayHitC> hits(1);  // earlier hits stay
  Vector3 direction{0, 1, 0};
  EXPECT_TRUE(box.TestRayIntersection({}, {0.25f, -5.0f}, direction, -1, hits));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[1].y, 1.0f);  // the top edge comes first, though it is farther
  EXPECT_EQ(hits[2].y, -1.0f);

  OutlineT empty;
  // An empty outline returns false and leaves the vector at three entries.
  EXPECT_FALSE(empty.TestRayIntersection({}, {0, 0}, direction, -1, hits));
  EXPECT_EQ(hits.size(), 3u);
}

// All 100001 identical edges are crossed, and each one is hit. The single report line names the
// method only when kChecked is set.
TEST(OutlineRay, OversizedOutlineIsReportedPerExtraEdge) {
  OutlineT outline;
  for (int i = 0; i < 100001; ++i) outline.AddEdge(0.0f, 0.0f, 1.0f, 0.0f);
  std::vector<RayHitC> hits;
  Vector3 direction{0, 1, 0};
  StdoutCapture out;
  EXPECT_TRUE(outline.TestRayIntersection({}, {0.5f, -1.0f}, direction, -1, hits));
  EXPECT_EQ(hits.size(), 100001u);
  EXPECT_EQ(out.Text(),
            std::string("ERROR: sanity check fained in ") +
                (kChecked ? "OutlineC<class CommonIntersectionC>::TestRayIntersection" : "") +
                "\n");
}

// --- Shadows -------------------------------------------------------------------------------

TEST(OutlineShadow, ProjectionCorners) {
  // Corners 0 and 1 are the silhouette points with w 0. Corners 2 and 3 push corners 1 and 0 a
  // further 500 units along the light-to-corner direction, with w 1. For (-0.5, -0.5) that
  // direction is (-0.5, 9.5) over its length n.
  OutlineT box;
  box.AddBoxCorners(-0.5f, -0.5f, 0.5f, 0.5f);
  // A light below the box: the two lower corners bound its shadow.
  const Vector4 light{0.0f, -10.0f, 0.0f, 1.0f};
  Vector4 corners[4];
  box.GetProjectionCorners({}, light, corners);
  EXPECT_EQ(corners[0], (Vector4{0.5f, -0.5f, 0.0f, 0.0f}));
  EXPECT_EQ(corners[1], (Vector4{-0.5f, -0.5f, 0.0f, 0.0f}));
  const float n = std::sqrt(0.25f + 9.5f * 9.5f);
  EXPECT_NEAR(corners[2].x, -0.5f - 500.0f * 0.5f / n, 1e-3f);
  EXPECT_NEAR(corners[2].y, -0.5f + 500.0f * 9.5f / n, 1e-3f);
  EXPECT_EQ(corners[2].w, 1.0f);
  EXPECT_NEAR(corners[3].x, 0.5f + 500.0f * 0.5f / n, 1e-3f);

  // Placed by the transform: the same answer moved by (20, 0), light moved along.
  Vector4 moved[4];
  // Offsetting both the box and the light by 20 in x moves the silhouette corners by exactly 20.
  box.GetProjectionCorners({20.0f, 0.0f, 0.0f, 0, 1.0f, 1.0f}, {20.0f, -10.0f, 0.0f, 1.0f}, moved);
  EXPECT_EQ(moved[0], (Vector4{20.5f, -0.5f, 0.0f, 0.0f}));
  EXPECT_EQ(moved[1], (Vector4{19.5f, -0.5f, 0.0f, 0.0f}));

  // Only one side has points: the other corner is (0, 0, 0, 1), pushed away from the light.
  OutlineT edge;
  // One edge with both points to the right of the light: corner 1 falls back to (0, 0, 0, 1).
  // Pushing it away from (0, -10) runs along (0, 1), so corner 2 lands near y = 500.
  edge.AddEdge(1.0f, 0.0f, 2.0f, 0.0f);
  Vector4 oneSided[4];
  edge.GetProjectionCorners({}, light, oneSided);
  EXPECT_EQ(oneSided[0], (Vector4{1.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(oneSided[1], (Vector4{0.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_NEAR(oneSided[2].y, 500.0f, 1e-3f);

  // Nothing to project: the output is left alone.
  OutlineT empty;
  Vector4 untouched[4];
  untouched[0] = {7, 7, 7, 7};
  // An outline with no edges writes nothing into the output array.
  empty.GetProjectionCorners({}, light, untouched);
  EXPECT_EQ(untouched[0], (Vector4{7, 7, 7, 7}));
}

// The three output vectors that BuildProjectionGeometry appends to.
struct ShadowC {
  std::vector<Vector2> vertices;
  std::vector<uint32_t> indices;
  std::vector<float> values;
};

TEST(OutlineShadow, GeometryQuadsAndSharedCorners) {
  OutlineT box;
  box.AddBoxCorners(-0.5f, -0.5f, 0.5f, 0.5f);
  {
    SCOPED_TRACE("light inside the box: no edge casts");
    ShadowC s;
    // The third argument scales the push: each far vertex is V + 2 * (V - L). A light at the box's
    // centre makes no edge cast.
    box.BuildProjectionGeometry({}, {0.0f, 0.0f}, 2.0f, s.vertices, s.indices, s.values);
    EXPECT_TRUE(s.vertices.empty());
    EXPECT_TRUE(s.indices.empty());
  }
  {
    SCOPED_TRACE("light above, box moved: only the top edge casts");
    ShadowC s;
    // The box is moved to x = 5 and the light sits at (5, 10); only the top edge casts. Its
    // vertices come out in the order A, A', B', B, where A' = (5.5, 0.5) + 2 * (0.5, -9.5) = (6.5,
    // -18.5). The quad becomes triangles (0, 1, 2) and (2, 3, 0), with one value of 1 per vertex.
    box.BuildProjectionGeometry({5.0f, 0.0f, 0.0f, 0, 1.0f, 1.0f}, {5.0f, 10.0f}, 2.0f, s.vertices,
                                s.indices, s.values);
    ASSERT_EQ(s.vertices.size(), 4u);
    EXPECT_EQ(s.vertices[0], Vector2(5.5f, 0.5f));
    EXPECT_EQ(s.vertices[1], Vector2(6.5f, -18.5f));
    EXPECT_EQ(s.vertices[2], Vector2(3.5f, -18.5f));
    EXPECT_EQ(s.vertices[3], Vector2(4.5f, 0.5f));
    EXPECT_EQ(s.indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(s.values, (std::vector<float>{1, 1, 1, 1}));
  }

  // An open chain of two connected edges, both casting; the second shares two vertices.
  OutlineT chain;
  // Light (-10, 10), factor 1. The first edge adds A (1, 1), A', B' and B (-1, 1) at indices 3 to
  // 6. The second edge starts at B, so it reuses 6 and 5 as its A and A' and adds only its B' (8,
  // -12) and B (-1, -1).
  chain.AddEdge(1.0f, 1.0f, -1.0f, 1.0f);
  chain.AddEdge(-1.0f, 1.0f, -1.0f, -1.0f);
  ShadowC plain;
  plain.vertices.assign(3, Vector2{});  // indices count from what is already there
  chain.BuildProjectionGeometry({}, {-10.0f, 10.0f}, 1.0f, plain.vertices, plain.indices,
                                plain.values);
  ASSERT_EQ(plain.vertices.size(), 3u + 6u);
  EXPECT_EQ(plain.indices, (std::vector<uint32_t>{3, 4, 5, 5, 6, 3, 6, 5, 7, 7, 8, 6}));
  EXPECT_EQ(plain.values.size(), 6u);
  EXPECT_EQ(plain.vertices[7], Vector2(8.0f, -12.0f));  // B' = B + (B - L)
  EXPECT_EQ(plain.vertices[8], Vector2(-1.0f, -1.0f));

  // Mirrored, with the light mirrored too, the shadow is the mirror image.
  ShadowC mirrored;
  mirrored.vertices.assign(3, Vector2{});
  // The mirror-flag transform with the light at x = 10 negates every new vertex's x while keeping
  // the same indices.
  chain.BuildProjectionGeometry({0.0f, 0.0f, 0.0f, 1, 1.0f, 1.0f}, {10.0f, 10.0f}, 1.0f,
                                mirrored.vertices, mirrored.indices, mirrored.values);
  ASSERT_EQ(mirrored.vertices.size(), plain.vertices.size());
  EXPECT_EQ(mirrored.indices, plain.indices);
  for (std::size_t i = 3; i < plain.vertices.size(); ++i)
    EXPECT_EQ(mirrored.vertices[i], Vector2(-plain.vertices[i].x, plain.vertices[i].y)) << i;

  // A gap in the chain (the middle edge turned away) starts a fresh quad.
  OutlineT broken;
  // The middle edge retraces the first one backwards and does not cast, so the third edge starts a
  // new quad at index 4. Eight vertices result instead of six.
  broken.AddEdge(1.0f, 1.0f, -1.0f, 1.0f);
  broken.AddEdge(-1.0f, 1.0f, 1.0f, 1.0f);  // back along the first: faces the other way
  broken.AddEdge(1.0f, 1.0f, -1.0f, 1.0f);
  ShadowC s;
  broken.BuildProjectionGeometry({}, {0.0f, 10.0f}, 1.0f, s.vertices, s.indices, s.values);
  EXPECT_EQ(s.vertices.size(), 8u);
  EXPECT_EQ(s.indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
}

}  // namespace
