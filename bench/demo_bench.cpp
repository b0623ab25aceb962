// The demo level run in this process for 600 frames, headless: the frame's wall time (median and
// 95th percentile, what a player sees), the main thread's CPU time per frame in each phase (render
// submission, script phase, worker phase), the present's wall time with its wait, and the
// process's peak resident memory. The engine runs once per process, so this
// is one iteration. Render submission includes the GL driver's work on the main thread;
// tools/driver_share.py splits a perf recording of this benchmark into the driver's share and the
// engine's own.
//
// With VORPANE_DEMO_FRAME_DUMP set to a folder, the frame target of every 100th frame is written
// there as it lies in GPU memory (frame_N.raw): two builds that should draw the same image can be
// compared byte for byte.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/main_loop.h"
#include "bench/demo_run.h"
#include "graphics/gpu_refs.h"
#include "scene/render_resources.h"

namespace {

constexpr int kFrames = 600;
// Frames at the start left out of the figures: the first ones load every texture.
constexpr std::size_t kWarmUp = 10;

std::vector<FramePhaseCpuC> gFrames;
// When each frame ended: a frame's wall time is the gap to the one before it.
std::vector<std::chrono::steady_clock::time_point> gFrameEnds;

void DumpFrameTarget(const char* folder, std::size_t frame) {
  gpu::Device* device = GetDx10Device();
  auto* target = GetRenderResources().frameTarget.CastPtr<DX10PixelBufferC>();
  if (device == nullptr || target == nullptr || target->GetTexture() == nullptr) return;
  gpu::TextureDesc desc = target->GetTexture()->Desc();
  desc.usage = gpu::Usage::kStaging;
  desc.bindFlags = 0;
  gpu::Texture* staging = nullptr;
  if (gpu::Failed(device->CreateTexture2D(desc, nullptr, &staging))) return;
  device->CopyResource(staging, target->GetTexture());
  gpu::MappedTexture mapped;
  if (device->Map(staging, &mapped) == gpu::Result::kOk) {
    const std::string path = std::string(folder) + "/frame_" + std::to_string(frame) + ".raw";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
      std::fwrite(mapped.data, static_cast<std::size_t>(mapped.rowPitch),
                  static_cast<std::size_t>(desc.height), file);
      std::fclose(file);
    }
    device->Unmap(staging);
  }
  staging->Release();
}

void RecordFrame(const FramePhaseCpuC& phases) {
  gFrames.push_back(phases);
  gFrameEnds.push_back(std::chrono::steady_clock::now());
  static const char* const dumpFolder = std::getenv("VORPANE_DEMO_FRAME_DUMP");
  if (dumpFolder != nullptr && gFrames.size() % 100 == 0)
    DumpFrameTarget(dumpFolder, gFrames.size());
}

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
  gFrameEnds.reserve(kFrames + 16);
  int result = -1;
  for (auto _ : state)
    result = vpbench::RunDemoQuietly("vorpane_demo_bench", kFrames, &RecordFrame);
  if (result != 0 || gFrames.size() <= kWarmUp) {
    state.SkipWithError("the demo did not run to its end");
    return;
  }

  std::vector<double> render, script, workers, present, total, wall;
  for (std::size_t i = kWarmUp; i < gFrames.size(); ++i) {
    const FramePhaseCpuC& f = gFrames[i];
    wall.push_back(
        std::chrono::duration<double, std::milli>(gFrameEnds[i] - gFrameEnds[i - 1]).count());
    render.push_back(f.render * 1e3);
    script.push_back(f.script * 1e3);
    workers.push_back(f.workers * 1e3);
    present.push_back(f.present * 1e3);
    total.push_back((f.render + f.script + f.workers) * 1e3);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["frames"] = static_cast<double>(gFrames.size());
  state.counters["frame_ms"] = Percentile(wall, 0.5);
  state.counters["frame_p95_ms"] = Percentile(wall, 0.95);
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
