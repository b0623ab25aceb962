#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "collision_fixtures.h"
#include "physics/collision_space.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

namespace {

using collisiontest::SpaceFixture;
using vptest::CheckedOnly;
using vptest::ErrorText;
using vptest::StdoutCapture;

using CollisionSpace = SpaceFixture;

// The engine's settings, widened from single precision where the engine stores floats.
TEST_F(CollisionSpace, InitializeGivesTheEngineSettingsAndAQueryCircleOutsideTheWorld) {
  rbSpace* world = space.World();
  EXPECT_EQ(world->gravity.x, 0.0);
  EXPECT_EQ(world->gravity.y, -19.600000381469727);
  EXPECT_EQ(world->iterations, 25);
  EXPECT_EQ(world->damping, 0.7);
  EXPECT_EQ(world->sleepTimeThreshold, 1.0);
  EXPECT_EQ(world->collisionSlop, 0.20000000298023224);
  EXPECT_EQ(world->idleSpeedThreshold, 0.0);  // derived from gravity by the library
  EXPECT_EQ(world->staticBody->userData, nullptr);
  EXPECT_EQ(space.GetCpSpace().Get(), world);

  rbShape* circle = space.QueryCircle().Get();
  EXPECT_EQ(rbCircleShapeReadRadius(circle), 1.0);
  EXPECT_EQ(circle->body, nullptr);
  EXPECT_EQ(circle->space, nullptr);
  EXPECT_EQ(circle->layers, 0xFFFFFFFFu);
  EXPECT_EQ(space.ComputeMomentForBox(2.0f, 3.0f, 4.0f), 4.1666665f);
}

TEST(CollisionSpaceLifetime, NothingIsCreatedBeforeInitialize) {
  RigidCollisionSpaceC space(0);
  StdoutCapture out;
  EXPECT_TRUE(space.CreateBody(0, 0, 0, 1, 1, 0, 0).IsNull());
  EXPECT_TRUE(space.GetCpSpace().IsNull());
  EXPECT_EQ(out.Text(), "ERROR: cannot create body in space that has not been initialized!\n" +
                            ErrorText("RigidCollisionSpaceC::GetCpSpace",
                                      " passing back NULL from RigidCollisionSpaceC::GetCpSpace"));
  EXPECT_EQ(space.GetNumBodySlots(), 0u);
  space.Step(1.0 / 60.0);  // no world: nothing to step, nothing to break
}

// Area teardown releases spaces whether or not they were initialised.
TEST(CollisionSpaceLifetime, ReleaseIsQuietBeforeInitializeAndWhenRepeated) {
  RigidCollisionSpaceC never(0);
  RigidCollisionSpaceC twice(0);
  twice.Initialize();
  twice.CreateBody(0, 0, 0, 1, 1, 0, 0);
  StdoutCapture out;
  never.Release();
  twice.Release();
  twice.Release();
  EXPECT_EQ(out.Text(), "");
  EXPECT_TRUE(twice.QueryCircle().IsNull());
}

TEST_F(CollisionSpace, FreedSlotsAreReusedOldestFirstAndBodiesLeadBackToTheirComponent) {
  RefC<CollisionShapeC> refs[5];
  for (int i = 0; i < 5; i++) refs[i] = space.CreateBody(0, 0, 0, 1, 1, 100 + i, i);
  space.DeleteBody(refs[3]);
  space.DeleteBody(refs[1]);
  EXPECT_TRUE(refs[3].IsNull());  // the caller's reference is emptied
  EXPECT_EQ(space.GetNumBodySlots(), 5u);

  RigidCollisionShapeC* first = Rigid(space.CreateBody(0, 0, 0, 1, 1, 7, 8));
  RigidCollisionShapeC* second = Rigid(space.CreateBody(0, 0, 0, 1, 1, 9, 10));
  EXPECT_EQ(first->Slot(), 3);
  EXPECT_EQ(second->Slot(), 1);
  EXPECT_EQ(space.GetNumBodySlots(), 5u);
  EXPECT_EQ(space.GetShapeFromBody(first->Body()).Get(), first);
  EXPECT_EQ(space.GetShapeFromBody(Rigid(refs[4])->Body()).Get(), refs[4].Get());
  EXPECT_TRUE(space.GetShapeFromBody(space.World()->staticBody).IsNull());
  EXPECT_EQ(Rigid(refs[4])->HostId1(), 104);
  EXPECT_EQ(Rigid(refs[4])->HostId2(), 4);

  RefC<CollisionShapeC> empty;
  StdoutCapture out;
  space.DeleteBody(empty);
  EXPECT_EQ(
      out.Text(),
      ErrorText("RigidCollisionSpaceC::DeleteBody",
                " attempted to Delete NULL body in call to: RigidCollisionSpaceC::DeleteBody()"));
}

TEST_F(CollisionSpace, NewComponentsTakeTheDefaultLayersOfTheirTime) {
  space.DisableDefaultLayer(0);
  RigidCollisionShapeC* before = Dynamic(0, 0);
  space.EnableDefaultLayer(0);
  space.DisableDefaultLayer(31);
  RigidCollisionShapeC* after = Dynamic(0, 0);
  EXPECT_EQ(before->GetLayers(), 0xFFFFFFFEu);
  EXPECT_EQ(after->GetLayers(), 0x7FFFFFFFu);
}

TEST_F(CollisionSpace, ABoxDroppedOnTheFloorComesToRestAndFallsAsleep) {
  Floor();
  RigidCollisionShapeC* box = Box(0.0f, 3.0f);
  int steps = 0;
  while (box->IsAwake() && steps < 600) {
    Run(1);
    steps++;
  }
  EXPECT_FALSE(box->IsAwake());
  EXPECT_GT(steps, 60);  // it fell first, then stayed still for the sleep time
  // Resting on the floor's top (y = 0), sunk no deeper than the allowed penetration.
  const Vector4 p = box->GetPosition();
  EXPECT_LE(p.y, 0.5f);
  EXPECT_GE(p.y, 0.5f - 0.21f);
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_NEAR(box->GetRotation(), 0.0f, 1e-3f);
}

TEST_F(CollisionSpace, EachSideRecordsThePairsContactsWithTheOtherSidesIds) {
  RigidCollisionShapeC* floor = Floor(7, 8);
  floor->SetMaterialIndex(3);
  RigidCollisionShapeC* box = Box(0.0f, 0.45f, 11, 12);
  box->SetMaterialIndex(4);
  const Vector4 before = box->GetPosition();
  Run(1);

  EXPECT_EQ(box->GetPreviousPosition(), (Vector2{before.x, before.y}));
  const std::vector<CollisionRecordC> onBox = box->GetCollisionQueue();
  const std::vector<CollisionRecordC>& onFloor = floor->Records();
  ASSERT_EQ(onBox.size(), 2u);  // a box flat on a box touches at two corners
  ASSERT_EQ(onFloor.size(), 2u);
  for (size_t i = 0; i < onBox.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(onBox[i].hostId1, 7);
    EXPECT_EQ(onBox[i].hostId2, 8);
    EXPECT_EQ(onBox[i].materialIndex, 3);
    EXPECT_EQ(onFloor[i].hostId1, 11);
    EXPECT_EQ(onFloor[i].hostId2, 12);
    EXPECT_EQ(onFloor[i].materialIndex, 4);
    // Both sides see the same contact, read in the pair's order.
    EXPECT_EQ(onBox[i].point, onFloor[i].point);
    EXPECT_EQ(onBox[i].normal, onFloor[i].normal);
    EXPECT_NEAR(std::fabs(onBox[i].normal.y), 1.0f, 1e-6f);
    EXPECT_NEAR(onBox[i].point.y, 0.0f, 0.06f);
    EXPECT_EQ(onBox[i].impulse, onBox[0].impulse);  // the pair's sum, on every contact
    EXPECT_EQ(onBox[i].firstContact, 1);
    EXPECT_FLOAT_EQ(onBox[i].friction, 0.7f * 0.7f);
  }
  EXPECT_GT(std::fabs(onBox[0].impulse.y), 0.0f);

  // What the actors' event listeners see of the component.
  const CollisionEventSourceC& source = *box;
  EXPECT_TRUE(source.IsAwake());
  EXPECT_TRUE(source.HasCollisionRecords());
  EXPECT_FALSE(source.HasProjectileIntersections());

  // The next step empties the queues first; a threshold above the impulse keeps a side quiet.
  box->SetForceEventThreshold(1000.0f);
  Run(1);
  EXPECT_FALSE(box->HasCollisionEvents());
  EXPECT_EQ(floor->Records().size(), 2u);
  EXPECT_EQ(floor->Records()[0].firstContact, 0);
}

TEST_F(CollisionSpace, ASensorRecordsEveryStepOfTheContactButIsNeverPushed) {
  RigidCollisionShapeC* floor = Floor();
  RigidCollisionShapeC* box = Box(0.0f, 0.45f);
  box->SetIsSensorShape(true);
  int stepsWithRecords = 0;
  for (int i = 0; i < 20; i++) {
    Run(1);
    EXPECT_FALSE(floor->HasCollisionEvents());
    if (box->HasCollisionEvents()) {
      stepsWithRecords++;
      EXPECT_EQ(box->Records()[0].impulse, (Vector2{0.0f, 0.0f}));
    }
  }
  EXPECT_EQ(stepsWithRecords, 20);
  EXPECT_LT(box->GetPosition().y, 0.0f);  // sinking through the floor
}

struct MaskRow {
  const char* name;
  uint32_t floorGroup;
  bool boxMasking;
  uint32_t boxLayers;
  uint32_t floorLayers;
  uint32_t maskLayers;    // 0: no mask shape
  int boxExceptionLayer;  // -1: none
  bool boxSensor;
  bool rests;
};

// A mask is a static group-8108 box over the spot where the box meets the floor.
TEST_F(CollisionSpace, PreSolveMaskingRule) {
  const MaskRow rows[] = {
      {"plain contact", 0, false, ~0u, ~0u, 0, -1, false, true},
      {"floor in the mask group", kMaskGroup, false, ~0u, ~0u, 0, -1, false, false},
      {"masking box, mask on a shared layer", 0, true, ~0u, ~0u, 1u, -1, false, false},
      {"masking box, mask on a layer of neither", 0, true, 2u, 2u, 4u, -1, false, true},
      {"masking box, mask on the floor's layer only", 0, true, 2u, 6u, 4u, -1, false, false},
      {"masking box, mask layer excepted", 0, true, ~0u, ~0u, 1u, 0, false, true},
      {"mask without masking", 0, false, ~0u, ~0u, 1u, -1, false, true},
      {"sensor box", 0, false, ~0u, ~0u, 0, -1, true, false},
  };
  for (const bool hash : {false, true})
    for (const MaskRow& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (hash ? ", spatial hash" : ", tree"));
      RigidCollisionSpaceC local(0);
      local.Initialize();
      if (hash) local.UseSpatialHash(10.0);
      RigidCollisionShapeC* floor = Rigid(local.CreateStaticBody(0, -1, 0, 0, 0, 0, 0));
      floor->AddBoxShape(40, 2, 0, 0.7f);
      floor->SetLayers(row.floorLayers);
      if (row.floorGroup) floor->SetGroup(row.floorGroup);
      floor->EnableCollisionDetectionAndResponse();
      if (row.maskLayers) {
        RigidCollisionShapeC* mask = Rigid(local.CreateStaticBody(0, 0, 0, 0, 0, 0, 0));
        mask->AddBoxShape(4, 4, 0, 0);
        mask->SetGroup(kMaskGroup);
        mask->SetLayers(row.maskLayers);
        mask->EnableCollisionDetectionAndResponse();
      }
      RigidCollisionShapeC* box =
          Rigid(local.CreateBody(0, 0.45f, 0, 1, local.ComputeMomentForBox(1, 1, 1), 0, 0));
      box->AddBoxShape(1, 1, 0, 0.7f);
      box->SetLayers(row.boxLayers);
      box->SetMaskingEnabled(row.boxMasking);
      box->SetIsSensorShape(row.boxSensor);
      if (row.boxExceptionLayer >= 0) box->EnableMaskExceptionLayer(row.boxExceptionLayer);
      box->EnableCollisionDetectionAndResponse();
      for (int i = 0; i < 60; i++) local.Step(1.0 / 60.0);
      if (row.rests) {
        EXPECT_GT(box->GetPosition().y, 0.2f);
      } else {
        EXPECT_LT(box->GetPosition().y, -0.5f);
      }
      local.Release();
    }
}

// The most records any box got from one other component in one step, over a pile of
// masking boxes in a hash-indexed space.
size_t MostRecordsFromOnePair() {
  RigidCollisionSpaceC local(0);
  local.Initialize();
  local.UseSpatialHash(10.0);  // as areas run
  local.debugDraw = false;
  RigidCollisionShapeC* floor =
      SpaceFixture::Rigid(local.CreateStaticBody(0, -1, 0, 0, 0, 1000, 0));
  floor->AddBoxShape(200, 2, 0, 0.7f);
  floor->EnableCollisionDetectionAndResponse();
  RigidCollisionShapeC* mask = SpaceFixture::Rigid(local.CreateStaticBody(500, 500, 0, 0, 0, 0, 0));
  mask->AddBoxShape(1, 1, 0, 0);
  mask->SetGroup(kMaskGroup);
  mask->EnableCollisionDetectionAndResponse();
  std::vector<RigidCollisionShapeC*> boxes;
  for (int i = 0; i < 200; i++) {
    const float x = -80.0f + static_cast<float>(i % 40) * 4.0f + 0.3f * static_cast<float>(i / 40);
    RigidCollisionShapeC* box = SpaceFixture::Rigid(
        local.CreateBody(x, 0.5f + static_cast<float>(i / 40), 0, 1, 1.0f / 6.0f, i, 0));
    box->AddBoxShape(1, 1, 0, 0.7f);
    box->SetMaskingEnabled(true);
    box->EnableCollisionDetectionAndResponse();
    boxes.push_back(box);
  }
  size_t most = 0;
  for (int step = 0; step < 120; step++) {
    local.Step(1.0 / 60.0);
    for (const RigidCollisionShapeC* box : boxes) {
      std::map<int32_t, size_t> perOther;
      for (const CollisionRecordC& record : box->Records())
        most = std::max(most, ++perOther[record.hostId1]);
    }
  }
  local.Release();
  return most;
}

// The mask search runs inside the step's pair search; under the grid hash it must not disturb
// that search: a pair found twice is solved and recorded twice (four records from two box
// corners) and loops the contact graph, which hung the step.
TEST(CollisionSpaceMasking, MaskingPilesUnderTheSpatialHashFindEachPairOnce) {
  const size_t most = MostRecordsFromOnePair();
  EXPECT_GT(most, 0u);
  EXPECT_LE(most, 2u);
}

TEST_F(CollisionSpace, WithSimulationOffAStepStillEmptiesQueuesAndSavesPreviousPlaces) {
  Floor();
  RigidCollisionShapeC* box = Box(0.0f, 0.45f);
  Run(1);
  ASSERT_TRUE(box->HasCollisionEvents());
  space.simulationEnabled = 0;
  box->SetPosition({2.0f, 5.0f});
  box->SetRotation(0.25f);
  Run(1);
  EXPECT_FALSE(box->HasCollisionEvents());
  EXPECT_EQ(box->GetPreviousPosition(), (Vector2{2.0f, 5.0f}));
  EXPECT_EQ(box->GetPreviousRotation(), 0.25f);
  EXPECT_EQ(box->GetPosition().y, 5.0f);  // not stepped
}

// A step that no script phase followed (an area's first, a frame too long to simulate) leaves
// the first contacts it recorded ahead of the next step's records; a step the scripts saw
// leaves nothing, and what is carried goes once the scripts had their look.
TEST_F(CollisionSpace, AStepNoScriptSawLeavesItsFirstContactsForTheNext) {
  Floor();
  RigidCollisionShapeC* box = Box(0.0f, 0.45f);
  const auto firsts = [&] {
    std::string flags;
    for (const CollisionRecordC& record : box->Records()) flags += record.firstContact ? "1" : "0";
    return flags;
  };
  space.Step(1.0 / 60.0, true);  // nothing before it to keep
  EXPECT_EQ(firsts(), "11");     // a box flat on a box touches at two corners
  space.Step(1.0 / 60.0, true);
  EXPECT_EQ(firsts(), "1100");
  space.Step(1.0 / 60.0, true);  // only first contacts are carried, and still only once each
  EXPECT_EQ(firsts(), "1100");
  space.Step(1.0 / 60.0, false);
  EXPECT_EQ(firsts(), "00");
  space.Step(1.0 / 60.0, true);
  EXPECT_EQ(firsts(), "00");
}

// A body comes to rest as deep in what it lands on as its landing step took it, and the solver
// pushes out only what passes the contact slop (0.2): one made deeper rests at 0.2, one set
// down touching barely sinks, one that fell 1 unit rests about 0.1 deep.
TEST_F(CollisionSpace, ARestingBodyStaysAsDeepAsItLandedUpToTheSlop) {
  struct RowC {
    const char* how;
    float bottom;  // of the unit box, above the floor's top at 0
    float depth, within;
  };
  const RowC rows[] = {
      {"made 0.3 deep", -0.3f, 0.2f, 0.002f},
      {"made 0.1 deep", -0.1f, 0.1f, 0.002f},
      {"set down touching", 0.0f, 0.005f, 0.005f},
      {"dropped 1 unit", 1.0f, 0.1f, 0.02f},
  };
  for (const RowC& row : rows) {
    SCOPED_TRACE(row.how);
    RigidCollisionSpaceC fresh(0);
    fresh.Initialize();
    fresh.debugDraw = 0;
    CollisionShapeC* floor = fresh.CreateStaticBody(0, -1, 0, 0, 0, 0, 0).Get();
    floor->AddBoxShape(40, 2, 0, 0.7f);
    floor->EnableCollisionDetectionAndResponse();
    CollisionShapeC* box =
        fresh.CreateBody(0, row.bottom + 0.5f, 0, 1, fresh.ComputeMomentForBox(1, 1, 1), 0, 0)
            .Get();
    box->AddBoxShape(1, 1, 0, 0.7f);
    box->EnableCollisionDetectionAndResponse();
    for (int step = 0; step < 300; ++step) fresh.Step(1.0 / 60.0);
    EXPECT_NEAR(0.5f - box->GetPosition().y, row.depth, row.within);
    fresh.Release();
  }
}

// The proxy gets a copy of the impulses its body takes from contacts; deleting the proxy leaves
// no body pointing at freed memory.
TEST_F(CollisionSpace, AResponseProxyReceivesThePairImpulseUntilItIsDeleted) {
  Floor();
  RigidCollisionShapeC* box = Box(0.0f, 0.45f);
  RefC<CollisionShapeC> proxyRef = space.CreateBody(10, 10, 0, 1, 1, 0, 0);
  RigidCollisionShapeC* proxy = Rigid(proxyRef);  // outside the world: only the copies move it
  box->SetResponseProxy(*proxy);
  Run(1);
  EXPECT_GT(proxy->GetVelocity().y, 0.0f);  // pushed up, as the floor pushes the box
  // A unit mass moves by the impulse the box took.
  EXPECT_NEAR(proxy->GetVelocity().y, std::fabs(box->Records()[0].impulse.y), 1e-3f);

  space.DeleteBody(proxyRef);
  EXPECT_EQ(box->Body()->responseProxy, nullptr);
  Run(5);

  RigidCollisionSpaceC other(1);
  other.Initialize();
  RigidCollisionShapeC* stranger = Rigid(other.CreateBody(0, 0, 0, 1, 1, 0, 0));
  {
    StdoutCapture out;
    box->SetResponseProxy(*stranger);
    EXPECT_EQ(out.Text(),
              ErrorText("RigidCollisionShapeC::SetResponseProxy",
                        " cannot use a shape of another collision space as a response proxy"));
  }
  EXPECT_EQ(box->Body()->responseProxy, nullptr);
  other.Release();
}

struct LineCount {
  int red = 0, blue = 0, yellow = 0, white = 0, other = 0;
};

LineCount CountLines(const DebugShapeQueueC& queue) {
  LineCount count;
  for (const RefC<DebugShapeC>& shape : queue) {
    if (shape.Get()->kind != kDebugLine) continue;
    const DebugShapeC& s = *shape.Get();
    if (s.r == 1 && s.g == 0 && s.b == 0 && s.a == 0.5f)
      count.red++;
    else if (s.r == 0 && s.g == 0 && s.b == 1 && s.a == 0.5f)
      count.blue++;
    else if (s.r == 1 && s.g == 1 && s.b == 0 && s.a == 0.5f)
      count.yellow++;
    else
      count.other++;
  }
  return count;
}

int CountCircles(const DebugShapeQueueC& queue) {
  return static_cast<int>(std::count_if(
      queue.begin(), queue.end(),
      [](const RefC<DebugShapeC>& shape) { return shape.Get()->kind == kDebugCircle; }));
}

// Outlines coloured by state (red awake, blue asleep, yellow after a refused scale), and one
// marker per contact of the previous step; the queue starts over every step.
TEST_F(CollisionSpace, DebugDrawingOutlinesFlaggedComponentsInTheSpacesQueue) {
  Floor();
  RigidCollisionShapeC* box = Box(0.0f, 0.45f);
  box->AddCircleShape(0, 0, 0.25f, 0, 0);
  space.debugDraw = true;
  Run(1);
  EXPECT_TRUE(space.debugShapes.empty());  // no component asked to be drawn

  box->debugDraw = 1;
  Run(1);  // the records of the first step
  EXPECT_EQ(CountCircles(space.debugShapes), 2);

  RigidCollisionShapeC* falling = Box(10.0f, 10.0f);
  falling->AddCircleShape(0, 0, 0.25f, 0, 0);
  falling->debugDraw = 1;
  box->debugDraw = 0;
  Run(1);
  Run(1);
  EXPECT_EQ(CountLines(space.debugShapes).red, 4 + 10);  // the closed box outline and the circle
  EXPECT_EQ(CountCircles(space.debugShapes), 0);

  StdoutCapture out;
  falling->SetComponentScale(0, -1, 1);
  Run(1);
  EXPECT_EQ(CountLines(space.debugShapes).yellow, 14);

  falling->debugDraw = 0;
  box->debugDraw = 1;
  for (int i = 0; i < 600 && box->IsAwake(); i++) Run(1);
  Run(1);
  EXPECT_EQ(CountLines(space.debugShapes).blue, 14);
}

}  // namespace
