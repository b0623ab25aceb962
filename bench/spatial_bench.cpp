// Spatial hash costs per frame: Update over a populated hash with a share of its entities moving
// (the owner's writes through the handles included), and circle queries against it. The layout
// is a light or sprite space's: 40 x 40 cells over 4000 x 4000 units, radii 10 to 60. Figures are
// meaningful from an optimised build (-DCMAKE_BUILD_TYPE=Release -DVORPANE_CHECKED=OFF).

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "foundation/spatial_hash.h"

namespace {

constexpr float kWorld = 4000.0f;

struct MoverC {
  SpatialHashC::HandleT handle;
  float x, y, vx, vy;
};

struct PopulationC {
  SpatialHashC hash{1, "spriteHash"};
  std::vector<MoverC> movers;

  explicit PopulationC(int count) {
    hash.Create(0.0f, 0.0f, kWorld, kWorld, 40, 40);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> position(0.0f, kWorld);
    std::uniform_real_distribution<float> radius(10.0f, 60.0f);
    std::uniform_real_distribution<float> speed(-8.0f, 8.0f);  // units per frame
    movers.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
      MoverC m{{}, position(rng), position(rng), speed(rng), speed(rng)};
      m.handle = hash.CreateEntity(radius(rng), m.x, m.y, i, 0);
      movers.push_back(std::move(m));
    }
    hash.Update();
  }

  void Move(std::size_t moving) {
    for (std::size_t i = 0; i < moving; ++i) {
      MoverC& m = movers[i];
      m.x += m.vx;
      m.y += m.vy;
      if (m.x < 0.0f || m.x > kWorld) m.vx = -m.vx;
      if (m.y < 0.0f || m.y > kWorld) m.vy = -m.vy;
      SpatialEntityC* entity = m.handle.operator->();
      entity->x = m.x;
      entity->y = m.y;
    }
  }
};

// Args: entity count, percentage moving each frame.
void BM_SpatialHashUpdate(benchmark::State& state) {
  PopulationC population(static_cast<int>(state.range(0)));
  const auto moving = std::size_t(state.range(0) * state.range(1) / 100);
  for (auto _ : state) {
    population.Move(moving);
    population.hash.Update();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SpatialHashUpdate)
    ->ArgsProduct({{1000, 10000}, {0, 10, 100}})
    ->Unit(benchmark::kMicrosecond);

// Args: entity count, query radius. One query per iteration at a random centre.
void BM_SpatialHashQueryCircle(benchmark::State& state) {
  PopulationC population(static_cast<int>(state.range(0)));
  const auto radius = static_cast<float>(state.range(1));
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> position(0.0f, kWorld);
  std::vector<Vector2> centres(1024);
  for (Vector2& c : centres) c = {position(rng), position(rng)};
  std::vector<SpatialHashC::HostPairC> result;
  std::size_t next = 0, found = 0;
  for (auto _ : state) {
    population.hash.QueryCircle(centres[next], radius, result);
    found += result.size();
    next = (next + 1) % centres.size();
  }
  state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SpatialHashQueryCircle)
    ->ArgsProduct({{1000, 10000}, {100, 400}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
