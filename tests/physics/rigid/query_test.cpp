#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics/rigid/queries.h"
#include "physics/rigid/space.h"
#include "rigid_fixtures.h"
#include "tests/support/space_fixtures.h"

namespace {

using rigidtest::AbortReport;
using rigidtest::Scene;
using testing::ElementsAre;
using testing::UnorderedElementsAre;
using Names = std::vector<std::string>;

const uint32_t kAll = ~(uint32_t)0;

// Named shapes along the x axis: a circle, a grouped box, a sensor circle, and a static ground
// below them all. The shapes' user data is their name.
struct QueryScene : Scene {
  rbShape* circle;
  rbShape* box;
  rbShape* sensor;
  rbShape* ground;
  explicit QueryScene(bool hash) {
    circle = Named("circle", Add(rbCircleShapeCreate(Body(1, 1, rbV(0, 0)), 1.0, rbV(0, 0))));
    circle->layers = 1;
    box = Named("box", Add(rbBoxShapeCreate(Body(1, 1, rbV(5, 0)), 2.0, 2.0)));
    box->layers = 2;
    box->group = 7;
    sensor = Named("sensor", Add(rbCircleShapeCreate(Body(1, 1, rbV(10, 0)), 1.0, rbV(0, 0))));
    sensor->layers = 3;
    sensor->sensor = 1;
    ground = Named("ground", Ground(-5.0));
    ground->layers = 4;
    if (hash) rbSpaceSelectSpatialHash(space, 2.0, 100);
  }
  static rbShape* Named(const char* name, rbShape* shape) {
    shape->userData = (void*)name;
    return shape;
  }
};

std::string NameOf(const rbShape* shape) { return (const char*)shape->userData; }

Names NearPoints(rbSpace* space, rbVec2 p, double maxDistance, uint32_t layers, uint32_t group) {
  Names names;
  rbSpaceFindNearPoints(
      space, p, maxDistance, layers, group,
      [](rbShape* shape, double, rbVec2, void* data) { ((Names*)data)->push_back(NameOf(shape)); },
      &names);
  return names;
}

Names Segment(rbSpace* space, rbVec2 a, rbVec2 b, uint32_t layers, uint32_t group) {
  Names names;
  rbSpaceCastSegment(
      space, a, b, layers, group,
      [](rbShape* shape, double, rbVec2, void* data) { ((Names*)data)->push_back(NameOf(shape)); },
      &names);
  return names;
}

Names InBounds(rbSpace* space, rbBounds box, uint32_t layers, uint32_t group) {
  Names names;
  rbSpaceFindInBounds(
      space, box, layers, group,
      [](rbShape* shape, void* data) { ((Names*)data)->push_back(NameOf(shape)); }, &names);
  return names;
}

std::string First(rbSpace* space, rbVec2 a, rbVec2 b, uint32_t layers, uint32_t group) {
  rbShape* shape = rbSpaceCastSegmentFirst(space, a, b, layers, group, nullptr);
  return shape ? NameOf(shape) : "-";
}

class RigidQuery : public testing::TestWithParam<bool> {};

// Layers, groups and sensors, under both broad phases. Sensors count for every query but the
// first-hit cast.
TEST_P(RigidQuery, FiltersByLayersGroupsAndSensors) {
  QueryScene scene(GetParam());
  rbSpace* space = scene.space;
  const rbVec2 origin = rbV(0, 0);
  EXPECT_THAT(NearPoints(space, origin, 100, kAll, 0),
              UnorderedElementsAre("circle", "box", "sensor", "ground"));
  EXPECT_THAT(NearPoints(space, origin, 100, 1, 0), UnorderedElementsAre("circle", "sensor"));
  EXPECT_THAT(NearPoints(space, origin, 100, 2, 7), ElementsAre("sensor"));
  EXPECT_THAT(NearPoints(space, origin, 100, 0, 0), ElementsAre());
  EXPECT_THAT(NearPoints(space, origin, 3.5, kAll, 0), ElementsAre("circle"));  // the box is 4 away

  const rbVec2 left = rbV(-5, 0), right = rbV(15, 0);
  EXPECT_THAT(Segment(space, left, right, kAll, 0),
              UnorderedElementsAre("circle", "box", "sensor"));
  EXPECT_THAT(Segment(space, left, right, 2, 0), UnorderedElementsAre("box", "sensor"));
  EXPECT_THAT(Segment(space, left, right, kAll, 7), UnorderedElementsAre("circle", "sensor"));
  EXPECT_THAT(Segment(space, left, right, 0, 0), ElementsAre());
  EXPECT_THAT(Segment(space, rbV(0, -3), rbV(0, -10), kAll, 0), ElementsAre("ground"));

  // From the right the sensor is nearest, but only solid shapes stop the first-hit cast.
  EXPECT_EQ(First(space, right, left, kAll, 0), "box");
  EXPECT_EQ(First(space, right, left, 1, 0), "circle");
  EXPECT_EQ(First(space, right, left, kAll, 7), "circle");
  EXPECT_EQ(First(space, left, right, kAll, 0), "circle");
  EXPECT_EQ(First(space, right, left, 0, 0), "-");
  EXPECT_EQ(First(space, rbV(0, -3), rbV(0, -10), kAll, 0), "ground");

  const rbBounds middle = rbBoundsMake(4, -1, 11, 1);
  EXPECT_THAT(InBounds(space, middle, kAll, 0), UnorderedElementsAre("box", "sensor"));
  EXPECT_THAT(InBounds(space, middle, kAll, 7), ElementsAre("sensor"));
  EXPECT_THAT(InBounds(space, middle, 1, 0), ElementsAre("sensor"));
  EXPECT_THAT(InBounds(space, rbBoundsMake(-100, -100, 100, 100), 4, 0), ElementsAre("ground"));
  EXPECT_THAT(InBounds(space, middle, 0, 0), ElementsAre());
}

// The first hit's fraction and normal, and the miss result written into out.
TEST_P(RigidQuery, FirstHitResult) {
  QueryScene scene(GetParam());
  rbSegmentHit hit;
  EXPECT_EQ(rbSpaceCastSegmentFirst(scene.space, rbV(15, 0), rbV(-5, 0), kAll, 0, &hit), scene.box);
  EXPECT_EQ(hit.shape, scene.box);
  EXPECT_NEAR(hit.t, 0.45, 1e-12);  // the box's right side, x = 6
  EXPECT_THAT(hit.n, VecNear(rbV(1, 0), 1e-12));

  EXPECT_EQ(rbSpaceCastSegmentFirst(scene.space, rbV(0, 20), rbV(10, 20), kAll, 0, &hit), nullptr);
  EXPECT_EQ(hit.shape, nullptr);
  EXPECT_EQ(hit.t, 1.0);
  EXPECT_EQ(hit.n, rbV(0, 0));
}

// A negative limit asks for points that far inside a shape: the box's centre is 1 deep.
TEST_P(RigidQuery, NegativeNearPointLimit) {
  QueryScene scene(GetParam());
  struct Hit {
    std::string name;
    double distance;
    rbVec2 point;
  };
  std::vector<Hit> hits;
  rbSpaceFindNearPoints(
      scene.space, rbV(5, 0.25), -0.5, kAll, 0,
      [](rbShape* shape, double distance, rbVec2 point, void* data) {
        ((std::vector<Hit>*)data)->push_back({NameOf(shape), distance, point});
      },
      &hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].name, "box");
  EXPECT_NEAR(hits[0].distance, -0.75, 1e-12);
  EXPECT_THAT(hits[0].point, VecNear(rbV(5, 1), 1e-12));
  EXPECT_THAT(NearPoints(scene.space, rbV(5, 0.25), -0.8, kAll, 0), ElementsAre());
  EXPECT_THAT(NearPoints(scene.space, rbV(5, 3), -0.5, kAll, 0),
              ElementsAre());  // outside entirely
}

INSTANTIATE_TEST_SUITE_P(BroadPhases, RigidQuery, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Hash" : "Tree";
                         });

struct Overlap {
  std::string name;
  int count;
  rbVec2 normal;
  double depth;
};

std::vector<Overlap> Overlaps(rbSpace* space, rbShape* probe, bool* result) {
  std::vector<Overlap> found;
  *result = rbSpaceFindOverlaps(
      space, probe,
      [](rbShape* shape, rbContactSet* set, void* data) {
        ((std::vector<Overlap>*)data)
            ->push_back({NameOf(shape), set->count, set->points[0].normal, set->points[0].depth});
      },
      &found);
  return found;
}

// Normals point from the probe toward the shape it touches, whichever kind comes first; the
// result is decided by the last touching shape, so a sensor met after a solid shape makes it false.
TEST(RigidOverlapQuery, ReportsTouchingShapesFromTheProbesSide) {
  QueryScene scene(false);
  rbSpace* space = scene.space;
  rbBody* probeBody = rbBodyCreate(1, 1);
  rbShape* ball = rbCircleShapeCreate(probeBody, 1.0, rbV(0, 0));
  rbShape* square = rbBoxShapeCreate(probeBody, 2.0, 2.0);
  bool result = false;

  rbBodyMoveTo(probeBody, rbV(6.5, 0));  // ball reaches 0.5 into the box
  std::vector<Overlap> found = Overlaps(space, ball, &result);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "box");
  EXPECT_THAT(found[0].normal, VecNear(rbV(-1, 0), 1e-12));
  EXPECT_NEAR(found[0].depth, -0.5, 1e-12);
  EXPECT_TRUE(result);

  rbBodyMoveTo(probeBody, rbV(1.5, 0));  // square probe against the circle: kinds swapped
  found = Overlaps(space, square, &result);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "circle");
  EXPECT_THAT(found[0].normal, VecNear(rbV(-1, 0), 1e-12));
  EXPECT_TRUE(result);

  rbBodyMoveTo(probeBody, rbV(10.5, 0));  // only the sensor
  found = Overlaps(space, ball, &result);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "sensor");
  EXPECT_FALSE(result);

  // The solid circle in the active index, then a static sensor under it, in query order.
  rbShape* staticSensor = QueryScene::Named("static sensor", scene.Ground(-0.5, 4.0));
  staticSensor->sensor = 1;
  staticSensor->layers = 1;
  rbBodyMoveTo(probeBody, rbV(1.5, -0.5));
  found = Overlaps(space, square, &result);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "circle");
  EXPECT_EQ(found[1].name, "static sensor");
  EXPECT_FALSE(result);
  EXPECT_FALSE(rbSpaceFindOverlaps(space, ball, nullptr, nullptr));  // no callback needed

  // Groups and layers filter against the probe's own; nothing touching gives false.
  square->group = 7;
  square->layers = 2;
  EXPECT_THAT(Overlaps(space, square, &result), testing::IsEmpty());
  EXPECT_FALSE(result);

  rbShapeDelete(ball);
  rbShapeDelete(square);
  rbBodyDelete(probeBody);
}

// A shape of the space is never its own overlap, under either broad phase.
TEST(RigidOverlapQuery, MemberProbeSkipsItself) {
  for (bool hash : {false, true}) {
    QueryScene scene(hash);
    rbBodyMoveTo(scene.sensor->body, rbV(5.5, 0));  // now half over the box
    rbSpaceRefreshBodyShapes(scene.space, scene.sensor->body);
    bool result = false;
    std::vector<Overlap> found = Overlaps(scene.space, scene.box, &result);
    ASSERT_EQ(found.size(), 1u) << hash;
    EXPECT_EQ(found[0].name, "sensor") << hash;
    EXPECT_FALSE(result) << hash;
  }
}

// The queries with callbacks hold the lock: a callback cannot change the space.
TEST(RigidQueryDeathTest, CallbacksCannotChangeTheSpace) {
  QueryScene scene(false);
  rbSpace* space = scene.space;
  EXPECT_DEATH(
      rbSpaceFindInBounds(
          space, rbBoundsMake(-1, -1, 1, 1), kAll, 0,
          [](rbShape* shape, void*) { rbSpaceDetachShape(shape->space, shape); }, nullptr),
      AbortReport(
          "This addition/removal cannot be done safely during a call to rbSpaceStep() or during a "
          "query. Put these calls into a post-step callback.",
          "!space->locked", "space.cpp"));
  EXPECT_EQ(space->locked, 0);
}

}  // namespace
