// The bunny benchmark through the whole engine: the project in bench/bunny/ started as the
// executable starts it (Config.lua, window, device, effects, world, default area), its area
// script moving N sprites with the sprite library every frame, each frame the main loop's pass
// (screen pass, frame render, script phase, worker phase around the present) and a glFinish.
// Real time per iteration is the frame time. Counters, per frame: CPU of the script phase,
// the sprite space's update and the draw-list build (on the sprite worker), the render
// submission (passes and screen pass), the present's wall time with its wait, the main thread's
// and the process's CPU; and
// the process's peak memory so far (runs go from few sprites to many). The engine counts a frame
// longer than 0.9 s as no time passing, so such frames skip the script phase (script_ms drops).
//
// The lit variant adds 8 shadow-casting lights with an occluder each and turns bloom, eye
// adaptation and god rays on. llvmpipe's thread count is the environment's: run once more with
// LP_NUM_THREADS=2 (tools/bunny.sh runs both).

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "app/engine_state.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "foundation/frame_phases.h"
#include "graphics/texture_database.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

double CpuMs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The started engine in a scratch copy of the project, kept for the whole process: an engine
// starts once per process.
class BunnyEngineC {
 public:
  bool Start() {
    dir_ = fs::temp_directory_path() / ("vorpane_bunny_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    // The engine lives until the process ends, and its scratch copy with it.
    static fs::path scratch;
    scratch = dir_;
    std::atexit([] {
      std::error_code error;
      fs::remove_all(scratch, error);
    });
    fs::create_directories(dir_ / "Scripts");
    fs::copy(VORPANE_BUNNY_DIR, dir_, fs::copy_options::recursive);
    const fs::path content = VORPANE_CONTENT_DIR;
    fs::copy(content / "Gpu Programs", dir_ / "Gpu Programs", fs::copy_options::recursive);
    fs::copy(content / "Scripts" / "Temp_Resources", dir_ / "Scripts" / "Temp_Resources",
             fs::copy_options::recursive);
    fs::current_path(dir_);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("VORPANE_BUNNIES", "0", 1);
    // The engine's start-up and per-area lines would drown the benchmark's table.
    saved_ = std::cout.rdbuf(quiet_.rdbuf());
    started_ = engine_.Start(ModuleInstance(), os::ShowCommand::kShowNormal);
    std::cout.rdbuf(saved_);
    return started_ && engine_.GetDevice() != nullptr;
  }

  // Replaces the area with one of `bunnies` sprites and `lights` lights, post effects as asked.
  void Load(long bunnies, long lights, bool post) {
    setenv("VORPANE_BUNNIES", std::to_string(bunnies).c_str(), 1);
    setenv("VORPANE_BUNNY_LIGHTS", std::to_string(lights).c_str(), 1);
    WorldC* world = WorldC::Instance();
    saved_ = std::cout.rdbuf(quiet_.rdbuf());
    world->RemoveAllAreas();
    EnsureTextureDatabase();
    world->LoadArea(gTextureDatabase, "Areas\\Bunny.lua");
    std::cout.rdbuf(saved_);
    world->SetBloomEnabled(post);
    world->SetEyeAdjustEnabled(post);
    SetGodRaysEnabled(post);
  }

  void Frame() {
    RunFrame(engine_.GetDevice());
    glFinish();
  }

 private:
  EngineSessionC engine_;
  bool started_ = false;
  fs::path dir_;
  std::ofstream quiet_{"/dev/null"};
  std::streambuf* saved_ = nullptr;
};

BunnyEngineC* Engine(benchmark::State& state) {
  static BunnyEngineC* engine = [] {
    auto* e = new BunnyEngineC;
    return e->Start() ? e : nullptr;
  }();
  if (engine == nullptr) state.SkipWithError("the engine did not start");
  return engine;
}

void RunBunnies(benchmark::State& state, long lights, bool post) {
  BunnyEngineC* engine = Engine(state);
  if (engine == nullptr) return;
  engine->Load(state.range(0), lights, post);
  // The first frames make the pools, batch buffers and the sheet's textures.
  for (int i = 0; i < 3; ++i) engine->Frame();
  ResetFramePhases();
  const double thread0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
  const double process0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
  for (auto _ : state) engine->Frame();
  const double frames = static_cast<double>(state.iterations());
  const auto perFrame = [&](FramePhaseE phase) {
    return static_cast<double>(GetFramePhaseNanoseconds(phase)) / 1e6 / frames;
  };
  state.counters["script_ms"] = perFrame(FramePhaseE::kScript);
  state.counters["sprite_update_ms"] = perFrame(FramePhaseE::kSpriteUpdate);
  state.counters["draw_list_ms"] = perFrame(FramePhaseE::kDrawList);
  state.counters["render_ms"] = perFrame(FramePhaseE::kRender);
  state.counters["present_wall_ms"] = perFrame(FramePhaseE::kPresent);
  state.counters["main_cpu_ms"] = (CpuMs(CLOCK_THREAD_CPUTIME_ID) - thread0) / frames;
  state.counters["process_cpu_ms"] = (CpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0) / frames;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Bunnies(benchmark::State& state) { RunBunnies(state, 0, false); }
void BM_BunniesLit(benchmark::State& state) { RunBunnies(state, 8, true); }

BENCHMARK(BM_Bunnies)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BunniesLit)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
