// The audio step's cost: System::update with 100 playing 3D channels and 200 occlusion walls,
// on the loopback output (the mixer's own work is not part of update). "Moving" moves every
// channel and the listener before each update, as emitters and the camera do each frame;
// "Still" moves nothing, which shows what the cached OpenAL state saves. "WallsMoving" also
// moves every wall, so the walls' segments are rebuilt each time. Figures are meaningful from an
// optimised build (-DVORPANE_CHECKED=OFF).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/sound/sound.h"

namespace {

using namespace sound;

constexpr int kChannels = 100;
constexpr int kWalls = 200;
// Most channels lie within the rolloff's 100 units of the listener, so most are heard.
constexpr float kWorld = 200.0f;

struct Area {
  System* system = nullptr;
  Sound* tone = nullptr;
  std::vector<Channel> channels;
  std::vector<Vector> positions;
  std::vector<Geometry*> walls;

  Area() {
    SystemDesc desc;
    desc.backend = Backend::kLoopback;
    CreateSystem(&system, desc);
    system->init(kChannels, kInitNormal, nullptr);
    system->createSound(SOUND_FIXTURE, kModeLoopNormal | kMode3d | kMode3dCustomRolloff, &tone);
    const Vector curve[] = {{0, 1, 0}, {80, 0.7f, 0}, {100, 0, 0}};
    tone->set3DCustomRolloff(curve, 3);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> place(-kWorld / 2, kWorld / 2), angle(0, 6.283f);
    for (int i = 0; i < kChannels; ++i) {
      Channel channel;
      system->playSound(tone, false, &channel);
      positions.push_back({place(rng), place(rng), 0});
      channel.set3DAttributes(&positions.back(), nullptr);
      channels.push_back(channel);
    }
    // Walls as the engine makes them: one vertical strip each, turned about z.
    for (int i = 0; i < kWalls; ++i) {
      Geometry* wall = nullptr;
      system->createGeometry(1, 4, &wall);
      const Vector quad[] = {{0, 15, 20}, {0, 15, -20}, {0, -15, -20}, {0, -15, 20}};
      wall->addPolygon(0.6f, 0.8f, true, 4, quad, nullptr);
      float a = angle(rng);
      Vector at{place(rng), place(rng), 0}, forward{0, 0, 1}, up{-std::sin(a), std::cos(a), 0};
      wall->setPosition(&at);
      wall->setRotation(&forward, &up);
      walls.push_back(wall);
    }
    system->update();
  }
  ~Area() { system->release(); }

  void MoveChannels(float t) {
    for (int i = 0; i < kChannels; ++i) {
      Vector at{positions[i].x + std::sin(t + i), positions[i].y + std::cos(t + i), 0};
      channels[i].set3DAttributes(&at, nullptr);
    }
    Vector listener{std::sin(t) * 10, std::cos(t) * 10, 0}, zero{}, forward{0, 0, 1}, up{0, 1, 0};
    system->set3DListenerAttributes(0, &listener, &zero, &forward, &up);
  }
};

void BM_UpdateMoving(benchmark::State& state) {
  Area area;
  float t = 0;
  for (auto _ : state) {
    area.MoveChannels(t += 0.01f);
    benchmark::DoNotOptimize(area.system->update());
  }
}
BENCHMARK(BM_UpdateMoving)->Unit(benchmark::kMicrosecond);

void BM_UpdateStill(benchmark::State& state) {
  Area area;
  for (auto _ : state) benchmark::DoNotOptimize(area.system->update());
}
BENCHMARK(BM_UpdateStill)->Unit(benchmark::kMicrosecond);

void BM_UpdateWallsMoving(benchmark::State& state) {
  Area area;
  float t = 0;
  for (auto _ : state) {
    area.MoveChannels(t += 0.01f);
    for (Geometry* wall : area.walls) {
      Vector at{std::sin(t) * kWorld / 2, std::cos(t) * kWorld / 2, 0};
      wall->setPosition(&at);
    }
    benchmark::DoNotOptimize(area.system->update());
  }
}
BENCHMARK(BM_UpdateWallsMoving)->Unit(benchmark::kMicrosecond);

}  // namespace
