// Saving a script the running game loaded reloads its area in place: the new script's value
// appears without a second start-up (no second "Initialize", the same process and window), a
// save that breaks the script leaves the run going and the next good save brings the area back.
// Without the key nothing is watched.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/engine_process.h"

namespace {

namespace fs = std::filesystem;
using vptest::Contains;
using vptest::EngineProcessC;
using vptest::EngineRunTest;
using namespace std::chrono_literals;

std::string AreaScript(const std::string& loadedLine) {
  return "function OnLoad() PrintLn('" + loadedLine +
         "') end\n"
         "function UpdateCamera(dt) end\n"
         "function UpdateArea(dt) end\n";
}

// As an editor that writes in place does it.
void Save(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::trunc) << text;
}

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class ReloadOnSaveTest : public EngineRunTest {
 protected:
  void Configure(const std::string& extra) {
    const std::string config = vptest::ReadFile(dir_.Path() / "Config.lua");
    dir_.WriteFile("Config.lua", config + extra);
    dir_.WriteFile("Scripts/Area_Sample.lua", AreaScript("first script loaded"));
  }
  fs::path Script() const { return dir_.Path() / "Scripts/Area_Sample.lua"; }
};

TEST_F(ReloadOnSaveTest, ASavedScriptReloadsItsAreaInPlace) {
  Configure("reloadOnSave = true\n");
  EngineProcessC engine;
  ASSERT_TRUE(engine.Start({}));
  ASSERT_TRUE(engine.WaitForOutput("first script loaded", 60s)) << engine.Output();
  std::this_thread::sleep_for(300ms);
  Save(Script(), AreaScript("second script loaded"));
  ASSERT_TRUE(engine.WaitForOutput("second script loaded", 30s)) << engine.Output();

  // A broken save: the area is gone and its error reported, the run goes on.
  Save(Script(), "function OnLoad( PrintLn('never') end\n");
  ASSERT_TRUE(engine.WaitForOutput("Area_Sample.lua:1:", 30s)) << engine.Output();
  std::this_thread::sleep_for(300ms);
  Save(Script(), AreaScript("third script loaded"));
  ASSERT_TRUE(engine.WaitForOutput("third script loaded", 30s)) << engine.Output();

  kill(engine.Pid(), SIGTERM);
  const vptest::RunResult run = engine.Wait(60s);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "Initialize\n"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "DEBUG: done initializing game"), 1) << run.output;
  EXPECT_TRUE(Contains(run.output, "RELOAD: ./Scripts/Area_Sample.lua changed") ||
              Contains(run.output, "RELOAD: Scripts/Area_Sample.lua changed"))
      << run.output;
}

TEST_F(ReloadOnSaveTest, WithoutTheKeyNothingIsWatched) {
  Configure("");
  EngineProcessC engine;
  ASSERT_TRUE(engine.Start({}));
  ASSERT_TRUE(engine.WaitForOutput("first script loaded", 60s)) << engine.Output();
  Save(Script(), AreaScript("second script loaded"));
  std::this_thread::sleep_for(1500ms);
  kill(engine.Pid(), SIGTERM);
  const vptest::RunResult run = engine.Wait(60s);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(Contains(run.output, "second script loaded")) << run.output;
  EXPECT_FALSE(Contains(run.output, "RELOAD:")) << run.output;
}

}  // namespace
