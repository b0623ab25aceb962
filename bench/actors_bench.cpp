// The actor set's share of the script phase: 5,000 actors with three objects each, one of them
// carrying a sprite, a physics body and a light, every actor on automatic sync.
//
// BM_ActorAutoSync times one ActorSetC::AutoBatchSync (the walk over every actor and object,
// body -> object -> sprite and light). BM_ActorSyncAndDeletion times a frame's sync plus the
// deletion step for `churn` actors (their components released from every space); recreating
// them to keep the count is not timed. "frame_share_pct" is the timed part as a share of a
// 16.7 ms frame. Figures are meaningful from an optimised build with -DVORPANE_CHECKED=OFF.
//
// BM_ObjectsOnOneActor makes `objects` objects on one actor, as a map does with its tiles (what
// CppCreateObject N times costs), at two sizes so a cost that grows faster than the count shows;
// BM_RefillOneActor releases every other one of 100,000 and makes as many again, each into the
// lowest dead slot. The larger vector's growth takes fresh pages from the system each time, so
// page faults show in its figure beside the slot search.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <utility>

#include "foundation/streams.h"
#include "physics/collision_space.h"
#include "scene/light_space.h"
#include "scene/sprite_space.h"
#include "world/actor_set.h"

namespace {

constexpr double kFrameSeconds = 0.0167;
constexpr uint32_t kArea = 1;

struct SceneC {
  RigidCollisionSpaceC collision{kArea};
  SpriteSpaceC sprites{kArea};
  LightSpaceC lights{kArea};
  ActorSetC set{kArea};
  std::mt19937 rng{5};

  SceneC() {
    AttachStdoutToConsole();
    collision.Initialize();
    sprites.Initialize({-2048.0f, -2048.0f}, {2048.0f, 2048.0f}, 30.0f);
    lights.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f);
    lights.SetDebugDraw(false);
    set.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f, 20, 20);
  }
  ~SceneC() {
    set.ReleaseAllActors(Spaces());
    lights.Release();
    sprites.Release();
    collision.Release();
  }

  ObjectSpacesC Spaces() {
    ObjectSpacesC spaces;
    spaces.collision = &collision;
    spaces.sprites = &sprites;
    spaces.lights = &lights;
    return spaces;
  }

  void AddActor() {
    std::uniform_real_distribution<float> place(-1000.0f, 1000.0f);
    const uint32_t index = set.CreateActor(RefC<ActorExtC>());
    const ActorSetC::Handle& actor = set.GetActor(index, "bench");
    actor->autoSync = 1;
    for (int i = 0; i < 3; ++i) set.CreateObject(actor);
    ObjectC& object = *actor->GetObjectA(0);
    object.SetPosition(place(rng), place(rng));
    object.CreateCollisionShape(collision, 1.0f, 1.0f, false);
    object.CreateSprite(sprites);
    object.CreateLight(lights);
  }
};

// Runs `frame` once per iteration, timing only the part it reports through the timer.
template <class Frame>
void RunFrames(benchmark::State& state, Frame&& frame) {
  double seconds = 0.0;
  for (auto _ : state) {
    const double elapsed = frame();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
  }
  state.counters["frame_share_pct"] = 100.0 * seconds / double(state.iterations()) / kFrameSeconds;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Args: actors.
void BM_ActorAutoSync(benchmark::State& state) {
  auto scene = std::make_unique<SceneC>();
  for (int64_t i = 0; i < state.range(0); ++i) scene->AddActor();
  RunFrames(state, [&] {
    const auto start = std::chrono::steady_clock::now();
    scene->set.AutoBatchSync();
    return Seconds(start);
  });
  state.counters["objects"] = double(state.range(0) * 3);
}

// Args: actors, actors released per frame (a different run of indices each frame).
void BM_ActorSyncAndDeletion(benchmark::State& state) {
  auto scene = std::make_unique<SceneC>();
  const auto actors = static_cast<uint32_t>(state.range(0));
  const auto churn = static_cast<uint32_t>(state.range(1));
  for (uint32_t i = 0; i < actors; ++i) scene->AddActor();
  const ObjectSpacesC spaces = scene->Spaces();
  uint32_t next = 0;
  RunFrames(state, [&] {
    const auto start = std::chrono::steady_clock::now();
    scene->set.AutoBatchSync();
    for (uint32_t i = 0; i < churn; ++i) scene->set.ReleaseActor((next++) % actors, spaces);
    const double elapsed = Seconds(start);
    // Released indices are reused oldest first, so the population keeps its indices.
    while (scene->set.GetPool().GetNumAlive() < actors) scene->AddActor();
    return elapsed;
  });
}

// Args: objects. The set is made and released outside the timer.
void BM_ObjectsOnOneActor(benchmark::State& state) {
  const auto objects = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto set = std::make_unique<ActorSetC>(kArea);
    set->Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f, 20, 20);
    const ActorSetC::Handle actor = set->GetActor(set->CreateActor(RefC<ActorExtC>()), "bench");
    state.ResumeTiming();
    for (uint32_t i = 0; i < objects; ++i) set->CreateObject(actor);
    state.PauseTiming();
    set->ReleaseAllActors(ObjectSpacesC{});
    set.reset();
    state.ResumeTiming();
  }
  state.counters["objects_per_s"] =
      benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate);
}

// Args: objects. Each iteration releases every other object (from the top down, so the heap of
// dead slots sees its worst order) and makes as many again.
void BM_RefillOneActor(benchmark::State& state) {
  const auto objects = static_cast<uint32_t>(state.range(0));
  ActorSetC set(kArea);
  set.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f, 20, 20);
  const uint32_t index = set.CreateActor(RefC<ActorExtC>());
  const ActorSetC::Handle actor = set.GetActor(index, "bench");
  for (uint32_t i = 0; i < objects; ++i) set.CreateObject(actor);
  for (auto _ : state) {
    for (uint32_t i = objects - 1; i < objects; i -= 2) set.ReleaseObject(index, i, {});
    for (uint32_t i = 0; i < objects / 2; ++i) set.CreateObject(actor);
  }
  set.ReleaseAllActors(ObjectSpacesC{});
}

}  // namespace

BENCHMARK(BM_ObjectsOnOneActor)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefillOneActor)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActorAutoSync)->Arg(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActorSyncAndDeletion)
    ->Args({5000, 50})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
