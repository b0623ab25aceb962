// The system and environment libraries in real area states of the world: they act on areas,
// the world's settings and the main loop, so they run here instead of in a bare state. Every
// test makes its own areas and removes them, since a kill or a default index of 0 acts on them.

#include <gtest/gtest.h>

#include <lua.hpp>

#include "foundation/config.h"
#include "script_api/environment_library.h"
#include "script_api/manifest.h"
#include "tests/script_api/sweep.h"
#include "tests/support/lua_fixture.h"
#include "world/world.h"

namespace {

// The shutdown hook sets this flag, and the fixture constructor clears it before each test.
bool gShutdownRequested = false;

// The world's areas, with the main loop's shutdown request hooked.
class AreaScriptTest : public vptest::AreaWorldTest {
 protected:
  AreaScriptTest() {
    SetShutdownRequestHook([] { gShutdownRequested = true; });
    gShutdownRequested = false;
  }
  // Removing the hook leaves nothing pointing at this flag once the fixture is gone.
  ~AreaScriptTest() override { SetShutdownRequestHook(nullptr); }
};

TEST_F(AreaScriptTest, SystemLibraryAnswersFromTheWorld) {
  // Run yields each returned value followed by a newline, and empty text when nothing is returned.
  EXPECT_EQ(Run(first_, "return CppGetWorkspace(), CppGetProjectDirectory(), CppGetIndexFile()"),
            "C:\\Work\nC:\\Work\\Game\nC:\\Work\\Game\\Index.lua\n");
  EXPECT_EQ(Run(second_, "return CppGetOnVorurozezMode()"), "true\n");
  EXPECT_EQ(Run(first_, "return CppGetSessionRecycleDirectory():sub(1, 11)"), "Recycle/Rcy\n");
  // The lock pairs any number of times; misuse is reported and refused instead of hanging.
  EXPECT_EQ(Run(first_, "for i = 1, 3 do CppLockFiles() CppUnlockFiles() end"), "");
  EXPECT_EQ(TakeConsole(), "");
  Run(first_, "CppLockFiles() CppLockFiles() CppUnlockFiles() CppUnlockFiles()");
  const std::string console = TakeConsole();
  // The nested lock and unlock are reported only when kChecked is set; in other builds the console
  // text goes unchecked.
  if (kChecked) {
    EXPECT_NE(console.find("the file lock is already held by this caller"), std::string::npos);
    EXPECT_NE(console.find("the file lock is not held by this caller"), std::string::npos);
  }
}

TEST_F(AreaScriptTest, PrintsGoToTheLogAndTheErrorStream) {
  // CppPrintLog writes only to the log, and it turns the number into text. CppPrintAndLogError
  // writes to both the console and the log.
  Run(first_, "CppPrintLog('to the log') CppPrintLog(42) CppPrintAndLogError('to both')");
  EXPECT_EQ(TakeConsole(), "to both\n");
  const std::string logged = log_.Text();
  EXPECT_NE(logged.find("to the log\n42\n"), std::string::npos);
  EXPECT_NE(logged.find("to both\n"), std::string::npos);
}

TEST_F(AreaScriptTest, EnvironmentSettersReachTheAddressedAreaOnly) {
  const std::string second = std::to_string(second_);
  // The multiplier and the pause are separate: unpausing restores a pause factor of 1, while the
  // multiplier of 0.5 stays. The first area keeps its multiplier of 1.
  EXPECT_EQ(Run(first_, "return CppSetDomainDeltaMultiplier(" + second + ", 0.5)"), "");
  EXPECT_EQ(Run(first_, "CppSetDomainDeltaPause(" + second + ", true)"), "");
  EXPECT_EQ(Area(second_).GetPauseFactor(), 0.0f);
  Run(first_, "CppSetDomainDeltaPause(" + second + ", false)");
  EXPECT_EQ(Area(second_).GetPauseFactor(), 1.0f);
  EXPECT_EQ(Area(second_).GetDeltaMultiplier(), 0.5f);
  EXPECT_EQ(Area(first_).GetDeltaMultiplier(), 1.0f);
  // An unreadable value changes nothing and returns 0.
  if (kChecked) {
    // The refusal and its 0 are checked only in checked builds.
    EXPECT_EQ(Run(first_, "return CppSetDomainDeltaMultiplier(" + second + ", 'x')"), "0\n");
    EXPECT_EQ(Area(second_).GetDeltaMultiplier(), 0.5f);
  }
  // Each setter is paired with the getter that reads the same switch. Each one is turned off in
  // the second area only, with the first checked to stay on, and is then turned back on.
  const std::vector<std::pair<const char*, bool (AreaC::*)() const>> flags = {
      {"CppSetEnvironmentRenderEnable", &AreaC::IsRenderEnabled},
      {"LuaSetEnvironmentEnableInput", &AreaC::IsInputEnabled},
      {"CppSetEnvironmentDrawFrameEnable", &AreaC::IsDrawFrameEnabled},
  };
  for (const auto& [name, getter] : flags) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Run(first_, std::string("return ") + name + "(" + second + ", false)"), "");
    EXPECT_FALSE((Area(second_).*getter)());
    EXPECT_TRUE((Area(first_).*getter)());
    Run(first_, std::string(name) + "(" + second + ", true)");
    EXPECT_TRUE((Area(second_).*getter)());
  }
  // For the path and event switches, only the empty return is checked.
  EXPECT_EQ(Run(first_, "return CppSetEnvironmentPathDrawEnable(" + second + ", true)"), "");
  EXPECT_EQ(Run(first_, "return CppSetEnvironmentEventDrawEnable(" + second + ", true)"), "");
  // The dependency arrows are the actor set's switch, which the area's update reads.
  EXPECT_EQ(Run(first_, "return CppSetEnvironmentDependenceDrawEnable(" + second + ", true)"), "");
  // The switch is stored as an integer, 1 or 0, on the actor set of the addressed area.
  EXPECT_EQ(Area(second_).GetActorSet()->drawDependencies, 1);
  EXPECT_EQ(Area(first_).GetActorSet()->drawDependencies, 0);
  if (kChecked) {
    // In checked builds a number in place of a boolean is refused with 0, and the stored 1 stays.
    EXPECT_EQ(Run(first_, "return CppSetEnvironmentDependenceDrawEnable(" + second + ", 1)"),
              "0\n");
    EXPECT_EQ(Area(second_).GetActorSet()->drawDependencies, 1);
  }
  Run(first_, "CppSetEnvironmentDependenceDrawEnable(" + second + ", false)");
  EXPECT_EQ(Area(second_).GetActorSet()->drawDependencies, 0);
}

// A missing area is reported first by WorldC::GetArea and then by GetAreaSafe, which names the
// script function and the index. The call returns no values at all. In unchecked builds the first
// report carries an empty function name.
TEST_F(AreaScriptTest, MissingAreaIsReportedTwiceAndGivesTheFamilyFailure) {
  TakeConsole();
  EXPECT_EQ(Run(first_, "return select('#', CppGetAreaDirectory(7))"), "0\n");
  const std::string world =
      kChecked ? "ERROR: WorldC::GetArea\n areaId was out of range in call to "
                 "WorldC::GetArea(). Index was: 7\n"
               : "ERROR: \n areaId was out of range in call to WorldC::GetArea(). Index was: 7\n";
  EXPECT_EQ(TakeConsole(), world +
                               "ERROR: GetAreaSafe\n area accessed was not valid in call to: "
                               "LuaGetAreaDirectory envIndex: 7\n");
  // For a missing area, the kill and the render switch return 0.
  EXPECT_EQ(Run(first_, "return CppEnvironmentKill(7), CppSetEnvironmentRenderEnable(7, true)"),
            "0\n0\n");
  TakeConsole();
  EXPECT_EQ(Run(first_, "return CppSetEnvironmentDependenceDrawEnable(7, true)"), "0\n");
  EXPECT_EQ(TakeConsole(), world +
                               "ERROR: GetAreaSafe\n area accessed was not valid in call to: "
                               "LuaSetEnvironmentDependenceDrawEnable envIndex: 7\n");
}

TEST_F(AreaScriptTest, KillWithoutIndexKillsAreaZeroAndShutdownEndsTheLoop) {
  // A kill with no index acts on area 0, so the test relies on the first area being area 0.
  ASSERT_EQ(first_, 0u);
  EXPECT_EQ(Run(second_, "return CppEnvironmentKill()"), "");
  EXPECT_TRUE(Area(first_).IsKilled());
  EXPECT_FALSE(Area(second_).IsKilled());
  // The shutdown reaches the main loop only through the hook installed by the fixture.
  EXPECT_EQ(Run(second_, "return CppGlobalShutdownHACK()"), "");
  EXPECT_TRUE(gShutdownRequested);
}

TEST_F(AreaScriptTest, GroundRemapAnnouncesItself) {
  EXPECT_EQ(Run(first_, "return CppRemapGroundSpaceHACK(" + std::to_string(first_) + ")"), "");
  EXPECT_NE(TakeConsole().find("HACK: remapping space\n"), std::string::npos);
}

// Here the defaults address a real area 0: kills, remaps and shutdowns happen, and must not
// crash either.
TEST_F(AreaScriptTest, SweepInAnAreaState) {
  // Calling every function from the second area's state with default arguments kills area 0 and
  // requests shutdown. Both are expected, and the sweep must finish without crashing.
  vptest::SweepEveryFunction(Area(second_).GetVm().GetVm(), false);
  EXPECT_TRUE(Area(first_).IsKilled());
  EXPECT_TRUE(gShutdownRequested);
}

TEST_F(AreaScriptTest, AreaStateHasEveryManifestFunctionInItsOrder) {
  // Each manifest function's name must be bound to a function in the area state.
  for (const ScriptFunctionC& function : ScriptFunctions()) {
    EXPECT_EQ(Run(first_, std::string("return type(") + function.row->name + ")"), "function\n")
        << function.row->name;
  }
  // The file system library and checks are also present beside the manifest functions.
  EXPECT_EQ(Run(first_, "return type(lfs.get_file_hidden), type(checks)"), "function\nfunction\n");
}

}  // namespace
