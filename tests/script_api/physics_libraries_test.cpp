// The constraint, physics query and projectile libraries in a world with real areas: Lua scripts
// build small levels, step them and read every table these libraries hand back
// (tests/script_api/lua/{constraints,physics_queries,projectiles}.lua); the cases here check the
// registration, the exact reports and what only C++ can set up.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <utility>
#include <vector>

#include "foundation/config.h"
#include "physics/collision_space.h"
#include "script_api/manifest.h"
#include "tests/support/lua_fixture.h"
#include "tests/support/report_text.h"
#include "tests/support/step_physics.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"

namespace {

using vptest::ErrorText;

constexpr int kObjects = 12;

// Library, build step and the registration order of its names; labels where they differ.
struct LibraryOrderC {
  const ScriptLibraryC* library;
  int step;
  std::vector<std::string> names;
};

TEST(PhysicsLibrariesManifest, EachLibraryRegistersItsNamesInOrderAtItsStep) {
  const std::vector<LibraryOrderC> libraries = {
      {&kPhysicsQueryLibrary,
       2,
       {"CppGetContactQuery", "CppGetShapeQueryAllComponents", "CppGetShapeQuery",
        "CppGetSegmentQueryIntersections", "CppGetSegmentQueryIntersectionFirst",
        "CppGetPointQuery", "CppGetAABBQuery"}},
      {&kProjectileLibrary,
       5,
       {"CppSpawnProjectile", "CppGetProjectileIntersections", "CppKillProjectile",
        "CppGetProjectileAlive", "CppSetProjectileSpeed", "CppSetProjectileDistanceTraveled",
        "CppSetProjectileInitialPath", "CppSetProjectileTerminalPath"}},
      {&kConstraintLibrary,
       11,
       {"CppSetStiffnessRotarySpringConstraint", "CppSetRestAngleRotarySpringConstraint",
        "CppSetDampingRotarySpringConstraint", "CppSetAnchor1PinJointConstraint",
        "CppSetAnchor2PinJointConstraint", "CppSetLengthPinJointConstraint",
        "CppSetAnchor1PivotJointConstraint", "CppSetAnchor2PivotJointConstraint",
        "CppSetRestDistanceSpringConstraint", "CppSetStiffnessSpringConstraint",
        "CppSetDampingSpringConstraint", "CppSetAnchor1SpringConstraint",
        "CppSetAnchor2SpringConstraint"}},
  };
  for (const LibraryOrderC& expected : libraries) {
    SCOPED_TRACE(expected.library->routine);
    EXPECT_EQ(AreaBuildOrder()[expected.step].library, expected.library);
    std::vector<std::string> names;
    for (const ScriptFunctionRowC& row : expected.library->functions) names.push_back(row.name);
    EXPECT_EQ(names, expected.names);
  }
  std::vector<std::string> relabelled;
  for (const ScriptFunctionC& function : ScriptFunctions())
    if (function.library == &kConstraintLibrary && function.row->label != nullptr)
      relabelled.push_back(std::string(function.row->name) + " " + function.label);
  EXPECT_EQ(relabelled, std::vector<std::string>{
                            "CppSetDampingSpringConstraint LuaSetStiffnessDampingConstraint"});
}

// The first area holds actor 0 with kObjects objects and no components; `env` names it in Lua.
class PhysicsLibrariesTest : public vptest::AreaWorldTest {
 protected:
  PhysicsLibrariesTest() {
    ActorSetC& actors = *Area(first_).GetActorSet();
    const uint32_t actor = actors.CreateActor(RefC<ActorExtC>());
    for (int i = 0; i < kObjects; ++i) actors.CreateObject(actors.GetActor(actor, "test"));
    lua_register(AreaState(first_), "StepPhysics", vptest::StepPhysics);
    // `checked`: whether the readers test integers (the release build's take any number).
    Run(first_, "env = " + E() + " checked = " + (kChecked ? "true" : "false") + " dofile('" +
                    std::string(VORPANE_SUPPORT_LUA) + "/dump.lua')");
    EXPECT_EQ(AreaWorldTest::RunScript(first_, "physics_levels.lua"), "");
    TakeConsole();
  }

  std::string RunScript(const std::string& name) { return AreaWorldTest::RunScript(first_, name); }
  // The results of a call in the first area, one line each.
  std::string Results(const std::string& call) { return Run(first_, "return " + call); }
  std::string E() const { return std::to_string(first_); }
  // "env, 0, ob" of the first area.
  std::string Id(int ob) const { return E() + ", 0, " + std::to_string(ob); }
  RigidCollisionSpaceC& Space() { return *Area(first_).GetCollisionSpace(); }
};

TEST_F(PhysicsLibrariesTest, JointsKeepTheirLengthsReachTheirRestAndRefuseWhatTheyCannotTake) {
  EXPECT_EQ(RunScript("constraints.lua"), "");
}

TEST_F(PhysicsLibrariesTest, QueriesHandBackTheirTables) {
  EXPECT_EQ(RunScript("physics_queries.lua"), "");
}

TEST_F(PhysicsLibrariesTest, ProjectilesReportTheirCrossingsInTheStepThatMadeThem) {
  EXPECT_EQ(RunScript("projectiles.lua"), "");
}

// Object 0 holds a pin joint to object 1 (its joint 0); object 2 has no collision body.
TEST_F(PhysicsLibrariesTest, JointRefusalsNameTheirCause) {
  Run(first_, "ball(0, 0, 0) ball(1, 5, 0) CppAddPinJointCollisionConstraint(" + Id(0) + ", " +
                  Id(1) + ", 0, 0, 0, 0)");
  TakeConsole();
  const std::string pin = "RigidCollisionShapeC::GetConstraintAsPinJoint";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"CppSetStiffnessSpringConstraint(" + Id(0) + ", 0, 1)",
       ErrorText("GetConstraintAs",
                 " index: 0 passed to function: RigidCollisionShapeC::GetConstraintAsSpring was "
                 "referring to a constraint that was not correct type: type was: 4")},
      {"CppSetLengthPinJointConstraint(" + Id(0) + ", 1, 2)",
       ErrorText("RigidCollisionShapeC::GetConstraint",
                 " index: 1 passed to function: " + pin + " was out of range")},
      {"CppSetLengthPinJointConstraint(" + Id(0) + ", 0, 1 / 0)",
       ErrorText("LuaSetLengthPinJointConstraint",
                 " refused a value that is not a finite number in call to: "
                 "LuaSetLengthPinJointConstraint")},
      {"CppSetLengthPinJointConstraint(" + Id(2) + ", 0, 1)",
       ErrorText("GetCollisionSafeSpc",
                 " object accessed did not have a valid collision object in call to: "
                 "LuaSetLengthPinJointConstraint envIndex: " +
                     E() + " actIndex: 0 obIndex: 2")},
  };
  for (const auto& [call, report] : cases) {
    EXPECT_EQ(Results(call), "0\n") << call;
    EXPECT_EQ(TakeConsole(), report) << call;
  }

  // Releasing the other body deletes the joint: the index held by the script is reported as
  // dead and reaches no freed joint.
  EXPECT_EQ(Results("CppReleaseObject(" + Id(1) + ")"), "");
  TakeConsole();
  EXPECT_EQ(Results("CppSetAnchor1PinJointConstraint(" + Id(0) + ", 0, 1, 1)"), "0\n");
  EXPECT_EQ(TakeConsole(), ErrorText("RigidCollisionShapeC::GetConstraint",
                                     " index: 0 passed to function: " + pin +
                                         " was referring to a handle that was no longer valid"));
}

// Two balls joined by a pin fall asleep on a floor; changing the joint wakes both.
TEST_F(PhysicsLibrariesTest, ChangingAJointWakesItsSleepingBodies) {
  Run(first_,
      "wall(0, 0, -1, 40, 2) ball(1, 0, 0.5) ball(2, 3, 0.5) CppAddPinJointCollisionConstraint(" +
          Id(1) + ", " + Id(2) + ", 0, 0, 0, 0) StepPhysics(env, 600)");
  const HandleC<ActorC> actor = Area(first_).GetActorSet()->GetActor(0, "test");
  const RefC<CollisionShapeC> one = actor->GetObjectA(1)->collisionShape;
  const RefC<CollisionShapeC> two = actor->GetObjectA(2)->collisionShape;
  ASSERT_FALSE(one->IsAwake());
  ASSERT_FALSE(two->IsAwake());
  EXPECT_EQ(Results("CppSetLengthPinJointConstraint(" + Id(1) + ", 0, 2)"), "");
  EXPECT_TRUE(one->IsAwake());
  EXPECT_TRUE(two->IsAwake());
}

// The set-up names no function: its reads and lookups report with an empty name.
TEST_F(PhysicsLibrariesTest, QueriesThatCannotBeSetUpAnswerNothing) {
  EXPECT_EQ(Results("CppGetAABBQuery(" + Id(2) + ", 0, 0, 1, 1)"), "");
  EXPECT_EQ(
      TakeConsole(),
      ErrorText("GetCollisionSafeSpc",
                " object accessed did not have a valid collision object in call to:  envIndex: " +
                    E() + " actIndex: 0 obIndex: 2"));
  Run(first_, "wall(0, 0, 0, 1, 1)");
  TakeConsole();
  EXPECT_EQ(Results("CppGetSegmentQueryIntersections(" + Id(0) + ", 0, 0, 1 / 0, 0)"), "");
  EXPECT_EQ(TakeConsole(), ErrorText("GetQueryParametersAndIdentityInfo",
                                     " refused a value that is not a finite number in call to: "));
  // A missing area: the lookups' reports, then the set-up's own.
  EXPECT_EQ(Results("CppGetContactQuery(45, 0, 0)"), "");
  const std::string console = TakeConsole();
  EXPECT_NE(console.find(ErrorText("GetQueryParametersAndIdentityInfo",
                                   " could not find area in call to: ")),
            std::string::npos)
      << console;
}

// A shape made for no object (host ids 0) is a hit without an address.
TEST_F(PhysicsLibrariesTest, HitsOnShapesOfNoObjectCarryNoAddress) {
  Run(first_, "wall(0, 0, 100, 1, 1) wall(1, 20, 0, 2, 2)");
  const RefC<CollisionShapeC> bare = Space().CreateStaticBody(10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0);
  bare->AddBoxShape(2.0f, 2.0f, 0.0f, 0.5f);
  bare->EnableCollisionDetectionAndResponse();
  TakeConsole();
  EXPECT_EQ(Results("CppGetSegmentQueryIntersectionFirst(" + Id(0) + ", 0, 0, 40, 0)"),
            "9\n0\n-1\n0\n");
  EXPECT_EQ(Results("dump(CppGetAABBQuery(" + Id(0) + ", 8, -1, 12, 1))"), "{numHits=0}\n");
  EXPECT_EQ(Results("dump(CppGetAABBQuery(" + Id(0) + ", 8, -1, 22, 1))"), "{0, 1, numHits=1}\n");
  EXPECT_EQ(TakeConsole(), "");

  // The segment table keeps the library's order and leaves the bare shape's address out.
  CollisionSpaceC::ShapeListC shapes;
  std::vector<Vector2> points, normals;
  Space().SegmentQuery({0, 0}, {40, 0}, 0xFFFFFFFFu, 0, shapes, points, normals);
  ASSERT_EQ(shapes.size(), 2u);
  std::string expected;
  for (const Vector2& point : points) {
    const bool bareHit = point.x < 15.0f;
    expected += bareHit ? "{normX=-1, normY=0, pointX=9, pointY=0}"
                        : "{actIndex=0, normX=-1, normY=0, obIndex=1, pointX=19, pointY=0}";
    expected += ", ";
  }
  EXPECT_EQ(Results("dump(CppGetSegmentQueryIntersections(" + Id(0) + ", 0, 0, 40, 0))"),
            "{" + expected + "numHits=2}\n");
}

TEST_F(PhysicsLibrariesTest, TheProjectilePoolIsMadeByTheFirstSpawnOnly) {
  Run(first_, "wall(0, 0, 0, 1, 1)");
  TakeConsole();
  EXPECT_EQ(Results("dump(CppGetProjectileIntersections(" + Id(0) + "))"), "{}\n");
  EXPECT_EQ(TakeConsole(), "");
  EXPECT_EQ(Results("select(2, CppSpawnProjectile(" + Id(0) + ", 0, 5, 1, 5, 1, true))"), "0\n");
  EXPECT_EQ(TakeConsole(), "DEBUG: allocating projectile object\n");
  EXPECT_EQ(Results("select(2, CppSpawnProjectile(" + Id(0) + ", 0, 5, 1, 5, 1, true))"), "1\n");
  EXPECT_EQ(TakeConsole(), "");

  EXPECT_EQ(Results("CppGetProjectileAlive(" + Id(2) + ", 1, 0)"), "");
  EXPECT_EQ(TakeConsole(),
            ErrorText("GetProjectileSafe",
                      " object accessed did not have a valid collision zorvel in call to: "
                      "LuaGetProjectileAlive envIndex: " +
                          E() + " actIndex: 0 obIndex: 2"));
  EXPECT_EQ(Results("CppGetProjectileAlive(" + Id(0) + ", 1, 7)"), "false\n");
  EXPECT_EQ(TakeConsole(), ErrorText("ProjectileSpaceC::GetProjectile",
                                     " index passed to GetProjectile() is out of range"));
}

}  // namespace
