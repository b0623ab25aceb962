// Navigation and AI vision driven from scripts in a live area. The area's workers do not run
// here: Frame() does what they would do for navigation and vision between two script phases.

#include <gtest/gtest.h>

#include <string>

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
  EXPECT_NE(TakeConsole().find(vptest::ErrorText(
                "GetAgentVisionSafe",
                " agent accessed did not have a valid vision zorvel in call to: LuaSetVisionRangeAi")),
            std::string::npos);
  Frame();
  ASSERT_EQ(Script("ai_vision_after.lua"), "");
  Frame();
  EXPECT_EQ(Script("ai_vision_hidden.lua"), "");
}

}  // namespace
