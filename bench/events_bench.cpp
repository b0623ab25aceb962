// Event routing per frame: an area's event space with 1,000 event components spread over the
// event hash's 200 x 200 units (20 x 20 cells), 200 events pushed per frame from random
// components, each routed by a radius query. The timed part is one routing pass (EventSpaceC::
// Update: freeing last frame's events, emptying the received queues, gathering the broadcasts,
// the hash update and the routing); pushing belongs to the script phase and is not timed.
// "frame_share_pct" is the pass time as a share of a 16.7 ms frame. Figures are meaningful from
// an optimised build with -DVORPANE_CHECKED=OFF.

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "events/event_space.h"

namespace {

constexpr double kFrameSeconds = 0.0167;

// Args: component count, events per frame, event radius.
void BM_EventRouting(benchmark::State& state) {
  const auto components = static_cast<int>(state.range(0));
  const auto events = static_cast<int>(state.range(1));
  const auto radius = static_cast<float>(state.range(2));
  EventSpaceC space(1);
  space.Initialize(-100, -100, 100, 100, 20, 20);
  space.debugDraw = false;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> position(-100.0f, 100.0f);
  std::uniform_real_distribution<float> size(0.5f, 2.0f);
  std::uniform_int_distribution<int> pick(0, components - 1);
  std::vector<EventSpaceC::Handle> handles;
  handles.reserve(std::size_t(components));
  for (int i = 0; i < components; ++i) {
    handles.push_back(space.CreateEventObject(i, 0));
    handles.back()->SetPosition(position(rng), position(rng));
    handles.back()->SetRadius(size(rng));
  }
  space.Update();
  double seconds = 0.0;
  int64_t delivered = 0;
  for (auto _ : state) {
    for (int e = 0; e < events; ++e) handles[std::size_t(pick(rng))]->PushEvent(0, radius, e);
    const auto start = std::chrono::steady_clock::now();
    space.Update();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    seconds += elapsed.count();
    for (const auto& handle : handles) delivered += int64_t(handle->received.size());
  }
  const double perPass = seconds / double(state.iterations());
  state.counters["frame_share_pct"] = 100.0 * perPass / kFrameSeconds;
  state.counters["deliveries_per_pass"] = double(delivered) / double(state.iterations());
  for (auto& handle : handles) {
    space.DeleteEventObject(handle);
    handle.Invalidate();
  }
  space.Update();
  space.Release();
}
BENCHMARK(BM_EventRouting)
    ->Args({1000, 200, 5})
    ->Args({1000, 200, 20})
    ->Args({1000, 200, -1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
