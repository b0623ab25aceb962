// The running engine: the sample project's start-up and its whole run to exit (with peak
// memory), and one empty frame step of the world with one and with four areas.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/date_time.h"
#include "world/world.h"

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

// The sample, headless, in a scratch copy of content/, ending itself after its first frame that
// advances the world (the third frame step): start-up, three frames, shut-down.
class SampleRun {
 public:
  SampleRun() {
    fs::copy(VORPANE_CONTENT_DIR, dir_.Path(), fs::copy_options::recursive);
    environment_ = {"SDL_VIDEODRIVER=offscreen", "VORPANE_SAMPLE_FRAMES=1"};
    for (char** e = environ; *e; ++e) environment_.push_back(*e);
    for (auto& s : environment_) envp_.push_back(s.data());
    envp_.push_back(nullptr);
  }

  // Starts the engine with its standard output on the given descriptor (its error output is
  // dropped); 0 when it cannot start.
  pid_t Start(int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {program_.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv, envp_.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // Waits for the engine; its resource use (peak resident memory, CPU time), or nothing when it
  // did not exit 0.
  static std::optional<rusage> Wait(pid_t pid) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return std::nullopt;
    return usage;
  }

  static double CpuMs(const rusage& usage) {
    const auto ms = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
  }

 private:
  ScratchDir dir_;
  std::string program_ = VORPANE_EXECUTABLE;
  std::vector<std::string> environment_;
  std::vector<char*> envp_;
};

void BM_SampleRunToExit(benchmark::State& state) {
  SampleRun sample;
  long peakKb = 0;
  double cpuMs = 0.0;
  for (auto _ : state) {
    const pid_t pid = sample.Start(-1);
    const std::optional<rusage> usage = pid != 0 ? SampleRun::Wait(pid) : std::nullopt;
    if (!usage) {
      state.SkipWithError("the engine did not start or did not end cleanly");
      break;
    }
    peakKb = std::max(peakKb, usage->ru_maxrss);
    cpuMs += SampleRun::CpuMs(*usage);
  }
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
  state.counters["cpu_ms"] =
      cpuMs / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_SampleRunToExit)->Unit(benchmark::kMillisecond)->Iterations(5);

// Start-up, timed by the lines the sample prints as they come through a pipe: the time of the
// iteration runs from starting the process to "sample area first frame", which the area script
// prints from its first per-frame call. Frame steps advance the world from the third one on, so
// two frames have been rendered and presented by then; init_ms is the time to "DEBUG: done
// initializing game" (start-up before the main loop), exit_ms the time to the process's end,
// cpu_ms the process's CPU time (all threads) to its end.
void BM_SampleStartUp(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  SampleRun sample;
  double initMs = 0.0, exitMs = 0.0, cpuMs = 0.0;
  long peakKb = 0;
  for (auto _ : state) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    const Clock::time_point start = Clock::now();
    const pid_t pid = sample.Start(out[1]);
    close(out[1]);
    std::optional<Clock::time_point> initialized, firstFrame;
    std::string pending;
    char chunk[4096];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      const Clock::time_point now = Clock::now();
      pending.append(chunk, static_cast<size_t>(n));
      for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        const std::string_view line(pending.data(), end);
        if (!initialized && line == "DEBUG: done initializing game") initialized = now;
        if (!firstFrame && line == "sample area first frame") firstFrame = now;
      }
    }
    close(out[0]);
    const std::optional<rusage> usage = pid != 0 ? SampleRun::Wait(pid) : std::nullopt;
    const Clock::time_point end = Clock::now();
    if (!usage || !initialized || !firstFrame) {
      state.SkipWithError("the engine did not start, print its start-up lines or end cleanly");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*firstFrame - start).count());
    initMs += ms(*initialized - start);
    exitMs += ms(end - start);
    cpuMs += SampleRun::CpuMs(*usage);
    peakKb = std::max(peakKb, usage->ru_maxrss);
  }
  const double runs =
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["init_ms"] = initMs / runs;
  state.counters["exit_ms"] = exitMs / runs;
  state.counters["cpu_ms"] = cpuMs / runs;
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_SampleStartUp)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// One frame step of a world whose areas' scripts do nothing: the script phase of every area,
// the release of its workers and the wait for them.
void BM_EmptyFrameStep(benchmark::State& state) {
  ScratchDir dir;
  dir.Write("Config.lua",
            "workspace = '.'\ndefaultProj = 'p'\nguiStartupFile = ''\n"
            "areaBuildFile = 'Build.lua'\nrecycleDirectory = 'R'\n");
  dir.Write("Build.lua", "");
  dir.Write("Area.lua",
            "extType = ''\nfile = 'Script.lua'\ntempFolder = 't'\n"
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
