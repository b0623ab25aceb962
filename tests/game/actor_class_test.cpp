// The actor-class binding driven from Lua: the test actor's methods of every shape, the
// crystal's twelve common methods with its printed lines, and the refusals of the typed look-up
// with their reports.

#include <gtest/gtest.h>

#include <string>

#include "foundation/config.h"
#include "host/script_vm.h"
#include "tests/game/game_fixture.h"
#include "tests/support/report_text.h"

namespace {

using vptest::GameWorldTest;

// Each test gets one loaded game area holding a test actor, a crystal and a third actor released
// at once, so scripts have a live handle of each class and a dead one.
class ActorClassTest : public GameWorldTest {
 protected:
  ActorClassTest() {
    area_ = LoadGameArea();
    myActor_ = CreateActor(area_, "MyActorC");
    crystal_ = CreateActor(area_, "CrystalCpp");
    gone_ = CreateActor(area_, "MyActorC");
    // Released straight after creation, so gone_ names an index that a former actor held; the
    // scripts use it to reach the invalid-actor reports.
    Area(area_).GetActorSet()->ReleaseActor(gone_, {});
    // Drains what loading and creating printed, so a test's later TakeConsole holds only its own
    // script's lines.
    TakeConsole();
  }

  // One Lua chunk run before the script, setting the globals it reads; with actors 1, 2 and 3 in a
  // checked build it reads "myActor = 1 crystal = 2 gone = 3 checked = true".
  std::string Setup() const {
    return "myActor = " + std::to_string(myActor_) + " crystal = " + std::to_string(crystal_) +
           " gone = " + std::to_string(gone_) + " checked = " + (kChecked ? "true" : "false");
  }

  uint32_t area_ = 0, myActor_ = 0, crystal_ = 0, gone_ = 0;
};

TEST_F(ActorClassTest, TestActorMethodsOfEveryShapeAndTheirRefusals) {
  EXPECT_EQ(RunScript(area_, "test_actor.lua", Setup()), "");
  const std::string console = TakeConsole();
  // The refusal reports below are only expected when kChecked is on; unchecked builds stop after
  // the script's own expectations.
  if (!kChecked) return;
  const std::string crystal = std::to_string(crystal_);
  const std::string area = std::to_string(area_);
  // A crystal is not a test actor: the cast refuses it.
  EXPECT_NE(console.find(vptest::ErrorText("RefC<class ActorExtC>::Cast",
                                           "attempting to cast to an unsafe type")),
            std::string::npos)
      << console;
  // A released actor: the set, the resolver and the typed look-up report, naming the glue.
  EXPECT_NE(console.find(" actor accessed was not valid in call to: LuaCallFunc envIndex: " + area +
                         " actIndex: " + std::to_string(gone_) + "\n"),
            std::string::npos)
      << console;
  // Index 999 was never an actor, unlike gone_, so this is the report of the typed look-up itself.
  EXPECT_NE(console.find(vptest::ErrorText("GetActorExtCastSafe",
                                           " actor accessed was not valid in call to: LuaFuncNoRet "
                                           "envIndex: " +
                                               area + " actIndex: 999")),
            std::string::npos)
      << console;
  // No call may trip the stack-height check, whose reports start with STOP.
  EXPECT_EQ(console.find("STOP"), std::string::npos) << console;
}

TEST_F(ActorClassTest, CrystalPrintsWhatItsSettersGetAndAnswersConstants) {
  EXPECT_EQ(RunScript(area_, "crystal.lua", Setup()), "");
  const std::string console = TakeConsole();
  for (const char* line : {"SetPosition: 1.5 -2 \n", "DEBUG: CALLING SET ROTATION with: 0.25\n",
                           "SetScale: 2 3 \n", "SetOffset: -1 0.5 \n"}) {
    EXPECT_NE(console.find(line), std::string::npos) << line << console;
  }
}

TEST_F(ActorClassTest, ExtraArgumentsInFrontRunTheMethodAndPrintTheStackCheck) {
  ScriptVmC& vm = Area(area_).GetVm();
  const std::string address = std::to_string(area_) + ", " + std::to_string(crystal_);
  // The leading 99 does not stop the call: the getter still answers the crystal's position,
  // expected as (7, 0).
  vm.DoString("x, y = lib_CrystalCpp.CppGetPosition(99, " + address + ")");
  EXPECT_EQ(GetGlobalValue<float>(vm, "x"), 7.0f);
  EXPECT_EQ(GetGlobalValue<float>(vm, "y"), 0.0f);
  vm.DoString("lib_CrystalCpp.CppSetRotation('extra', " + address + ", 0.5)");
  const std::string console = TakeConsole();
  EXPECT_NE(console.find("DEBUG: CALLING SET ROTATION with: 0.5\n"), std::string::npos) << console;
  size_t stops = 0;
  // Counts every stack-check report in the console; the two calls above with a leading extra
  // argument are expected to give one each.
  for (size_t at = console.find("STOP: top not equal to \n"); at != std::string::npos;
       at = console.find("STOP: top not equal to \n", at + 1))
    ++stops;
  EXPECT_EQ(stops, 2u) << console;
}

}  // namespace
