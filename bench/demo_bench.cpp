// The demo level run in this process for 600 frames, headless: the main thread's CPU time per
// frame in each phase (render submission, script phase, worker phase), the present's wall time
// with its wait, and the process's peak resident memory. The engine runs once per process, so this
// is one iteration. Render submission includes the GL driver's work on the main thread;
// tools/driver_share.py splits a perf recording of this benchmark into the driver's share and the
// engine's own.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <vector>

#include "app/main_loop.h"
#include "bench/demo_run.h"

namespace {

constexpr int kFrames = 600;
// Frames at the start left out of the figures: the first ones load every texture.
constexpr std::size_t kWarmUp = 10;

std::vector<FramePhaseCpuC> gFrames;

void RecordFrame(const FramePhaseCpuC& phases) { gFrames.push_back(phases); }

double Mean(const std::vector<double>& values) {
  double sum = 0.0;
  for (double v : values) sum += v;
  return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void BM_DemoLevelFrames(benchmark::State& state) {
  gFrames.reserve(kFrames + 16);
  int result = -1;
  for (auto _ : state)
    result = vpbench::RunDemoQuietly("vorpane_demo_bench", kFrames, &RecordFrame);
  if (result != 0 || gFrames.size() <= kWarmUp) {
    state.SkipWithError("the demo did not run to its end");
    return;
  }

  std::vector<double> render, script, workers, present, total;
  for (std::size_t i = kWarmUp; i < gFrames.size(); ++i) {
    const FramePhaseCpuC& f = gFrames[i];
    render.push_back(f.render * 1e3);
    script.push_back(f.script * 1e3);
    workers.push_back(f.workers * 1e3);
    present.push_back(f.present * 1e3);
    total.push_back((f.render + f.script + f.workers) * 1e3);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["frames"] = static_cast<double>(gFrames.size());
  state.counters["render_ms"] = Mean(render);
  state.counters["script_ms"] = Mean(script);
  state.counters["workers_ms"] = Mean(workers);
  state.counters["present_wall_ms"] = Mean(present);
  state.counters["cpu_ms"] = Mean(total);
  state.counters["cpu_p95_ms"] = Percentile(total, 0.95);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_DemoLevelFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
