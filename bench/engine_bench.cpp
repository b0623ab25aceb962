// The running engine: a whole run of the sample project (start-up to exit, with its peak
// memory), and one empty frame step of the world with one and with four areas.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "world/model/world.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A scratch folder that is the working directory while alive.
class ScratchDir {
 public:
  ScratchDir() {
    saved_ = fs::current_path();
    path_ = fs::temp_directory_path() / ("vorpane_engine_bench_" + std::to_string(getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
    fs::current_path(path_);
  }
  ~ScratchDir() {
    fs::current_path(saved_);
    fs::remove_all(path_);
  }
  void Write(const std::string& relative, const std::string& text) const {
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative) << text;
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_, saved_;
};

// The sample, headless, ending itself after its third frame step (the first that advances the
// world): start-up, three frames, shut-down. Reports the child's peak resident memory.
void BM_SampleRunToExit(benchmark::State& state) {
  ScratchDir dir;
  fs::copy(VORPANE_CONTENT_DIR, dir.Path(), fs::copy_options::recursive);
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "VORPANE_SAMPLE_FRAMES=1"};
  for (char** e = environ; *e; ++e) env.push_back(*e);
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string program = VORPANE_EXECUTABLE;
  char* argv[] = {program.data(), nullptr};
  long peakKb = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
      state.SkipWithError("cannot start the engine");
      break;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_SampleRunToExit)->Unit(benchmark::kMillisecond)->Iterations(5);

// One frame step of a world whose areas' scripts do nothing: the script phase of every area,
// the release of its workers and the wait for them.
void BM_EmptyFrameStep(benchmark::State& state) {
  ScratchDir dir;
  dir.Write("Config.lua", "workspace = '.'\ndefaultProj = 'p'\nguiStartupFile = ''\n"
                          "areaBuildFile = 'Build.lua'\nrecycleDirectory = 'R'\n");
  dir.Write("Build.lua", "");
  dir.Write("Area.lua", "extType = ''\nfile = 'Script.lua'\ntempFolder = 't'\n"
                        "homeFolder = 'h'\nchunksFolder = 'c'\n");
  dir.Write("Scripts/src/Domain/Domain_Startup.lua",
            "function SwapBroadcastAndReceivedBuffers() end function ClearReceivedBuffer() end "
            "function UpdateCamera(dt) end function UpdateArea(dt) end function UpdateActors() end "
            "function UpdateDeletion() end function OnLoad() end");
  dir.Write("Script.lua", "");
  std::ofstream quiet("/dev/null");
  auto* saved = std::cout.rdbuf(quiet.rdbuf());
  {
    WorldC world;
    DateTimeC start;
    GetLocalDateTime(start);
    world.Initialize(-1000.0f, -1000.0f, 10, 10, start);
    for (int i = 0; i < state.range(0); ++i) world.LoadArea(nullptr, "Area.lua");
    for (auto _ : state) {
      world.Update(1.0 / 60.0);
      world.StartAreaWorkerPhase();
      world.EndAreaWorkerPhase();
    }
  }
  std::cout.rdbuf(saved);
}
BENCHMARK(BM_EmptyFrameStep)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
