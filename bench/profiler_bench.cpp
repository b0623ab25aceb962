// What the frame profiler costs a frame. Hidden, the profiler adds to every frame only its hook:
// the clock scopes of the four workers and the present, and the frame's tests of whether it is
// shown. BM_ProfilerHook times that hook alone, one frame's worth per iteration, all on one thread
// (the workers' scopes really run on four, so this is the most it can cost). BM_DemoFrames runs
// the demo level headless for 600 frames and gives the mean wall time of a frame, with the
// profiler hidden (hook_share_pct: the hook's share of that frame) or, with the argument 1, shown
// (its drawing's cost is the difference of the two frame_ms). The engine runs once per process:
// run each demo case in its own, e.g. --benchmark_filter='Hook|DemoFrames/0'.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "app/frame_profiler.h"
#include "app/main_loop.h"
#include "bench/demo_run.h"
#include "foundation/frame_phases.h"
#include "host/input_driver.h"

namespace {

constexpr int kFrames = 600;
constexpr std::size_t kWarmUp = 30;

double gHookNs = 0.0;
std::vector<std::chrono::steady_clock::time_point> gFrameEnds;
bool gShow = false;

// The hook's time per frame, over enough frames that the clock's own steps vanish.
void BM_ProfilerHook(benchmark::State& state) {
  InputDriverC& input = InputDriverC::Instance();
  SetFrameProfilerEnabled(true);
  SetFrameProfilerShown(false);
  constexpr int kRounds = 200000;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
      for (FramePhaseE phase : {FramePhaseE::kSpriteSoundWorker, FramePhaseE::kPhysicsWorker,
                                FramePhaseE::kParticleNavWorker, FramePhaseE::kLightEventWorker,
                                FramePhaseE::kPresent}) {
        FramePhaseScopeC scope(phase);
        benchmark::ClobberMemory();
      }
      benchmark::DoNotOptimize(GetFrameProfilerShown());
      EndProfiledFrame(input, nullptr);
    }
    gHookNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        kRounds;
  }
  SetFrameProfilerEnabled(false);
  state.counters["hook_ns"] = gHookNs;
}
BENCHMARK(BM_ProfilerHook)->Unit(benchmark::kMillisecond)->Iterations(1);

void RecordFrame(const FramePhaseCpuC&) {
  // The first frame after start-up shows the profiler, as its key would.
  if (gShow && gFrameEnds.empty()) SetFrameProfilerShown(true);
  gFrameEnds.push_back(std::chrono::steady_clock::now());
}

void BM_DemoFrames(benchmark::State& state) {
  gShow = state.range(0) != 0;
  gFrameEnds.reserve(kFrames + 16);
  int result = -1;
  for (auto _ : state)
    result = vpbench::RunDemoQuietly("vorpane_profiler_bench", kFrames, &RecordFrame);
  if (result != 0 || gFrameEnds.size() <= kWarmUp + 1) {
    state.SkipWithError("the demo did not run to its end");
    return;
  }
  const double frameMs =
      std::chrono::duration<double, std::milli>(gFrameEnds.back() - gFrameEnds[kWarmUp]).count() /
      static_cast<double>(gFrameEnds.size() - 1 - kWarmUp);
  state.counters["frame_ms"] = frameMs;
  if (!gShow && gHookNs > 0.0) state.counters["hook_share_pct"] = gHookNs * 1e-6 / frameMs * 100.0;
}
BENCHMARK(BM_DemoFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
