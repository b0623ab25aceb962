// Standard output redirected to a file is still the console: every line is in the file as soon
// as it ends, so a run that crashes or is killed keeps its last lines.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/engine_process.h"

namespace {

namespace fs = std::filesystem;
using vptest::Contains;
using vptest::EngineProcessC;
using vptest::EngineRunTest;
using vptest::RunResult;
using namespace std::chrono_literals;

bool WaitForFile(const fs::path& path, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The area script writes a line through Lua's own io.write (the C library's stream, which no
// one flushes), then keeps loading until the process is killed.
TEST_F(EngineRunTest, AKillDuringLoadingKeepsTheLinesWrittenSoFar) {
  dir_.WriteFile("Scripts/Area_Sample.lua", R"(
function OnLoad()
  io.write("the last line before the kill\n")
  io.open("written", "w"):close()
  local start = os.time()
  while os.time() - start < 60 do end
end
function UpdateCamera(dt) end
function UpdateArea(dt) end
)");
  EngineProcessC engine;
  ASSERT_TRUE(engine.Start({}));
  ASSERT_TRUE(WaitForFile(dir_.Path() / "written", vptest::kEngineLimit)) << engine.Output();
  kill(engine.Pid(), SIGKILL);
  const RunResult run = engine.Wait();
  EXPECT_TRUE(Contains(run.output, "Initialize\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "the last line before the kill\n")) << run.output;
}

}  // namespace
