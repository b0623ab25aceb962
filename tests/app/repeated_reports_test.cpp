// A report made in every frame buries the console; "collapseRepeatedReports" writes it once with
// its count, whichever way the engine wrote it. Without the key every copy stays on the console,
// as every game written before the key expects, and the error log keeps every copy either way.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "foundation/config.h"
#include "tests/support/engine_process.h"

namespace {

namespace fs = std::filesystem;
using vptest::CountOf;
using vptest::EngineRunTest;
using vptest::RunResult;
using namespace std::chrono_literals;

const std::string kReport = "actor creation failed because type: NoSuchType was not found";

// The same failing call in each of the first five frames, then the run ends.
const char* const kAreaScript = R"(
local frames = 0
function OnLoad() end
function UpdateCamera(dt) end
function UpdateArea(dt)
  frames = frames + 1
  if frames <= 5 then CppCreateActor(0, "NoSuchType") end
  if frames == 10 then CppGlobalShutdownHACK() end
end
)";

std::string ReadTheOnlyLog(const fs::path& folder) {
  std::string text;
  for (const auto& entry : fs::directory_iterator(folder)) text += vptest::ReadFile(entry.path());
  return text;
}

TEST_F(EngineRunTest, RepeatedReportsCollapseOnlyWhenTheGameAsks) {
  struct CaseC {
    const char* name;
    const char* configLine;
    int copiesOnConsole;
    bool counted;
  };
  const CaseC cases[] = {
      {"key missing", "", 5, false},
      {"key off", "collapseRepeatedReports = false\n", 5, false},
      {"key on", "collapseRepeatedReports = true\n", 1, true},
  };
  const std::string config = vptest::ReadFile(dir_.Path() / "Config.lua");
  dir_.WriteFile("Scripts/Area_Sample.lua", kAreaScript);
  for (const CaseC& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.Path() / "Engine Error Logs");
    fs::create_directory(dir_.Path() / "Engine Error Logs");
    dir_.WriteFile("Config.lua", config + c.configLine);
    const RunResult run = vptest::RunEngine({});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, kReport), c.copiesOnConsole) << run.output;
    EXPECT_EQ(vptest::Contains(run.output, kReport + "\n(repeated 4 times)\n"), c.counted)
        << run.output;
    EXPECT_EQ(CountOf(ReadTheOnlyLog(dir_.Path() / "Engine Error Logs"), kReport), 5);
  }
}

// Every report a script's call makes collapses alike, however the engine writes it: with its
// method, as a line of its own (a path's failure line, a sprite's), item by item under the
// writer's lock. A Lua error and a line the script prints are the game's own and stay, each copy.
TEST_F(EngineRunTest, EveryKindOfRepeatedReportCollapses) {
  struct CaseC {
    const char* name;
    const char* call;  // made in each of the first five frames
    const char* report;
    bool collapses;
  };
  const CaseC cases[] = {
      {"a report with its method", "CppCreateActor(0, 'NoSuchType')", kReport.c_str(), true},
      {"a path's failure line", "CppGetNavPathIsProcessed(0)",
       "ERROR: failed to get navigation path in: LuaGetNavPathIsProcessed", true},
      {"a sprite's own line", "CppSetSpriteOpacity(0, act, ob, 2)",
       "ERROR: cannot set sprite opacity below 0 or above 1", true},
      {"a line written under the writer's lock",
       "VpCreateGroundNavMap(0, 'once', 1, 0, 0, 4, 4, 7.5)",
       "ERROR: NavSpace already had buffer named: once", true},
      {"a Lua error", "error('raised each frame')", "raised each frame", false},
      {"a line the script prints", "CppPrintAndLogError('printed each frame')",
       "printed each frame", false},
  };
  const std::string config = vptest::ReadFile(dir_.Path() / "Config.lua");
  dir_.WriteFile("Config.lua", config + "collapseRepeatedReports = true\n");
  for (const CaseC& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.WriteFile("Scripts/Area_Sample.lua", std::string(R"(
local frames = 0
local act = CppCreateActor(0, "")
local ob = CppCreateObject(0, act)
CppCreateSpriteZorvel(0, act, ob)
VpCreateGroundNavMap(0, "once", 1, 0, 0, 4, 4, 7.5)
function OnLoad() end
function UpdateCamera(dt) end
function UpdateArea(dt)
  frames = frames + 1
  if frames == 10 then CppGlobalShutdownHACK() end
  if frames <= 5 then )") + c.call + R"( end
end
)");
    const RunResult run = vptest::RunEngine({});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Collapsed: the first frame's copy, and the report again with its count when other lines
    // came between.
    if (c.collapses) {
      EXPECT_LE(CountOf(run.output, c.report), 2) << run.output;
    } else {
      EXPECT_EQ(CountOf(run.output, c.report), 5) << run.output;
    }
    EXPECT_EQ(vptest::Contains(run.output, std::string(c.report) + "\n(repeated 4 times)\n"),
              c.collapses)
        << run.output;
  }
}

// A value of the wrong kind is named and the default kept. The release reader takes any value
// Lua counts as true for a boolean, as it does for every key of "Config.lua", so there the
// string turns collapsing on.
TEST_F(EngineRunTest, ACollapseKeyOfTheWrongKindIsNamed) {
  const std::string config = vptest::ReadFile(dir_.Path() / "Config.lua");
  dir_.WriteFile("Scripts/Area_Sample.lua", kAreaScript);
  dir_.WriteFile("Config.lua", config + "collapseRepeatedReports = \"yes\"\n");
  const RunResult run = vptest::RunEngine({});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(vptest::Contains(run.output,
                             "WARNING: collapseRepeatedReports in Config.lua is not "
                             "true or false, defaulting to false\n"),
            kChecked)
      << run.output;
  EXPECT_EQ(CountOf(run.output, kReport), kChecked ? 5 : 1) << run.output;
}

}  // namespace
