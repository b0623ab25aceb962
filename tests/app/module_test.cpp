// The vorpane Lua module as a game uses it: required from the engine's content folder (the
// project has no copy), driving a real area through the executable. The Lua scripts check and
// print; these tests read what they printed.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/engine_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vptest::Contains;
using vptest::EngineProcessC;
using vptest::EngineRunTest;

class ModuleRunTest : public EngineRunTest {
 protected:
  void SetUp() override {
    EngineRunTest::SetUp();
    // The module must come from the engine, not from a copy beside the project.
    fs::remove_all(dir_.Path() / "lua");
  }
  // Runs the area script with the demo's media to its end: it exits cleanly, prints `done` and
  // no failed check or Lua error.
  vptest::RunResult RunChecked(const char* script, const char* done) {
    UseAreaScript(script);
    EngineProcessC engine;
    if (!engine.Start({std::string("VORPANE_TEST_MEDIA=") + VORPANE_DEMO_MEDIA})) {
      ADD_FAILURE() << "the engine did not start";
      return {};
    }
    vptest::RunResult run = engine.Wait(300s);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, done)) << run.output;
    EXPECT_FALSE(Contains(run.output, "vp check failed")) << run.output;
    EXPECT_FALSE(Contains(run.output, "LUA")) << run.output;
    return run;
  }
  void UseAreaScript(const char* name) {
    dir_.WriteFile("Scripts/Area_Sample.lua",
                   vptest::ReadFile(std::string(VORPANE_MODULE_TEST_LUA) + "/" + name));
    dir_.WriteFile("Scripts/module_check.lua",
                   vptest::ReadFile(std::string(VORPANE_MODULE_TEST_LUA) + "/module_check.lua"));
  }
};

TEST_F(ModuleRunTest, EntityFollowsItsBodyTouchesOnceAndLeavesNothingBehind) {
  const vptest::RunResult run = RunChecked("module_world.lua", "vp world done, 0 failed");
  // Shut-down's report of the engine's shared constant buffers, which it never frees one by
  // one, is the expected report (its method line is empty in the release build).
  std::string output = run.output;
  for (const std::string known : {"ERROR: ResourceC::Release\n nothing called for ResourceC",
                                  "ERROR: \n nothing called for ResourceC"}) {
    for (std::size_t at; (at = output.find(known)) != std::string::npos;)
      output.erase(at, known.size());
  }
  EXPECT_FALSE(Contains(output, "ERROR")) << output;
}

// Objects made one by one on a game's actor, as the demo makes its native classes' objects.
TEST_F(ModuleRunTest, ObjectsOnAnActorShareItAndLeaveWithIt) {
  RunChecked("module_actor.lua", "vp actor done, 0 failed");
}

// A pair that touches from the load on begins in the area's first physics step, which runs
// before the first UpdateArea: its first contact still reaches the script, once.
TEST_F(ModuleRunTest, APickupWhereThePlayerStartsIsCollectedInTheFirstFrame) {
  RunChecked("module_first_contact.lua", "vp first contact done, 0 failed");
}

}  // namespace
