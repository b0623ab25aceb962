// Navigation and AI vision driven from scripts in a live area. The area's workers do not run
// here: Frame() does what they would do for navigation and vision between two script phases.

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "foundation/config.h"
#include "navigation/ai_space.h"
#include "navigation/ground_nav.h"
#include "navigation/nav_space.h"
#include "tests/support/lua_fixture.h"
#include "tests/support/report_text.h"
#include "world/area.h"

namespace {

class NavLibrariesTest : public vptest::AreaWorldTest {
 protected:
  NavLibrariesTest() {
    NavSpaceC& space = *Area(first_).GetNavSpace();
    space.CreateBuffer<GroundNavC>("ground")->SetupSpace();
    Run(first_, "env = " + std::to_string(first_));
    TakeConsole();
  }

  void Frame() {
    Area(first_).GetNavSpace()->UpdateBuffers();
    Area(first_).GetAiSpace()->UpdateVision();
  }

  std::string Script(const std::string& name) { return RunScript(first_, name); }
};

TEST_F(NavLibrariesTest, AnAgentOnAScriptBuiltLevelWalksAndJumpsAlongItsPath) {
  ASSERT_EQ(Script("nav_level.lua"), "");
  const std::string console = TakeConsole();
  EXPECT_NE(console.find(vptest::ErrorText("NavSpaceC::CreateAgent",
                                           "cannot create agent of type: air. No buffer of this "
                                           "name exists")),
            std::string::npos)
      << console;
  EXPECT_NE(console.find(vptest::ErrorText("LuaCreateNavAgentZorvel",
                                           " zorvel allocation failed for object. Object was:" +
                                               std::to_string(first_) + " actIndex: 1 obIndex: 1")),
            std::string::npos)
      << console;
  Frame();
  ASSERT_EQ(Script("nav_level_after.lua"), "");
  // The cleaned-up request is dropped at the next request pass; the agent keeps the other.
  const RefC<ObjectC> walker = Area(first_).GetActorSet()->GetActor(1, "test")->GetObjectA(0);
  auto& requests = walker->navAgent.Cast<GroundAgentC>()->Requests();
  EXPECT_EQ(requests.size(), 2u);
  Frame();
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_EQ(Script("nav_level_release.lua"), "");
  EXPECT_NE(TakeConsole().find("WARNING: implement GroundAgentC::Release()"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(NavLibrariesTest, AWatcherSeesATargetAheadButNotBehindAWallAndNeverItself) {
  ASSERT_EQ(Script("ai_vision.lua"), "");
  EXPECT_NE(
      TakeConsole().find(vptest::ErrorText(
          "GetAgentVisionSafe",
          " agent accessed did not have a valid vision zorvel in call to: LuaSetVisionRangeAi")),
      std::string::npos);
  Frame();
  ASSERT_EQ(Script("ai_vision_after.lua"), "");
  Frame();
  EXPECT_EQ(Script("ai_vision_hidden.lua"), "");
}

}  // namespace

namespace {

// One actor with an object that gets components and one that never does.
class NavComponentsTest : public NavLibrariesTest {
 protected:
  NavComponentsTest() {
    // Actor 0 stays empty, so that an address shifted by one place names nothing.
    Run(first_,
        "CppCreateActor(env, '') a = CppCreateActor(env, '') o = CppCreateObject(env, a) "
        "bare = CppCreateObject(env, a)");
    TakeConsole();
  }
  ObjectC& Object() { return *Area(first_).GetActorSet()->GetActor(1, "test")->GetObjectA(0); }
  // The call's results as text (one a line), with the console it printed.
  std::pair<std::string, std::string> Call(const std::string& call) {
    std::string results = Run(first_, "return " + call);
    if (!results.empty() && results.back() == '\n') results.pop_back();
    return {results, TakeConsole()};
  }
  // A call, its results as Call gives them, and a part of the console it prints.
  struct CallRowC {
    const char* call;
    const char* results;
    std::string console;
  };
  void ExpectCalls(std::span<const CallRowC> rows) {
    for (const CallRowC& row : rows) {
      SCOPED_TRACE(row.call);
      const auto [results, console] = Call(row.call);
      // The release build drops the reports and its readers skip their type tests.
      if (!kChecked) continue;
      EXPECT_EQ(results, row.results);
      EXPECT_NE(console.find(row.console), std::string::npos) << console;
    }
  }
};

TEST_F(NavComponentsTest, OccludersAndZonesTakeTheirShapesAndRefuseWhatTheyCannotRead) {
  Run(first_, "CppCreateNavOccZorvel(env, a, o) CppCreateNavZoneZorvel(env, a, o)");
  TakeConsole();
  const std::string wrongKind =
      vptest::ErrorText("GetNavZoneSafe",
                        " object accessed did not have a valid navigation zone in call to: "
                        "LuaFuncNoRet envIndex: " +
                            std::to_string(first_) + " actIndex: 1");
  const CallRowC rows[] = {
      // One value more in front: applied, with the stack line.
      {"CppSetNavOccPosition(99, env, a, o, 5, 6)", "", "STOP: top not equal to \n"},
      {"CppSetNavOccRotation(env, a, o, 0.5)", "", ""},
      {"CppNavOccAddBox(env, a, o, 2, 2)", "", ""},
      // Five numbers: every value moves one place, the indices run out, nothing is added.
      {"CppNavOccAddTriangle(env, a, o, 0, 0, 1, 0, 0)", "0", "GetNavOccSafe"},
      {"CppNavOccDisable(env, a, o)", "", ""},
      {"CppNavZoneAddBox(env, a, bare, 2, 2)", "0", wrongKind},
      {"CppNavZoneSetId(env, a, o, -1)", "0", "PopUnsignedInteger"},
  };
  ExpectCalls(rows);
  CollisionShapeC& occluder = *Object().navOccluder->GetCollisionShape();
  EXPECT_EQ(occluder.GetPosition().x, 5.0f);
  EXPECT_EQ(occluder.GetPosition().y, 6.0f);
  EXPECT_FLOAT_EQ(occluder.GetRotation(), 0.5f);
  EXPECT_EQ(occluder.GetNumComponents(), 1);
  EXPECT_FALSE(occluder.IsInWorld());

  // A zone given a box but never placed lies at the origin, with the id 0 until one is set.
  Run(first_, "CppNavZoneAddBox(env, a, o, 2, 2) CppNavZoneEnable(env, a, o)");
  std::vector<int32_t> ids;
  std::vector<float> depths;
  Area(first_).GetNavSpace()->ZonePointQuery({0.5f, 0.5f}, 0.0f, ids, depths);
  // The release reader takes the -1 that the checked one refused.
  EXPECT_EQ(ids, std::vector<int32_t>{kChecked ? 0 : -1});
  Run(first_, "CppNavZoneDisable(env, a, o)");
  ids.clear();
  Area(first_).GetNavSpace()->ZonePointQuery({0.5f, 0.5f}, 0.0f, ids, depths);
  EXPECT_TRUE(ids.empty());
}

TEST_F(NavComponentsTest, VisionRowsReachTheConeAndOccluderThroughTheAgent) {
  const std::string noOccluder = vptest::ErrorText(
      "GetAgentVisionOccSafe",
      " agent accessed did not have a valid vision zorvel in call to: LuaAddBoxToAiOcc");
  const std::string noAgent =
      vptest::ErrorText("GetAgentSafeSPC",
                        " object accessed did not have a valid Character in call to: "
                        "LuaSetVisionAngleAi envIndex: " +
                            std::to_string(first_) + " actIndex: 1 obIndex: 1");
  const std::string alreadyHeld =
      "ERROR: ObjectC::CheckSetRedundancy\n Object already had an instance of this zorvel! ";
  Run(first_, "CppCreateAgentZorvel(env, a, o)");
  const CallRowC rows[] = {
      {"CppAddBoxToAiVisOcc(env, a, o, 0, 0, 2, 2)", "", noOccluder},
      {"CppSetVisionAngleAi(env, a, bare, 1)", "0", noAgent},
      {"CppEnableAgentVision(env, a, o)", "", ""},
      {"CppEnableAgentVisualOcclusion(env, a, o)", "", ""},
      // The entity stands for an object record: a second cone or occluder is refused as the
      // object refuses any second component.
      {"CppEnableAgentVision(env, a, o)", "", alreadyHeld},
      {"CppEnableAgentVisualOcclusion(env, a, o)", "", alreadyHeld},
      {"CppSetVisionArcRangeAi(env, a, o, 5)", "", ""},
      {"CppSetVisionPosition(env, a, o, 1, 2, 3)", "", ""},
      // The last value is read under a label of its own (with its leading space).
      {"CppAddBoxToAiVisOcc(env, a, o, 0, 0, 2, 'tall')", "", "from call to:  LuaAddBoxToAiOcc\n"},
      {"CppAddBoxToAiVisOccShapeMinMax(env, a, o, 0, 0, 2, 'tall')", "",
       "from call to: LuaAddBoxToAiOccShapeMinMaxx\n"},
      {"CppSetAiVisOccScale(env, a, o, 2, 'wide')", "0", "LuaSetScaleAiVisOcc"},
      {"CppSetGroupAi(env, a, o, 4)", "", ""},
      {"CppSetAgentDebugDraw(env, a, o, true)", "", ""},
      {"CppGetAgentDebugDraw(env, a, o)", "true", ""},
      {"CppGetAgentDebugDraw(env, a, bare)", "", "GetAgentSafeSPC"},
  };
  ExpectCalls(rows);
  AgentC& agent = *Object().aiAgent.operator->();
  const LightC& cone = *agent.entity->light.operator->();
  EXPECT_FLOAT_EQ(cone.GetArcRange(), 3.14159265f);
  EXPECT_EQ(cone.GetSpace().GetPosition().z, 3.0f);
  EXPECT_EQ(agent.group, 4);
  EXPECT_EQ(agent.entity->lightObject->GetScale().x, 1.0f);
}

}  // namespace

namespace {

TEST_F(NavLibrariesTest, NumbersThatAreNoPlaceNeverBreakTheMapsOrTheVision) {
  ASSERT_EQ(Script("nav_non_finite.lua"), "");
  Run(first_, "CppRemapGroundSpaceHACK(env)");
  for (int frame = 0; frame < 3; ++frame) Frame();
  EXPECT_EQ(Run(first_, "return #paths"), "4\n");
  Run(first_, "for _, p in ipairs(paths) do CppGetNavPathPosAtTime(p, 1) end");
}

}  // namespace
