// Tool windows that a game's scripts build, asked for through the executable, so the registry is
// the one start-up made ready: no report of a registry that was never given its instance, and
// what scripts pass as positions and sizes never reaches the toolkit out of range.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_process.h"

namespace {

using vptest::Contains;
using vptest::EngineRunTest;
using vptest::RunEngine;
using vptest::RunResult;

TEST_F(EngineRunTest, ScriptWindowsWorkFromTheFirstScriptWithoutReports) {
  dir_.WriteFile("Scripts/Area_Sample.lua", R"(
function OnLoad()
  PrintLn("missing window: " .. tostring(CppGetComponentExists("NeverMade", "x")))
  CppCreateWindow("W", "W", 10, 10, 200, 100)
  CreateButton("W", "Go", "Go", 10, 10, 80, 24, "OnGo")
  CppCreateLabelTextBoxPair("W", "speed", "Speed", 10, 40, 50, 100, 20, "OnSpeed")
  SetComponentText("W", "speed", "12.5")
  PrintLn("text: " .. GetComponentText("W", "speed"))
  PrintLn("made: " .. tostring(GetComponentExists("W", "Go")) .. " " ..
          tostring(GetComponentExists("W", "speedLabel")))
  -- Out-of-range places and sizes (2147483520 is the largest whole float below 2^31), and a
  -- window of negative size.
  CppCreateLabelTextBoxPair("W", "-1", "3", -2147483648, 2147483520, -1, -2147483648, -7, "")
  CppCreateLabel("W", "far", "far", 2147483520, -2147483648, 2147483520, 2147483520)
  CppCreateWindow("Small", "Small", -2147483648, 2147483520, -5, -2147483648)
  PrintLn("gui done")
end
function UpdateCamera(dt) end
function UpdateArea(dt) CppGlobalShutdownHACK() end
)");
  const RunResult run = RunEngine({});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Nothing is printed between the start of the line and the answer.
  EXPECT_TRUE(Contains(run.output, "\nmissing window: false\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "text: 12.5\nmade: true true\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "gui done\n")) << run.output;
  EXPECT_FALSE(Contains(run.output, "EditorManagerC was")) << run.output;
  EXPECT_FALSE(Contains(run.output, "cannot find")) << run.output;
  EXPECT_FALSE(Contains(run.output, "PopInteger")) << run.output;
  EXPECT_FALSE(Contains(run.output, "CRITICAL")) << run.output;
  // A control placed far out does not grow its window to the toolkit's largest (which took the X
  // server tens of seconds and gigabytes).
  EXPECT_FALSE(Contains(run.output, "Native Windows wider or taller")) << run.output;
  EXPECT_FALSE(Contains(run.output, "runtime error")) << run.output;
}

}  // namespace
