// Remapping the demo level's ground while the wanderer walks: one crate moved a second, 60 frames
// a second in real time for six seconds. A frame's main-thread share is what the engine does
// there for navigation (putting a finished map in place, moving the crate and asking for the
// remap); the request pass runs where the navigation worker would run it, outside that share.
//
//   frame_ms_max_quiet    longest main-thread share of a frame without a remap
//   frame_ms_max_remap    longest main-thread share of a frame that asked for or put in place one
//   in_use_ms_max         longest time from a crate's move to its map being in use
//   remaps                remaps made
//   sync_remap_ms         one remap made the old way, on the main thread, for comparison
//
// BM_MapGoesMidRebuild: a level whose map process takes about 25 s (long planks at many slants
// across the whole grid) goes 100 ms into a rebuild.
//   end_ms                how long the space took to go, its rebuild's thread included

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "foundation/streams.h"
#include "navigation/ground_nav.h"
#include "navigation/nav_space.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The demo level's solids {left, right, bottom, top}: ground, stone block, ledge, crate.
constexpr float kSolids[4][4] = {
    {-16, 16, -10, 0}, {-1, 1, 0, 2}, {7, 13, 4.5f, 5.5f}, {4, 5.5f, 0, 1.5f}};

struct DemoLevelC {
  NavSpaceC space{0};
  GroundNavC* ground = nullptr;
  HandleC<NavOccC> crate;
  Vector2 wanderer{-9.0f, 0.0f};

  DemoLevelC() {
    AttachStdoutToConsole();
    space.Initialize();
    space.debugDraw = false;
    ground = static_cast<GroundNavC*>(space.CreateBuffer<GroundNavC>("ground").Get());
    ground->SetupSpace();
    space.SetHostPositionSource([this](const HostIdC&, Vector2& at) {
      at = wanderer;
      return true;
    });
    for (const auto& s : kSolids) {
      HandleC<NavOccC> box = space.CreateOccluder({1, 0});
      box->AddBox(s[1] - s[0], s[3] - s[2]);
      box->SetPosition({(s[0] + s[1]) / 2, (s[2] + s[3]) / 2});
      box->Enable();
      crate = box;
    }
    space.RemapSpace("ground");
  }
};

void BM_RemapWhileWalking(benchmark::State& state) {
  for (auto _ : state) {
    DemoLevelC level;
    RefC<GroundAgentC> agent = level.space.CreateAgent("ground", {7, 3}).Cast<GroundAgentC>();
    double quiet = 0.0, busy = 0.0, inUse = 0.0;
    int remaps = 0;
    Clock::time_point changed{};
    bool pending = false;
    GroundPathRefC path;
    double t = 0.0;
    const Clock::time_point start = Clock::now();
    for (int frame = 0; frame < 360; ++frame) {
      const Clock::time_point frameStart = start + std::chrono::microseconds(16667LL * frame);
      std::this_thread::sleep_until(frameStart);
      const Clock::time_point a = Clock::now();
      const bool swapped = level.space.FinishRemaps(false) > 0;
      bool asked = false;
      if (frame % 60 == 30) {
        // The crate comes to rest a little farther along.
        const float x = 4.75f + static_cast<float>((frame / 60) % 3);
        level.crate->SetPosition({x, 0.75f});
        level.space.RemapSpace("ground");
        asked = true;
        pending = true;
        changed = Clock::now();
        ++remaps;
      }
      const Clock::time_point b = Clock::now();
      if (swapped && pending) {
        inUse = std::max(inUse, Ms(changed, b));
        pending = false;
      }
      (swapped || asked ? busy : quiet) = std::max(swapped || asked ? busy : quiet, Ms(a, b));
      // The wanderer walks back and forth across the level on the worker's paths.
      if (path == nullptr || (path->GetIsProcessed() && t >= path->GetMaxTime())) {
        const Vector2 goal{level.wanderer.x < 0.0f ? 12.0f : -12.0f, 0.0f};
        path = agent->CreatePathRequest(level.wanderer, goal, nullptr);
        t = 0.0;
      }
      level.space.UpdateBuffers();
      if (path->GetFound()) {
        t += 4.5 / 60.0;
        level.wanderer = path->GetPosAtTime(static_cast<float>(t));
      }
    }
    level.space.FinishRemaps(true);
    const Clock::time_point s0 = Clock::now();
    level.ground->Build();
    state.counters["sync_remap_ms"] = Ms(s0, Clock::now());
    state.counters["frame_ms_max_quiet"] = quiet;
    state.counters["frame_ms_max_remap"] = busy;
    state.counters["in_use_ms_max"] = inUse;
    state.counters["remaps"] = remaps;
  }
}
BENCHMARK(BM_RemapWhileWalking)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MapGoesMidRebuild(benchmark::State& state) {
  for (auto _ : state) {
    auto space = std::make_unique<NavSpaceC>(0);
    AttachStdoutToConsole();
    space->Initialize();
    space->debugDraw = false;
    space->CreateBuffer<GroundNavC>("ground")->SetupSpace();
    space->RemapSpace("ground");
    constexpr int kPlanks = 100;
    for (int i = 0; i < kPlanks; ++i) {
      const float f = static_cast<float>(i) / kPlanks;
      HandleC<NavOccC> plank = space->CreateOccluder({3, static_cast<uint32_t>(i)});
      plank->AddBox(3000.0f, 0.3f);
      plank->SetPosition({-1200.0f + 2400.0f * f, 0.0f});
      plank->SetRotation(0.2f + 2.7f * f);
      plank->Enable();
    }
    space->RemapSpace("ground");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Clock::time_point t0 = Clock::now();
    space.reset();
    state.counters["end_ms"] = Ms(t0, Clock::now());
  }
}
BENCHMARK(BM_MapGoesMidRebuild)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
