// The particles worker's frame for one CPU particle buffer: one Update with `particles` live
// particles (the spawn queue tops them up to that number each frame) falling under gravity 9.8
// through a field of 50 occluders: 49 boxes of 4 x 1 in a 7 x 7 grid and a floor 220 wide at
// y = -100. Particles spawn over x -100..100, y 0..100, so the mix holds fresh, falling and
// dying particles.
//
// Figures are meaningful from an optimised build (-DCMAKE_BUILD_TYPE=Release
// -DVORPANE_CHECKED=OFF). Counters: the frame time in µs and as a share of a 60 Hz frame
// (16.7 ms), and the particles live at the end.

#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <vector>

#include "scene/cpu_particle_buffer.h"
#include "scene/particle_space.h"

namespace {

struct FieldC {
  explicit FieldC(uint32_t particles) : target(particles) {
    std::ostringstream quiet;
    std::streambuf* saved = std::cout.rdbuf(quiet.rdbuf());
    space.GetCollisionSpace()->Initialize();
    space.GetCollisionSpace()->debugDraw = 0;
    space.GetOccluderSpriteSpace().Initialize({-512.0f, -512.0f}, {512.0f, 512.0f}, 16.0f);
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 7; ++column) {
        AddOccluder(-90.0f + 30.0f * column, -90.0f + 12.0f * row, 4.0f, 1.0f);
      }
    }
    AddOccluder(0.0f, -100.0f, 220.0f, 2.0f);
    buffer = space.CreateCpuBuffer("testCpu", CpuParticleBufferDescC());
    buffer->AddConstant("gravity", 9.8f);
    cpu = buffer.CastPtr<CpuParticleBufferC>();
    for (int i = 0; i < 60; ++i) Frame();  // reach a mix of ages
    std::cout.rdbuf(saved);
  }
  ~FieldC() {
    std::ostringstream quiet;
    std::streambuf* saved = std::cout.rdbuf(quiet.rdbuf());
    buffer = RefC<ParticleBufferC>();
    for (auto& occluder : occluders) space.DeleteOccluder(occluder);
    space.Release();
    std::cout.rdbuf(saved);
  }

  void AddOccluder(float x, float y, float width, float height) {
    occluders.push_back(space.CreateOccluder(1, static_cast<int32_t>(occluders.size())));
    occluders.back()->AddBox(width, height);
    occluders.back()->SetPosition(x, y);
  }
  size_t Live() const {
    return cpu->GetParticles().Pool().size() - cpu->GetParticles().FreeIndices().size();
  }

  void Frame() {
    const size_t live = Live();
    if (live < target) {
      BatchParticleC request;
      request.minX = -100.0f;
      request.maxX = 100.0f;
      request.minY = 0.0f;
      request.maxY = 100.0f;
      request.minSpeed = 0.0f;
      request.maxSpeed = 2.0f;
      request.direction = -1.5708f;
      request.directionSpread = 0.5f;
      request.minLife = request.maxLife = 1e6f;
      request.count = static_cast<uint32_t>(target - live);
      buffer->QueueSpawn(request);
    }
    space.Update(1.0 / 60.0);
  }

  uint32_t target;
  ParticleSpaceC space{0};
  std::vector<HandleC<ParticleOccluderC>> occluders;
  RefC<ParticleBufferC> buffer;
  CpuParticleBufferC* cpu = nullptr;
};

void BM_ParticleUpdate(benchmark::State& state) {
  FieldC field(static_cast<uint32_t>(state.range(0)));
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    field.Frame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double perFrame = seconds / static_cast<double>(state.iterations());
  state.counters["us_per_frame"] = perFrame * 1e6;
  state.counters["share_of_16.7ms_%"] = perFrame / (1.0 / 60.0) * 100.0;
  state.counters["live"] = static_cast<double>(field.Live());
}

BENCHMARK(BM_ParticleUpdate)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgNames({"particles"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
