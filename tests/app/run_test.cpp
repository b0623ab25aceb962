// The built executable, run in a temporary copy of the sample project with SDL's offscreen
// driver: what it prints and how it ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"

namespace {

namespace fs = std::filesystem;
using vptest::Contains;
using vptest::EngineRunTest;
using vptest::RunEngine;
using vptest::RunResult;

TEST_F(EngineRunTest, MissingConfigEndsWithExitCodeOne) {
  fs::remove(dir_.Path() / "Config.lua");
  const RunResult run = RunEngine({});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Contains(run.output,
                       "ERROR: cannot load file: Config.lua, make sure this file is in the same "
                       "directory as the engine executable\nExiting...\n"))
      << run.output;
}

TEST_F(EngineRunTest, SampleRunsItsFramesAndEndsCleanly) {
  const RunResult run = RunEngine({"VORPANE_SAMPLE_FRAMES=20"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Contains(run.output, "sample area loaded")) << run.output;
  EXPECT_TRUE(Contains(run.output, "DEBUG: done initializing game")) << run.output;
  EXPECT_TRUE(Contains(run.output, "sample area ran 20 frames")) << run.output;
  EXPECT_FALSE(Contains(run.output, "LUA RUNTIME ERROR")) << run.output;
  EXPECT_TRUE(fs::is_directory(dir_.Path() / "Recycle"));
  // Said once, in the first frame the world advances: the start-up benchmark times this line.
  const size_t first = run.output.find("sample area first frame\n");
  ASSERT_NE(first, std::string::npos) << run.output;
  EXPECT_LT(run.output.find("DEBUG: done initializing game"), first) << run.output;
  EXPECT_EQ(run.output.find("sample area first frame", first + 1), std::string::npos) << run.output;
}

TEST_F(EngineRunTest, ScriptErrorIsReportedAndTheRunGoesOn) {
  // Every frame's UpdateArea fails before its frame count is updated; UpdateActors ends the run.
  dir_.WriteFile("Scripts/Area_Sample.lua", R"(
local frames = 0
function OnLoad() end
function UpdateCamera(dt) end
function UpdateArea(dt) error("broken area script") end
function UpdateActors()
  frames = frames + 1
  if frames >= 5 then PrintLn("still running after errors"); CppGlobalShutdownHACK() end
end
)");
  const RunResult run = RunEngine({});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Contains(run.output, "broken area script")) << run.output;
  EXPECT_TRUE(Contains(run.output, "still running after errors")) << run.output;
}

TEST_F(EngineRunTest, KilledAreaIsReplacedByTheDefaultArea) {
  // Each load of the default area runs this script in a fresh state; the marker file, written
  // just before the kill, is what tells the area loaded in its place that it is the replacement.
  dir_.WriteFile("Scripts/Area_Sample.lua", R"(
local marker = io.open("replaced.txt", "r")
local replacement = marker ~= nil
if marker then marker:close() end
local frames = 0
function OnLoad()
  PrintLn(replacement and "replacement area loaded" or "first area loaded")
end
function UpdateCamera(dt) end
function UpdateArea(dt)
  frames = frames + 1
  if replacement and frames == 3 then
    PrintLn("replacement area ran 3 frames")
    CppGlobalShutdownHACK()
  elseif not replacement and frames == 3 then
    io.open("replaced.txt", "w"):close()
    PrintLn("killing the first area")
    CppEnvironmentKill(0)
  elseif not replacement and frames > 3 then
    PrintLn("the killed area ran on")
  end
end
)");
  const RunResult run = RunEngine({});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> inOrder = {"first area loaded\n", "killing the first area\n",
                                            "replacement area loaded\n",
                                            "replacement area ran 3 frames\n"};
  size_t at = 0;
  for (const std::string& line : inOrder) {
    at = run.output.find(line, at);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << run.output;
  }
  EXPECT_FALSE(Contains(run.output, "the killed area ran on")) << run.output;
  EXPECT_FALSE(Contains(run.output, "LUA")) << run.output;
  // Tearing the killed area down releases spaces it never initialised: nothing to report.
  EXPECT_FALSE(Contains(run.output, "NULL pointer")) << run.output;
}

TEST_F(EngineRunTest, ConfigWithoutStartupKeysWarnsAndRuns) {
  dir_.WriteFile("Config.lua", R"(
workspace = "."
defaultProj = "Sample"
guiStartupFile = ""
areaBuildFile = "Scripts\\src\\Domain\\Area_Build.lua"
recycleDirectory = "Recycle"
defaultArea = "Areas\\Sample.lua"
)");
  const RunResult run = RunEngine({"VORPANE_SAMPLE_FRAMES=3"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Contains(run.output,
                       "WARNING: could not load necessary parameters from Config file, defauling "
                       "to edit mode\nfullscreen = false\neditorMode = true\n"))
      << run.output;
  EXPECT_TRUE(Contains(run.output,
                       "WARNING: no caption name detected, defaulting to \"zorvelic "
                       "engine\""))
      << run.output;
}

}  // namespace
