// A report made in every frame buries the console; "collapseRepeatedReports" writes it once with
// its count. Without the key every copy stays on the console, as every game written before the
// key expects, and the error log keeps every copy either way.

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
