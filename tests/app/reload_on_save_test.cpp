// Saving a script the running game loaded reloads its area in place: the new script's value
// appears without a second start-up (no second "Initialize", the same process and window), a
// save that breaks the script leaves the run going and the next good save brings the area back.
// Without the key nothing is watched.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/engine_process.h"

namespace {

namespace fs = std::filesystem;
using vptest::Contains;
using vptest::CountOf;
using vptest::EngineProcessC;
using vptest::EngineRunTest;

// Says when it was loaded and when it has run 2 and 20 frames: files are watched from the frame
// after they were loaded, so a save before the second frame could go unseen.
std::string AreaScript(const std::string& loadedLine) {
  return "local frames = 0\n"
         "function OnLoad() PrintLn('" +
         loadedLine +
         "') end\n"
         "function UpdateCamera(dt) end\n"
         "function UpdateArea(dt)\n"
         "  frames = frames + 1\n"
         "  if frames == 2 or frames == 20 then PrintLn('" +
         loadedLine +
         " ran ' .. frames .. ' frames') end\n"
         "end\n";
}

// As an editor that writes in place does it.
void Save(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::trunc) << text;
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
  ASSERT_TRUE(engine.WaitForOutput("first script loaded ran 2 frames")) << engine.Output();
  Save(Script(), AreaScript("second script loaded"));
  ASSERT_TRUE(engine.WaitForOutput("second script loaded")) << engine.Output();

  // A broken save: the area is gone and its error reported, the run goes on.
  Save(Script(), "function OnLoad( PrintLn('never') end\n");
  ASSERT_TRUE(engine.WaitForOutput("Area_Sample.lua:1:")) << engine.Output();
  Save(Script(), AreaScript("third script loaded"));
  ASSERT_TRUE(engine.WaitForOutput("third script loaded")) << engine.Output();

  const vptest::RunResult run = engine.End();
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
  ASSERT_TRUE(engine.WaitForOutput("first script loaded ran 2 frames")) << engine.Output();
  Save(Script(), AreaScript("second script loaded"));
  // A watched save would have been taken within a frame or two.
  ASSERT_TRUE(engine.WaitForOutput("first script loaded ran 20 frames")) << engine.Output();
  const vptest::RunResult run = engine.End();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(Contains(run.output, "second script loaded")) << run.output;
  EXPECT_FALSE(Contains(run.output, "RELOAD:")) << run.output;
}

}  // namespace
