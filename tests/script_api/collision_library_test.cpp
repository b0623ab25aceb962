// The collision library in a world with two real areas: Lua scripts build and step small levels
// (tests/script_api/lua/collision_*.lua), and the cases below check the exact reports, the
// failure results, and every function on a live body.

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
#include "world/actor_set.h"
#include "world/area.h"
#include "world/object.h"
#include "world/world.h"

namespace {

using vptest::ErrorText;

constexpr int kObjects = 12;

// Both areas hold actor 0 with kObjects objects and no components.
class CollisionLibraryTest : public vptest::AreaWorldTest {
 protected:
  CollisionLibraryTest() {
    for (uint32_t id : {first_, second_}) {
      ActorSetC& actors = *Area(id).GetActorSet();
      const uint32_t actor = actors.CreateActor(RefC<ActorExtC>());
      for (int i = 0; i < kObjects; ++i) actors.CreateObject(actors.GetActor(actor, "test"));
      lua_register(AreaState(id), "StepPhysics", vptest::StepPhysics);
    }
    Run(first_, "env = " + std::to_string(first_) + " other = " + std::to_string(second_));
    TakeConsole();
  }

  // Runs a script of tests/script_api/lua in the first area; the failures it collected.
  std::string RunScript(const std::string& name) { return AreaWorldTest::RunScript(first_, name); }

  RefC<CollisionShapeC> Zorvel(uint32_t area, uint32_t ob) {
    return Area(area).GetActorSet()->GetActor(0, "test")->GetObjectA(ob)->collisionShape;
  }

  // "env, 0, ob" for the first area.
  std::string Id(int ob) { return std::to_string(first_) + ", 0, " + std::to_string(ob); }
  std::string E() { return std::to_string(first_); }

  // A dynamic body with one box, in the world.
  void MakeBox(int ob, float x = 0.0f, float y = 0.0f) {
    Run(first_, "CppCreateCollisionZorvel(" + Id(ob) + ", " + std::to_string(x) + ", " +
                    std::to_string(y) + ", 0, 1, 1) CppAddBoxToCollision(" + Id(ob) +
                    ", 1, 1, 0, 0.5) CppEnableCollision(" + Id(ob) + ")");
    TakeConsole();
  }
};

// The library is the area's second step, its 71 names in this order, with the labels that differ.
TEST(CollisionManifest, RegistrationOrderAndLabels) {
  EXPECT_EQ(AreaBuildOrder()[1].library, &kCollisionLibrary);
  const std::vector<std::string> order = {
      "CppSetCollisionDebugDraw",
      "CppGetCollisionDebugDraw",
      "CppReindexBodyCollision",
      "CppSetEnabledDebugDrawPhysics",
      "CppEnableLayerCollision",
      "CppDisableLayerCollision",
      "CppSetLayerCollision",
      "CppEnableAllLayersCollision",
      "CppDisableAllLayersCollision",
      "CppReIndexCollisionZorvels",
      "CppGetCollisionEventsFromZorvel",
      "CppCreateCollisionZorvel",
      "CppCreateStaticCollisionZorvel",
      "CppAddBoxToCollision",
      "CppAddCircleToCollision",
      "CppAddTriangleToCollision",
      "CppEnableCollision",
      "CppEnableCollisionAsRouge",
      "CppDisableCollision",
      "CppSetPositionCollision",
      "CppSetSurfaceVelocityCollision",
      "CppSetVelocityCollision",
      "CppGetVelocityCollision",
      "CppGetPositionCollision",
      "CppGetPrevPositionCollision",
      "CppGetRotationCollision",
      "CppGetPrevRotationCollision",
      "CppGetMassCollision",
      "CppApplyImpulseCollision",
      "CppApplyForceCollision",
      "CppResetForceCollision",
      "CppSetEnablePhysicsSimulation",
      "CppSetComponentScaleCollision",
      "CppSetRotationCollision",
      "CppSetComponentOffsetCollision",
      "CppAddSpringCollisionConstraint",
      "CppAddPinJointCollisionConstraint",
      "CppLuaSetGroupCollision",
      "CppAddPivotJointCollisionConstraint",
      "CppAddRotarySpringCollisionConstraint",
      "CppSetMomentCollision",
      "CppLuaSetMaterialIndex",
      "CppSetMassCollision",
      "CppComputeMomentForBox",
      "CppRemoveCollisionConstraint",
      "CppSetCollisionIsSensorShape",
      "CppGetCollisionConstraintImpulse",
      "CppWakeUpCollision",
      "CppSetForceEventThreshold",
      "CppGetIsStaticCollision",
      "CppBodyToWorldSpaceCollision",
      "CppWorldToBodySpaceCollision",
      "CppSetComponentElasticityCollision",
      "CppSetComponentFrictionCollision",
      "CppGetCollisionQueueHasEventsCollision",
      "CppGetPointQueryCollision",
      "CppApplyRadialDirectionalForceCollision",
      "CppEnableDefaultPhysicsLayer",
      "CppDisableDefaultPhysicsLayer",
      "CppEnableMaskExceptionLayerCollision",
      "CppDisableMaskExceptionLayerCollision",
      "CppSetMaskingEnabledCollision",
      "CppSetResponseProxy",
      "CppSetResponseProxyBasisA",
      "CppSetResponseProxyBasisB",
      "CppSetCollisionIsProxy",
      "CppSetCollisionGravityBasisA",
      "CppSetCollisionGravityBasisB",
      "CppSetCollisionAngVelcoity",
      "CppGetCollisionAngVelcoity",
      "CppRemoveCollisionProxy",
  };
  std::vector<std::string> names;
  for (const ScriptFunctionRowC& row : kCollisionLibrary.functions) names.push_back(row.name);
  EXPECT_EQ(names, order);
  const std::vector<std::pair<std::string, std::string>> labels = {
      {"CppAddBoxToCollision", "LuaAddBoxCollision"},
      {"CppAddCircleToCollision", "LuaAddCircleCollision"},
      {"CppAddTriangleToCollision", "LuaAddTriangleCollision"},
      {"CppLuaSetGroupCollision", "LuaSetGroupCollision"},
      {"CppSetEnablePhysicsSimulation", "LuaSetEnablePhysics"},
      {"CppSetEnabledDebugDrawPhysics", "LuaEnableDebugDrawPhysics"},
      {"CppLuaSetMaterialIndex", "LuaSetMaterialIndex"},
      {"CppSetCollisionGravityBasisA", "LuaSetCollisionGravityBasis"},
      {"CppSetCollisionGravityBasisB", "LuaSetCollisionGravityBasis"},
      {"CppAddRotarySpringCollisionConstraint", "LuaRotaryAddSpringCollisionConstraint"},
      {"CppSetPositionCollision", "LuaSetPositionCollision"},
  };
  for (const auto& [name, label] : labels) {
    for (const ScriptFunctionC& function : ScriptFunctions()) {
      if (function.row->name == name) {
        EXPECT_EQ(function.label, label) << name;
      }
    }
  }
}

TEST_F(CollisionLibraryTest, ScriptBuildsAndStepsALevel) {
  EXPECT_EQ(RunScript("collision_level.lua"), "");
}

TEST_F(CollisionLibraryTest, ScriptMovesBodiesByImpulsesAndForces) {
  EXPECT_EQ(RunScript("collision_forces.lua"), "");
}

TEST_F(CollisionLibraryTest, ScriptLayersGroupsSensorsAndThresholdsDecideContacts) {
  EXPECT_EQ(RunScript("collision_layers.lua"), "");
}

TEST_F(CollisionLibraryTest, ScriptJointsSpringsProxiesAndGravityBases) {
  EXPECT_EQ(RunScript("collision_joints.lua"), "");
}

// A missing object gives the object lookup's report and then the collision lookup's; an object
// without a body gives the second alone. Getters then return nothing, setters 0, and the two
// impulse functions true.
TEST_F(CollisionLibraryTest, TheLookupReportsTwiceForAMissingObjectAndOnceForAnEmptySlot) {
  EXPECT_EQ(Run(first_, "return CppGetPositionCollision(" + Id(1) + ")"), "");
  EXPECT_EQ(TakeConsole(),
            (ErrorText("GetCollisionSafeSpc",
                       " object accessed did not have a valid collision object in call to: "
                       "LuaGetPositionCollision envIndex: " +
                           E() + " actIndex: 0 obIndex: 1")));
  EXPECT_EQ(Run(first_, "return CppSetVelocityCollision(" + Id(1) + ", 1, 2)"), "0\n");
  EXPECT_EQ(Run(first_, "return CppApplyImpulseCollision(" + Id(1) + ", 1, 2, 0, 0)"), "true\n");
  EXPECT_EQ(Run(first_, "return CppApplyForceCollision(" + Id(1) + ", 1, 2, 0, 0)"), "true\n");
  TakeConsole();

  EXPECT_EQ(Run(first_, "return CppGetMassCollision(" + E() + ", 0, 99)"), "");
  const std::string console = TakeConsole();
  if (kChecked) {
    EXPECT_NE(console.find("GetObjectSafe"), std::string::npos) << console;
    EXPECT_NE(console.find(ErrorText("GetCollisionSafeSpc",
                                     " attempted to access invalid object in call to: "
                                     "LuaGetMassCollision envIndex: " +
                                         E() + " actIndex: 0 obIndex: 99")),
              std::string::npos)
        << console;
  }
}

TEST_F(CollisionLibraryTest, CreationRefusesATakenSlotAndWhatTheSpaceRefuses) {
  EXPECT_EQ(Run(first_, "return CppCreateCollisionZorvel(" + Id(0) + ", 1, 2, 0, 1, -1)"), "");
  const RefC<CollisionShapeC> first = Zorvel(first_, 0);
  ASSERT_FALSE(first.IsNull());
  EXPECT_EQ(first->GetPosition().x, 1.0f);
  EXPECT_EQ(first->GetLayers(), 0xFFFFFFFFu);
  EXPECT_FALSE(first->IsInWorld());
  TakeConsole();
  const uint32_t slots = Area(first_).GetCollisionSpace()->GetNumBodySlots();

  // The second creation makes no body, so nothing is left behind.
  EXPECT_EQ(Run(first_, "return CppCreateCollisionZorvel(" + Id(0) + ", 1, 2, 0, 1, 1)"), "0\n");
  const uint32_t uniqueId =
      Area(first_).GetActorSet()->GetActor(0, "test")->GetObjectA(0)->uniqueId;
  EXPECT_EQ(
      TakeConsole(),
      (ErrorText("ObjectC::CheckSetRedundancy",
                 " Object already had an instance of this zorvel! " + std::to_string(uniqueId)) +
       ErrorText("LuaCreateCollisionZorvel", " zorvel allocation failed for object. Object was:" +
                                                 E() + " actIndex: 0 obIndex: 0")));
  EXPECT_EQ(Zorvel(first_, 0).Get(), first.Get());
  EXPECT_EQ(Area(first_).GetCollisionSpace()->GetNumBodySlots(), slots);

  // A mass or moment the physics cannot take: reported by the space, 0, and the slot stays empty.
  for (const char* numbers : {"1, 0", "-1, 1", "0, 1", "0/0, 1", "1, 1/0"}) {
    SCOPED_TRACE(numbers);
    EXPECT_EQ(
        Run(first_, "return CppCreateCollisionZorvel(" + Id(1) + ", 0, 0, 0, " + numbers + ")"),
        "0\n");
    EXPECT_TRUE(Zorvel(first_, 1).IsNull());
    EXPECT_NE(TakeConsole(), "");
  }
  // A static body ignores both.
  EXPECT_EQ(Run(first_, "return CppCreateStaticCollisionZorvel(" + Id(1) + ", 0, 0, 0, 0, 0)"), "");
  EXPECT_TRUE(Zorvel(first_, 1)->IsStatic());

  EXPECT_EQ(Run(first_, "return CppCreateStaticCollisionZorvel(" + E() + ", 0, 99, 0, 0, 0, 0, 0)"),
            "0\n");
  const std::string console = TakeConsole();
  if (kChecked) {
    EXPECT_NE(console.find(ErrorText(
                  "LuaCreateStaticCollisionZorvel",
                  " object accessed was not valid in call to: LuaCreateStaticCollisionZorvel() "
                  "envIndex: " +
                      E() + " actIndex: 0 obIndex: 99")),
              std::string::npos)
        << console;
  }
}

TEST_F(CollisionLibraryTest, PartsAreCountedAndRefusedPartsAreNotAdded) {
  Run(first_, "CppCreateCollisionZorvel(" + Id(0) + ", 0, 0, 0, 1, 1)");
  EXPECT_EQ(Run(first_, "return CppAddBoxToCollision(" + Id(0) + ", 1, 1, 0, 0.5)"), "0\n");
  EXPECT_EQ(Run(first_, "return CppAddBoxToCollision(" + Id(0) + ", 1, 1, 0, 0.5)"), "1\n");
  EXPECT_EQ(Run(first_, "return CppAddCircleToCollision(" + Id(0) + ", 1, 0.5, 0.3, 2, 0)"), "2\n");
  EXPECT_EQ(Run(first_, "return CppAddTriangleToCollision(" + Id(0) + ", 0, 0, 0, 1, 1, 0, 0, 0)"),
            "3\n");
  TakeConsole();
  // Refused sizes and degenerate corners: the part's report, nothing returned, nothing added.
  for (const std::string& call :
       {"CppAddBoxToCollision(" + Id(0) + ", 0, 1, 0, 0.5)",
        "CppAddBoxToCollision(" + Id(0) + ", 1, 0/0, 0, 0.5)",
        "CppAddCircleToCollision(" + Id(0) + ", -1, 0, 0, 0, 0)",
        "CppAddTriangleToCollision(" + Id(0) + ", 0, 0, 1, 1, 2, 2, 0, 0)"}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(Run(first_, "return " + call), "");
    EXPECT_NE(TakeConsole(), "");
  }
  EXPECT_EQ(Zorvel(first_, 0)->GetNumComponents(), 4);
  // A material out of range is reported, and the part is still made.
  EXPECT_EQ(Run(first_, "return CppAddBoxToCollision(" + Id(0) + ", 1, 1, 1.5, 0.5)"), "4\n");
  EXPECT_NE(TakeConsole(), "");
}

// A layer past 31 is refused before the component sees it, so setting one keeps the old set.
TEST_F(CollisionLibraryTest, LayersPast31AreRefusedAndTheSetIsKept) {
  MakeBox(0);
  const std::string refused =
      (ErrorText("CallFuncOnLayerSet",
                 " cannot use value: 32. Only up to layer 31 allowed in call to "
                 "CallFuncOnLayerSet()"));
  EXPECT_EQ(Run(first_, "return CppSetLayerCollision(" + Id(0) + ", 3)"), "");
  EXPECT_EQ(Zorvel(first_, 0)->GetLayers(), 1u << 3);
  for (const char* name :
       {"CppSetLayerCollision", "CppEnableLayerCollision", "CppDisableLayerCollision",
        "CppEnableMaskExceptionLayerCollision", "CppDisableMaskExceptionLayerCollision"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Run(first_, "return " + std::string(name) + "(" + Id(0) + ", 32)"), "0\n");
    EXPECT_EQ(TakeConsole(), refused);
    EXPECT_EQ(Zorvel(first_, 0)->GetLayers(), 1u << 3);
  }
  Run(first_, "CppEnableMaskExceptionLayerCollision(" + Id(0) + ", 31)");
  EXPECT_EQ(Zorvel(first_, 0)->GetMaskExceptionLayers(), 1u << 31);
  Run(first_, "CppSetMaskingEnabledCollision(" + Id(0) + ", true)");
  EXPECT_TRUE(Zorvel(first_, 0)->GetMaskingEnabled());
  // The default set of the area: a layer past 31 is refused there too.
  Run(first_, "CppDisableDefaultPhysicsLayer(" + E() + ", 40)");
  EXPECT_EQ(TakeConsole(), (ErrorText("CallFuncOnLayerSet",
                                      " cannot use value: 40. Only up to layer 31 "
                                      "allowed in call to CallFuncOnLayerSet()")));
  EXPECT_EQ(Area(first_).GetCollisionSpace()->GetDefaultLayers(), 0xFFFFFFFFu);
  // A group needs parts.
  Run(first_, "CppCreateCollisionZorvel(" + Id(1) + ", 0, 0, 0, 1, 1)");
  EXPECT_EQ(Run(first_, "return CppLuaSetGroupCollision(" + Id(1) + ", 4)"), "0\n");
}

// Values the physics cannot take reach the script as the failure result, after the report.
TEST_F(CollisionLibraryTest, RefusedValuesReturnTheFailureResult) {
  MakeBox(0, 1.0f, 2.0f);
  const std::vector<std::string> calls = {
      "CppSetMassCollision(" + Id(0) + ", 0)",
      "CppSetMassCollision(" + Id(0) + ", 1/0)",
      "CppSetMomentCollision(" + Id(0) + ", 0)",
      "CppSetPositionCollision(" + Id(0) + ", 0/0, 1)",
      "CppSetVelocityCollision(" + Id(0) + ", 1, 1/0)",
      "CppSetRotationCollision(" + Id(0) + ", 0/0)",
      "CppSetCollisionAngVelcoity(" + Id(0) + ", -1/0)",
      "CppSetComponentElasticityCollision(" + Id(0) + ", 0, 1.5)",
      "CppSetComponentFrictionCollision(" + Id(0) + ", 0, -1)",
      "CppSetComponentElasticityCollision(" + Id(0) + ", 5, 0.5)",
      "CppSetComponentElasticityCollision(" + Id(0) + ", -1, 0.5)",
      "CppSetSurfaceVelocityCollision(" + Id(0) + ", 1, 1, 1)",
      "CppSetComponentScaleCollision(" + E() + ", " + Id(0) + ", 0, 0, 1)",
      "CppSetComponentOffsetCollision(" + E() + ", " + Id(0) + ", -1, 1, 1)",
      "CppSetResponseProxyBasisA(" + Id(0) + ", 1, 0, 0, 0/0)",
      "CppSetCollisionGravityBasisB(" + Id(0) + ", 1/0, 0, 0, 1)",
      "CppRemoveCollisionConstraint(" + Id(0) + ", 0)",
      "CppRemoveCollisionConstraint(" + Id(0) + ", -1)",
  };
  for (const std::string& call : calls) {
    SCOPED_TRACE(call);
    EXPECT_EQ(Run(first_, "return " + call), "0\n");
    EXPECT_NE(TakeConsole(), "");
  }
  EXPECT_EQ(Run(first_, "return CppApplyImpulseCollision(" + Id(0) + ", 0/0, 0, 0, 0)"), "true\n");
  EXPECT_EQ(Run(first_, "return CppGetPositionCollision(" + Id(0) + ")"), "1\n2\n");
  EXPECT_EQ(Run(first_, "return CppGetMassCollision(" + Id(0) + ")"), "1\n");
  EXPECT_EQ(Run(first_, "return CppGetCollisionConstraintImpulse(" + Id(0) + ", 0)"), "");
}

// Removing at a dead index or one past the list: the component reports the index, then the empty
// handle it gave goes on to the space, which reports it too and changes nothing.
TEST_F(CollisionLibraryTest, RemovingANamelessJointReportsTheIndexAndTheEmptyHandle) {
  MakeBox(0);
  MakeBox(1, 5.0f);
  Run(first_, "CppAddPinJointCollisionConstraint(" + Id(0) + ", " + Id(1) +
                  ", 0, 0, 0, 0)"
                  "CppAddPinJointCollisionConstraint(" +
                  Id(0) + ", " + Id(1) + ", 0, 0, 0, 0)");
  EXPECT_EQ(Run(first_, "return CppRemoveCollisionConstraint(" + Id(0) + ", 0)"), "");
  EXPECT_EQ(TakeConsole(), "");
  const std::string emptyHandle =
      ErrorText("RigidCollisionSpaceC::DeleteConstraint",
                " passed handle to RigidCollisionSpaceC::DeleteConstraint() that was invalid");
  struct Row {
    int index;
    std::string indexReport;
  };
  const Row rows[] = {
      {0,
       " passed invalid index to RigidCollisionShapeC::GetConstraint(): 0. Index referred to a "
       "dead "
       "constraint"},
      {2, " passed invalid index to RigidCollisionShapeC::GetConstraint(): 2. Max was: 2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    EXPECT_EQ(Run(first_, "return CppRemoveCollisionConstraint(" + Id(0) + ", " +
                              std::to_string(row.index) + ")"),
              "0\n");
    EXPECT_EQ(
        TakeConsole(),
        ErrorText("RigidCollisionShapeC::GetConstraintHandle", row.indexReport) + emptyHandle);
  }
  // The live joint is still there.
  EXPECT_EQ(Run(first_, "return type(CppGetCollisionConstraintImpulse(" + Id(0) + ", 1))"),
            "number\n");
}

// The impulse's four reads report under labels of their own; the impulse is still applied with 0
// for the value that could not be read.
TEST_F(CollisionLibraryTest, TheImpulseReadsUnderItsOwnLabelsAndGoesOn) {
  if (!kChecked) GTEST_SKIP() << "the release readers skip the type tests";
  MakeBox(0);
  EXPECT_EQ(Run(first_, "return CppApplyImpulseCollision(" + Id(0) + ", 2, 0, 0, true)"), "");
  EXPECT_NE(TakeConsole().find("LuaApplyImpulseCollision - offY"), std::string::npos);
}

TEST_F(CollisionLibraryTest, ScaleAndOffsetReportUnderOneLabelAndReindexTheNamedArea) {
  MakeBox(0);
  EXPECT_EQ(
      Run(first_, "return CppSetComponentScaleCollision(" + E() + ", " + Id(0) + ", 0, 2, 3)"), "");
  EXPECT_EQ(
      Run(first_, "return CppSetComponentOffsetCollision(" + E() + ", " + Id(0) + ", 0, 1, 1)"),
      "");
  EXPECT_EQ(TakeConsole(), "");
  // A missing body reports under the shared label; the area index is read under the call's own.
  EXPECT_EQ(
      Run(first_, "return CppSetComponentScaleCollision(" + E() + ", " + Id(5) + ", 0, 2, 3)"),
      "0\n");
  EXPECT_NE(TakeConsole().find("in call to: LuaSetComponentOffsetCollision envIndex"),
            std::string::npos);
}

// Two contacts give keys 1 and 2 and "numEvents" 2; the other side's actor and object are named
// only when it belongs to an actor's object.
TEST_F(CollisionLibraryTest, TheEventsTableHoldsOneTablePerRecord) {
  MakeBox(0);
  RefC<CollisionShapeC> zorvel = Zorvel(first_, 0);
  ActorSetC& actors = *Area(first_).GetActorSet();
  const uint32_t otherId = actors.GetActor(0, "test")->GetObjectA(3)->uniqueId;
  CollisionRecordC touch;
  touch.point = {1.0f, 2.0f};
  touch.normal = {0.0f, 1.0f};
  touch.friction = 0.5f;
  touch.depth = -0.25f;
  touch.firstContact = 1;
  touch.surfaceVelocity = {3.0f, 4.0f};
  touch.impulse = {5.0f, 6.0f};
  touch.materialIndex = 7;
  touch.hostId1 = static_cast<int32_t>(otherId);
  touch.hostId2 = 3;
  CollisionRecordC ground = touch;
  ground.hostId1 = 0;  // a body of no object
  ground.firstContact = 0;
  zorvel->QueueCollisionRecord(touch);
  zorvel->QueueCollisionRecord(ground);
  const std::string read =
      "local t = CppGetCollisionEventsFromZorvel(" + Id(0) +
      ") local a, b = t[1], t[2] "
      "return t.numEvents, #t, a.pointX, a.pointY, a.colNormX, a.colNormY, a.friction, a.depth, "
      "a.isFirstContact, a.surfaceVelX, a.surfaceVelY, a.forceVecX, a.forceVecY, a.materialIndex, "
      "a.actIndex, a.obIndex, b.isFirstContact, b.actIndex, b.obIndex, a.elasticity";
  EXPECT_EQ(Run(first_, read),
            "2\n2\n1\n2\n0\n1\n0.5\n-0.25\ntrue\n3\n4\n5\n6\n7\n0\n3\nfalse\nnil\nnil\nnil\n");
  EXPECT_EQ(TakeConsole(), "");
  // An id that names no object any more is reported and leaves the two keys out.
  zorvel->ClearCollisionRecords();
  touch.hostId1 = 123456;
  zorvel->QueueCollisionRecord(touch);
  EXPECT_EQ(Run(first_, "local t = CppGetCollisionEventsFromZorvel(" + Id(0) +
                            ") return t[1].actIndex, t[1].obIndex"),
            "nil\nnil\n");
  EXPECT_EQ(
      TakeConsole(),
      (ErrorText("ActorSetC::GetActorFromObjectUniqueId",
                 " call to ActorSetC::GetActorFromObjectUniqueId(), object not found with unique "
                 "object Id: 123456. Called from method: PushCollisionOntoTable")));
  // An empty queue gives no value; a missing body the number 0.
  zorvel->ClearCollisionRecords();
  EXPECT_EQ(Run(first_, "return CppGetCollisionEventsFromZorvel(" + Id(0) + ")"), "");
  EXPECT_EQ(Run(first_, "return CppGetCollisionEventsFromZorvel(" + Id(1) + ")"), "0\n");
  EXPECT_EQ(Run(first_, "return CppGetCollisionEventsFromZorvel(99, 0, 0)"), "0\n");
  const std::string console = TakeConsole();
  EXPECT_NE(console.find("could not find area in call to: LuaGetCollisionEventsFromZorvel"),
            std::string::npos);
}

// Bodies of two areas are never joined or proxied, and a body is never joined to itself.
TEST_F(CollisionLibraryTest, JoinsAcrossAreasAndToItselfAreRefused) {
  MakeBox(0);
  MakeBox(1, 5.0f);
  Run(second_, "CppCreateCollisionZorvel(" + std::to_string(second_) +
                   ", 0, 0, 0, 0, 0, 1, 1) CppAddBoxToCollision(" + std::to_string(second_) +
                   ", 0, 0, 1, 1, 0, 0.5)");
  TakeConsole();
  const std::string other = std::to_string(second_) + ", 0, 0";
  for (const std::string& call :
       {"CppAddPinJointCollisionConstraint(" + Id(0) + ", " + other + ", 0, 0, 0, 0)",
        "CppAddPinJointCollisionConstraint(" + other + ", " + Id(0) + ", 0, 0, 0, 0)",
        "CppAddPivotJointCollisionConstraint(" + Id(0) + ", " + Id(0) + ", 0, 0, 0, 0)",
        "CppAddRotarySpringCollisionConstraint(" + Id(0) + ", " + Id(0) + ", 0, 1, 1)"}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(Run(first_, "return " + call), "");
    EXPECT_NE(TakeConsole(), "");
  }
  EXPECT_EQ(Area(first_).GetCollisionSpace()->ConstraintCache().GetNumAlive(), 0u);
  Run(first_, "CppSetResponseProxy(" + Id(0) + ", " + other + ")");
  EXPECT_NE(TakeConsole(), "");
  EXPECT_EQ(static_cast<RigidCollisionShapeC*>(Zorvel(first_, 0).Get())->Body()->responseProxy,
            nullptr);

  // A spring between two bodies of one area is joint 0 of the first; a rotary spring has no
  // impulse.
  EXPECT_EQ(Run(first_, "return CppAddSpringCollisionConstraint(" + Id(0) + ", " + Id(1) +
                            ", 0, 0, 0, 0, 5, 1, 1)"),
            "0\n");
  EXPECT_EQ(Run(first_, "return CppAddRotarySpringCollisionConstraint(" + Id(0) + ", " + Id(1) +
                            ", 0, 1, 1)"),
            "1\n");
  TakeConsole();
  EXPECT_EQ(Run(first_, "return CppGetCollisionConstraintImpulse(" + Id(0) + ", 1)"), "0\n");
  const std::string warning = TakeConsole();
  if (kChecked) {
    EXPECT_NE(warning.find(" a spring does not work with this function"), std::string::npos);
  }
}

// Every function of the library on a live body, with good numbers and with each kind of wrong
// value after the identity: none raises, each leaves its success or its failure result.
TEST_F(CollisionLibraryTest, SweepEveryFunctionOnALiveBody) {
  MakeBox(0);
  MakeBox(1, 3.0f);
  Run(first_, "CppAddSpringCollisionConstraint(" + Id(0) + ", " + Id(1) + ", 0, 0, 0, 0, 5, 1, 1)");
  lua_State* state = AreaState(first_);
  int functions = 0;
  for (const ScriptFunctionC& function : ScriptFunctions()) {
    if (std::string(function.library->name) != "collision") continue;
    ++functions;
    const ScriptFunctionRowC& row = *function.row;
    const std::string arguments = row.arguments;
    const int count = ArgumentCount(row);
    // The identity comes first (after staticEnvIndex for scale and offset); area-wide rows start
    // with envIndex.
    const bool leadsWithArea = arguments.rfind("staticEnvIndex", 0) == 0;
    const bool identity = arguments.find("actIndex") != std::string::npos;
    std::string prefix = leadsWithArea ? E() + ", " : "";
    prefix += identity ? Id(0) : E();
    const int given = (leadsWithArea ? 1 : 0) + (identity ? 3 : 1);
    for (const char* value : {"0", "1", "0.5", "-1", "0/0", "1/0", "-1e30", "16777217", "true",
                              "'x'", "{}", "io.stdout"}) {
      std::string call = row.name + std::string("(") + prefix;
      for (int i = given; i < count; ++i) call += std::string(", ") + value;
      call += ")";
      SCOPED_TRACE(call);
      const int top = lua_gettop(state);
      ASSERT_EQ(luaL_loadstring(state, ("return " + call).c_str()), LUA_OK);
      ASSERT_EQ(lua_pcall(state, 0, LUA_MULTRET, 0), LUA_OK) << lua_tostring(state, -1);
      const int results = lua_gettop(state) - top;
      lua_settop(state, top);
      const int failure =
          row.family == ScriptFamilyE::kGetter || row.family == ScriptFamilyE::kNoFailure
              ? (row.family == ScriptFamilyE::kNoFailure ? ResultCount(row) : 0)
              : 1;
      // The events row answers nothing for an empty queue as well.
      const bool empty = row.family == ScriptFamilyE::kGetterZero && results == 0;
      EXPECT_TRUE(results == ResultCount(row) || results == failure || empty) << results;
    }
    // Put the live bodies back for the next function.
    lua_settop(state, 0);
    Run(first_, "if CppGetIsStaticCollision(" + Id(0) + ") == nil then CppCreateCollisionZorvel(" +
                    Id(0) + ", 0, 0, 0, 1, 1) end CppSetMassCollision(" + Id(0) +
                    ", 1) CppSetPositionCollision(" + Id(0) + ", 0, 0)");
    TakeConsole();
  }
  EXPECT_EQ(functions, 71);
}

}  // namespace
