/*
 * Tests the collision space's queries: segment, first-hit segment, nearest-point, bounding-box,
 * shape and contact queries, and impulse in a circle. It also tests the static collision shape
 * wrapper. The fixture places two boxes and a floor at known spots. Each test runs a query and
 * compares the first host id of every shape found, sorted so the order of results does not matter.
 * The queries append to the fixture's lists rather than replacing them, so tests clear the lists
 * between calls when they need fresh results.
 */
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "collision_fixtures.h"
#include "physics/collision_space.h"
#include "physics/static_col_shape.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

namespace {

using collisiontest::SpaceFixture;
using vptest::ErrorText;
using vptest::StdoutCapture;

// Every layer bit set, so no shape is filtered out by layer.
constexpr uint32_t kAll = 0xFFFFFFFFu;

// Two unit boxes side by side above the floor, nothing stepped: box A (host 1) spans x 1.5..2.5,
// box B (host 2) x 5.5..6.5, both y 4.5..5.5; the floor (host 9) has its top at y = 0.
struct CollisionQuery : SpaceFixture {
  // Centred at (2, 5) with host ids 1 and 10, so a unit box spans x 1.5..2.5 and y 4.5..5.5.
  RigidCollisionShapeC* a = Box(2.0f, 5.0f, 1, 10);
  RigidCollisionShapeC* b = Box(6.0f, 5.0f, 2, 20);
  // The floor carries host id 9, which the contact and nearest-point tests expect to find.
  RigidCollisionShapeC* floor = Floor(9, 90);
  // Output lists shared by the queries in a test; they keep earlier entries, so tests clear them
  // where counts matter.
  CollisionSpaceC::ShapeListC shapes;
  std::vector<Vector2> points;
  std::vector<Vector2> normals;
  std::vector<float> distances;

  // A null reference maps to -1, so a missed first-hit query can be compared against -1 as if it
  // were an id.
  static int32_t Host(const RefC<CollisionShapeC>& shape) {
    if (shape.IsNull()) return -1;
    int32_t host1 = 0, host2 = 0;
    shape->GetHostIds(host1, host2);
    return host1;
  }
  // Sorted so results compare equal whatever order the space returns them in.
  std::vector<int32_t> Hosts() const {
    std::vector<int32_t> hosts;
    for (const auto& shape : shapes) hosts.push_back(Host(shape));
    std::sort(hosts.begin(), hosts.end());
    return hosts;
  }
};

TEST_F(CollisionQuery, SegmentQueryAppendsOneEntryPerCrossedShapeToAllThreeLists) {
  // Sentinel entries at index 0: the sizes of 3 (one sentinel plus the two boxes) show the query
  // appends. The floor, whose top is at y = 0, is not crossed at y = 5.
  shapes.emplace_back();  // the lists are appended to, never cleared
  points.push_back({-1, -1});
  normals.push_back({-1, -1});
  space.SegmentQuery({0, 5}, {10, 5}, kAll, 0, shapes, points, normals);
  ASSERT_EQ(shapes.size(), 3u);
  ASSERT_EQ(points.size(), 3u);
  ASSERT_EQ(normals.size(), 3u);
  std::vector<std::pair<int32_t, float>> hits;
  // Starts at 1 to skip the sentinels; both boxes are entered through their left faces, so each
  // normal is (-1, 0).
  for (size_t i = 1; i < 3; i++) {
    hits.push_back({Host(shapes[i]), points[i].x});
    EXPECT_NEAR(points[i].y, 5.0f, 1e-5f);
    EXPECT_NEAR(normals[i].x, -1.0f, 1e-5f);
    EXPECT_NEAR(normals[i].y, 0.0f, 1e-5f);
  }
  std::sort(hits.begin(), hits.end());
  EXPECT_EQ(hits[0].first, 1);
  EXPECT_NEAR(hits[0].second, 1.5f, 1e-5f);
  EXPECT_EQ(hits[1].first, 2);
  EXPECT_NEAR(hits[1].second, 5.5f, 1e-5f);
}

// Box A goes on layer 3 in group 0, and box B on layer 4 in group 7. In each row, a query in group
// 7 drops B, which shares that group, and the layer mask keeps only boxes on matching layers.
TEST_F(CollisionQuery, LayersAndGroupFilterEveryQuery) {
  a->SetLayers(1u << 3);
  b->SetLayers(1u << 4);
  b->SetGroup(7);
  struct Case {
    uint32_t layers;
    uint32_t group;
    std::vector<int32_t> segment;  // hosts the segment through both boxes finds
    std::vector<int32_t> box;      // hosts a box around both finds
  };
  const Case cases[] = {
      {kAll, 0, {1, 2}, {1, 2}}, {1u << 3, 0, {1}, {1}}, {1u << 4, 0, {2}, {2}},
      {kAll, 7, {1}, {1}},       {1u << 3, 7, {1}, {1}}, {1u << 4, 7, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layers " << c.layers << " group " << c.group);
    shapes.clear();
    space.SegmentQuery({0, 5}, {10, 5}, c.layers, c.group, shapes, points, normals);
    EXPECT_EQ(Hosts(), c.segment);
    shapes.clear();
    // The boolean mirrors whether the list ended non-empty, so it matches an expected host set
    // that is not empty.
    EXPECT_EQ(space.BoundingBoxQuery({0, 4}, {10, 6}, c.layers, c.group, shapes), !c.box.empty());
    EXPECT_EQ(Hosts(), c.box);
    // A fresh reference each row, so a miss shows as -1 from Host rather than as a leftover hit.
    RefC<CollisionShapeC> first;
    Vector2 point, normal;
    EXPECT_EQ(space.SegmentQueryFirst({0, 5}, {10, 5}, c.layers, c.group, first, point, normal),
              !c.segment.empty());
    EXPECT_EQ(Host(first), c.segment.empty() ? -1 : c.segment.front());
  }
}

TEST_F(CollisionQuery, SegmentQueryFirstGivesTheNearestHitAndAMissEmptiesOnlyTheShape) {
  RefC<CollisionShapeC> first;
  Vector2 point, normal;
  // Run from x = 10 towards 0, the segment reaches box B's right face first, at x = 6.5, so the
  // normal points +x.
  ASSERT_TRUE(space.SegmentQueryFirst({10, 5}, {0, 5}, kAll, 0, first, point, normal));
  EXPECT_EQ(Host(first), 2);
  EXPECT_NEAR(point.x, 6.5f, 1e-5f);
  EXPECT_NEAR(point.y, 5.0f, 1e-5f);
  EXPECT_NEAR(normal.x, 1.0f, 1e-5f);

  // At y = 20 the segment is above every shape. Only the shape reference is emptied; point and
  // normal keep the previous hit.
  EXPECT_FALSE(space.SegmentQueryFirst({0, 20}, {10, 20}, kAll, 0, first, point, normal));
  EXPECT_TRUE(first.IsNull());
  EXPECT_NEAR(point.x, 6.5f, 1e-5f);  // left as it was
  EXPECT_NEAR(normal.x, 1.0f, 1e-5f);
}

TEST_F(CollisionQuery, NearestPointQueryGivesPointAndSignedDistanceWithinTheLimit) {
  // (2, 7) is 1.5 above box A's top at y = 5.5, inside the limit of 2. Box B's nearest corner,
  // about 3.8 away, and the floor, 7 away, are beyond it.
  EXPECT_TRUE(space.NearestPointQuery({2, 7}, 2.0f, kAll, 0, shapes, points, distances));
  ASSERT_EQ(Hosts(), std::vector<int32_t>{1});
  EXPECT_NEAR(points[0].x, 2.0f, 1e-5f);
  EXPECT_NEAR(points[0].y, 5.5f, 1e-5f);
  EXPECT_NEAR(distances[0], 1.5f, 1e-5f);

  shapes.clear();
  points.clear();
  distances.clear();
  // (6, 5) is box B's centre, 0.5 from each face, so the signed distance is -0.5.
  EXPECT_TRUE(space.NearestPointQuery({6, 5}, 0.1f, kAll, 0, shapes, points, distances));
  ASSERT_EQ(Hosts(), std::vector<int32_t>{2});
  EXPECT_NEAR(distances[0], -0.5f, 1e-5f);  // inside: negative

  shapes.clear();
  // (4, 20) is out of reach of every shape at both limits.
  EXPECT_FALSE(space.NearestPointQuery({4, 20}, 1.0f, kAll, 0, shapes, points, distances));
  EXPECT_FALSE(space.NearestPointQueryAny({4, 20}, 1.0f));
  // (4, 1) is 1 above the floor's top, within 1.5.
  EXPECT_TRUE(space.NearestPointQueryAny({4, 1}, 1.5f));  // the floor
}

TEST_F(CollisionQuery, BoundingBoxQueryAnswersWhetherTheListIsNonEmptyAfterwards) {
  // The list is empty and the box is far from every shape.
  EXPECT_FALSE(space.BoundingBoxQuery({100, 100}, {101, 101}, kAll, 0, shapes));
  EXPECT_TRUE(space.BoundingBoxQuery({1, 4}, {3, 6}, kAll, 0, shapes));
  EXPECT_EQ(Hosts(), std::vector<int32_t>{1});
  // A miss still answers true here, because the entry from the previous call is still in the list.
  EXPECT_TRUE(space.BoundingBoxQuery({100, 100}, {101, 101}, kAll, 0, shapes));
  EXPECT_EQ(shapes.size(), 1u);
}

TEST_F(CollisionQuery, ShapeQueriesFindOverlapsOfOneOrAllParts) {
  // C has a part over box A and a part over nothing.
  RigidCollisionShapeC* c = Dynamic(2.5f, 5.0f, 3, 30);
  // C's box part, centred at x 2.5, spans 2..3 and overlaps box A's 1.5..2.5. The circle part,
  // offset 10 up, reaches nothing.
  c->AddBoxShape(1.0f, 1.0f, 0.0f, 0.5f);
  c->AddCircleShape(0.0f, 10.0f, 0.5f, 0.0f, 0.5f);
  c->EnableCollisionDetectionAndResponse();
  RefC<CollisionShapeC> ref = space.GetShapeFromBody(c->Body());

  EXPECT_TRUE(space.ShapeQuery(ref, 0, shapes));
  EXPECT_EQ(Hosts(), std::vector<int32_t>{1});
  shapes.clear();
  // Part 1 is the circle, which overlaps nothing.
  EXPECT_FALSE(space.ShapeQuery(ref, 1, shapes));
  {
    StdoutCapture out;
    // Index 5 is past C's two parts, so the call prints an error and finds nothing.
    EXPECT_FALSE(space.ShapeQuery(ref, 5, shapes));
    EXPECT_NE(out.Text().find("ERROR: "), std::string::npos);
  }
  EXPECT_TRUE(shapes.empty());
  // True once the first valid part found something, however the later parts answer.
  EXPECT_TRUE(space.ShapeQueryAllComponents(ref, shapes));
  EXPECT_EQ(Hosts(), std::vector<int32_t>{1});
  shapes.clear();
  // Box B overlaps no other shape, so every part leaves the list empty.
  EXPECT_FALSE(space.ShapeQueryAllComponents(space.GetShapeFromBody(b->Body()), shapes));

  // A first part over nothing does not stop the later parts: the part over box B is listed,
  // while the answer stays false because a part left the list empty.
  RigidCollisionShapeC* d = Dynamic(6.0f, 20.0f, 4, 40);
  // Part 0 sits at (6, 20), touching nothing. Part 1, offset 15 down, lands at (6, 5) inside box
  // B.
  d->AddCircleShape(0.0f, 0.0f, 0.5f, 0.0f, 0.5f);
  d->AddCircleShape(0.0f, -15.0f, 0.5f, 0.0f, 0.5f);
  d->EnableCollisionDetectionAndResponse();
  shapes.clear();
  EXPECT_FALSE(space.ShapeQueryAllComponents(space.GetShapeFromBody(d->Body()), shapes));
  EXPECT_EQ(Hosts(), std::vector<int32_t>{2});
  shapes.clear();

  StdoutCapture out;
  // With a null reference, both queries return false, and the expected report comes from the
  // reference's Get, passed through CheckedOnly.
  EXPECT_FALSE(space.ShapeQuery(RefC<CollisionShapeC>(), 0, shapes));
  EXPECT_FALSE(space.ContactQuery(RefC<CollisionShapeC>(), shapes));
  EXPECT_EQ(out.Text(),
            vptest::CheckedOnly(ErrorText("RefC<class CollisionShapeC>::Get",
                                          " attempting to Get() NULL value in ReferenceC!") +
                                ErrorText("RefC<class CollisionShapeC>::Get",
                                          " attempting to Get() NULL value in ReferenceC!")));
}

TEST_F(CollisionQuery, ContactQueryGivesWhatTouchedTheBodyInTheLastStep) {
  // No step has run yet, so box A has no contacts to report.
  EXPECT_FALSE(space.ContactQuery(space.GetShapeFromBody(a->Body()), shapes));
  // At y 0.5, the unit box's bottom rests on the floor's top at y = 0.
  RigidCollisionShapeC* resting = Box(-5.0f, 0.5f, 4, 40);
  Run(30);
  EXPECT_TRUE(space.ContactQuery(space.GetShapeFromBody(resting->Body()), shapes));
  EXPECT_EQ(Hosts(), std::vector<int32_t>{9});
}

TEST_F(CollisionQuery, ApplyImpulseInCircleAddsTheImpulseAtTheCentreOfEveryOverlappingBody) {
  // The last argument of 2.0 is the ball's mass: an impulse of 10 up gives a velocity of 10 / 2 =
  // 5.
  RigidCollisionShapeC* ball = Dynamic(-10.0f, 10.0f, 5, 50, 2.0f);
  ball->AddCircleShape(0.0f, 0.0f, 0.5f, 0.0f, 0.5f);
  ball->EnableCollisionDetectionAndResponse();
  // A circle of radius 0.5 at x = -20 is 10 away from the ball, so nothing is pushed.
  EXPECT_FALSE(space.ApplyImpulseInCircle({-20, 10}, 0.5f, {0, 10}, 0, kAll));
  // The impulse acts at the body's centre, so x velocity and spin stay at 0.
  EXPECT_TRUE(space.ApplyImpulseInCircle({-10, 10}, 0.2f, {0, 10}, 0, kAll));
  EXPECT_NEAR(ball->GetVelocity().y, 5.0f, 1e-5f);
  EXPECT_EQ(ball->GetVelocity().x, 0.0f);
  EXPECT_EQ(ball->GetAngularVelocity(), 0.0f);
  // A far centre with a large radius: the circle's bounds follow the new radius.
  EXPECT_TRUE(space.ApplyImpulseInCircle({-10, 13}, 3.0f, {0, 10}, 0, kAll));
  EXPECT_NEAR(ball->GetVelocity().y, 10.0f, 1e-5f);
  // A layer mask of 0 shares no layer with the ball, so nothing is found and the velocity stays
  // 10.
  EXPECT_FALSE(space.ApplyImpulseInCircle({-10, 10}, 1.0f, {0, 10}, 0, 0));  // no shared layer
  EXPECT_NEAR(ball->GetVelocity().y, 10.0f, 1e-5f);
}

// A body flung so far that its position is no longer a finite number (scripts can do that with
// huge impulses) may still be found by its bounds of the last step: it is passed over, where its
// offset from the centre would end the process inside the library.
TEST_F(CollisionQuery, ApplyImpulseInCirclePassesOverABodyWhosePositionIsNotFinite) {
  RigidCollisionShapeC* ball = Dynamic(-10.0f, 10.0f, 5, 50, 2.0f);
  ball->AddCircleShape(0.0f, 0.0f, 0.5f, 0.0f, 0.5f);
  ball->EnableCollisionDetectionAndResponse();
  // The real position is kept so it can be restored before the velocity is read.
  const rbVec2 kept = ball->Body()->p;
  ball->Body()->p.x = std::numeric_limits<double>::infinity();
  // The call still reports true, yet the expected vertical velocity of 0 shows no impulse reached
  // the ball.
  EXPECT_TRUE(space.ApplyImpulseInCircle({-10, 10}, 0.5f, {0, 10}, 0, kAll));
  ball->Body()->p = kept;
  EXPECT_EQ(ball->GetVelocity().y, 0.0f);
}

// ---- Static collision shapes -------------------------------------------------------------------

using StaticColShape = SpaceFixture;

TEST_F(StaticColShape, CopiesShareTheCollisionComponentAndBoxesAreQueryable) {
  // A static body at (3, 3) with host ids 7 and 70.
  RefC<CollisionShapeC> shape = space.CreateStaticBody(3.0f, 3.0f, 0.0f, 0.0f, 0.0f, 7, 70);
  shape->EnableCollisionDetectionAndResponse();
  StaticColShapeC zone(42, 7, 70, shape);
  // A new wrapper defaults to every layer and marks itself live.
  EXPECT_EQ(zone.layerMask, kAll);
  EXPECT_EQ(zone.GetUniqueId(), 42u);
  EXPECT_EQ(zone.hostUniqueId, 7);
  EXPECT_EQ(zone.checkValue, kCheckLive);
  {
    // The copy holds the same component, so a box it adds lands in the shared component.
    StaticColShapeC copy(zone);
    EXPECT_EQ(copy.GetCollisionShape().Get(), shape.Get());
    copy.AddBox(2.0f, 2.0f);
  }
  // The copy's end leaves the component in the space, with the copy's box.
  EXPECT_EQ(zone.GetCollisionShape()->GetNumComponents(), 1);
  CollisionSpaceC::ShapeListC found;
  std::vector<Vector2> points, normals;
  // The 2x2 box centred at (3, 3) has its left face at x = 2, where the segment at y = 3 enters.
  space.SegmentQuery({0, 3}, {10, 3}, kAll, 0, found, points, normals);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Get(), shape.Get());
  EXPECT_NEAR(points[0].x, 2.0f, 1e-5f);

  // Release empties the wrapper's reference and takes the shape out of the world, while the body
  // stays in the space until DeleteBody.
  zone.Release();
  EXPECT_FALSE(zone.IsAlive());
  EXPECT_TRUE(zone.GetCollisionShape().IsNull());
  EXPECT_FALSE(shape->IsInWorld());
  found.clear();
  space.DeleteBody(shape);
}

TEST(StaticColShapeLifetime, AddBoxWithoutACollisionShapeIsReportedByTheReferenceAndGoesOn) {
  // A wrapper built around a null reference.
  StaticColShapeC zone(1, 0, 0, RefC<CollisionShapeC>());
  StdoutCapture out;
  zone.AddBox(1.0f, 1.0f);
  zone.AddBox(2.0f, 2.0f);
  const std::string once = ErrorText("RefC<class CollisionShapeC>::operator ->",
                                     " attempting to dereference NULL value in ObjectReferenceC!");
  // Each AddBox prints the reference's report in checked builds and nothing otherwise, and the
  // wrapper stays alive.
  EXPECT_EQ(out.Text(), kChecked ? once + once : "");
  EXPECT_TRUE(zone.IsAlive());
}

}  // namespace
