// The built executable, run in a temporary copy of the sample project with SDL's offscreen
// driver: what it prints and how it ends.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

// Runs the engine in the current directory with the given extra environment; a run longer
// than the limit is killed and fails the test.
RunResult RunEngine(const std::vector<std::string>& extraEnvironment) {
  std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("SDL_VIDEODRIVER=", 0) != 0 && text.rfind("VORPANE_SAMPLE_FRAMES=", 0) != 0)
      environment.push_back(text);
  }
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> envp;
  for (std::string& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "run_output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::string program = VORPANE_EXECUTABLE;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  RunResult result;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return result;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the engine did not end";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.output = vptest::ReadFile("run_output.txt");
  return result;
}

class EngineRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(VORPANE_CONTENT_DIR, dir_.Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove_all(dir_.Path() / "Recycle");
  }
  vptest::TempWorkDir dir_;
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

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
  EXPECT_TRUE(Contains(run.output, "WARNING: no caption name detected, defaulting to \"zorvelic "
                                   "engine\""))
      << run.output;
}

}  // namespace
