// The vorpane module's callbacks in a live area: what a callback may do in the middle of the
// module's dispatch (destroy entities, its own included, and make new ones), how a failing
// callback is reported (the game's file and line first, the module's frames after) while the
// frame's other callbacks run, and the timers' periods. The Lua scripts check what they can; the
// reports are read here.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/lua_fixture.h"
#include "tests/support/step_physics.h"

namespace {

class ModuleCallbacksTest : public vptest::AreaWorldTest {
 protected:
  ModuleCallbacksTest() {
    lua_register(AreaState(first_), "StepPhysics", vptest::StepPhysics);
    // The module from the engine's content folder, as every area finds it.
    Run(first_, "package.path = '" VORPANE_SOURCE_DIR "/content/lua/?.lua;' .. package.path");
    // The frame's key transitions are the codes a script puts in `pressed`, all of them presses:
    // a stand-in for the input driver's, set before the module takes the engine's functions.
    Run(first_,
        "pressed = {} "
        "function VpGetKeyTransitions() "
        "  local codes, downs = {}, {} "
        "  for i, code in ipairs(pressed) do codes[i], downs[i] = code, true end "
        "  pressed = {} "
        "  return codes, downs "
        "end");
    TakeConsole();
  }

  // Runs a script of tests/app/lua in the first area through the short link, so the reports
  // name it in full; the failures it collected.
  std::string RunScript(const std::string& name) {
    return vptest::RunExpectScript(AreaState(first_), vptest::LuaFixture(name));
  }
};

TEST_F(ModuleCallbacksTest, CallbacksDestroyAndMakeEntitiesMidDispatch) {
  EXPECT_EQ(RunScript("module_destroy_in_callbacks.lua"), "");
  // The contacts were all read before the first callback released a body: none names an object
  // that is gone.
  const std::string console = TakeConsole();
  EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
}

TEST_F(ModuleCallbacksTest, AFailingCallbackIsReportedAtTheGamesLineAndTheFrameGoesOn) {
  EXPECT_EQ(RunScript("module_callback_errors.lua"), "");
  const std::string console = TakeConsole();
  const std::string script = vptest::LuaFixture("module_callback_errors.lua");
  for (const std::string kind : {"binding", "key", "mouse", "timer", "event"}) {
    SCOPED_TRACE(kind);
    const std::string line = Run(first_, "return lines." + kind);
    ASSERT_FALSE(line.empty());
    // The engine's own report of a failed call: its kind, then the value.
    const std::string report = "run error\n-LUA ERROR- \n" + script + ":" +
                               line.substr(0, line.size() - 1) + ": " + kind +
                               " boom\nstack traceback:\n";
    const size_t at = console.find(report);
    ASSERT_NE(at, std::string::npos) << console;
    const std::string trace = console.substr(at, console.find("run error", at + 1) - at);
    const size_t game = trace.find(script, report.size());
    const size_t module = trace.find("content/lua/vorpane.lua:");
    EXPECT_NE(game, std::string::npos) << trace;
    EXPECT_NE(module, std::string::npos) << trace;
    EXPECT_LT(game, module) << trace;
  }
}

TEST_F(ModuleCallbacksTest, EveryRefusesAPeriodTheClockCannotHoldAndStopsOneItOutgrows) {
  EXPECT_EQ(RunScript("module_timer_periods.lua"), "");
  const std::string console = TakeConsole();
  EXPECT_NE(
      console.find("run error\n-LUA ERROR- \nvorpane: every(6.2914559999999999e-10) stopped at "
                   "8388608 seconds: the period no longer advances the clock\n"),
      std::string::npos)
      << console;
}

}  // namespace
