// The collision library's binding cost in a whole frame: 1,000 bodies (boxes and circles in turn,
// made through the library) dropped in rows of 50 onto a static ground in a real area, then per
// frame one physics step and a read of every body's position. BM_ScriptReadsPositions reads them
// from Lua through CppGetPositionCollision; BM_NativeReadsPositions reads them in C++ through the
// same actor and object lookup. Both run the same 600 frames (ten seconds, bodies falling, piling
// and going to sleep), so their difference is the binding's share of a frame. Figures are
// meaningful from an optimised build with -DVORPANE_CHECKED=OFF.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <unistd.h>

#include "foundation/date_time.h"
#include "physics/collision_space.h"
#include "script_api/area_environment.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

constexpr int kBodies = 1000;
constexpr int kFrames = 600;

const char* const kBuild = R"(
  CppCreateStaticCollisionZorvel(env, 0, 0, 0, 0, 0, 0, 0)
  CppAddBoxToCollision(env, 0, 0, 200, 2, 0, 0.7)
  CppEnableCollision(env, 0, 0)
  for i = 1, count do
    local x, y = -50 + 2 * ((i - 1) % 50), 5 + 2 * math.floor((i - 1) / 50)
    if i % 2 == 0 then
      CppCreateCollisionZorvel(env, 0, i, x, y, 0, 1, 1 / 6)
      CppAddBoxToCollision(env, 0, i, 1, 1, 0, 0.7)
    else
      CppCreateCollisionZorvel(env, 0, i, x, y, 0, 0.785, 0.098)
      CppAddCircleToCollision(env, 0, i, 0.5, 0, 0.7, 0, 0)
    end
    CppEnableCollision(env, 0, i)
  end
  function ReadAll()
    local sum = 0
    for i = 1, count do
      local x, y = CppGetPositionCollision(env, 0, i)
      sum = sum + x + y
    end
    return sum
  end
)";

// One area of the world with actor 0 holding the ground (object 0) and the bodies.
class SceneC {
 public:
  SceneC() : saved_(std::cout.rdbuf(quiet_.rdbuf())) {
    dir_ = std::filesystem::temp_directory_path() /
           ("vorpane_collision_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::ofstream("Config.lua") << "workspace = '.'\ndefaultProj = 'p'\nrecycleDirectory = 'R'\n";
    DateTimeC start;
    world_->Initialize(-1000.0f, -1000.0f, 10, 10, start);
    InstallAreaScriptHooks();
    env_ = world_->CreateArea("", nullptr);
    ActorSetC& actors = *Area().GetActorSet();
    const uint32_t actor = actors.CreateActor(RefC<ActorExtC>());
    for (int i = 0; i <= kBodies; ++i) actors.CreateObject(actors.GetActor(actor, "bench"));
    lua_State* state = State();
    luaL_dostring(
        state, ("env = " + std::to_string(env_) + " count = " + std::to_string(kBodies)).c_str());
    if (luaL_dostring(state, kBuild) != LUA_OK) std::cerr << lua_tostring(state, -1) << std::endl;
    lua_settop(state, 0);
    lua_getglobal(state, "ReadAll");
  }
  ~SceneC() {
    world_->RemoveAllAreas();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
    std::cout.rdbuf(saved_);
  }
  SceneC(const SceneC&) = delete;
  SceneC& operator=(const SceneC&) = delete;

  AreaC& Area() { return *world_->GetArea(env_); }
  lua_State* State() { return Area().GetVm().GetVm(); }
  void Step() { Area().GetCollisionSpace()->Step(1.0 / 60.0); }

  double ReadFromLua() {
    lua_State* state = State();
    lua_pushvalue(state, -1);
    lua_call(state, 0, 1);
    const double sum = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return sum;
  }

  double ReadNative() {
    double sum = 0.0;
    const HandleC<ActorC> actor = Area().GetActorSet()->GetActor(0, "bench");
    for (int i = 1; i <= kBodies; ++i) {
      const Vector4 position = actor->GetObjectA(i)->collisionShape->GetPosition();
      sum += position.x + position.y;
    }
    return sum;
  }

 private:
  std::ofstream quiet_{"/dev/null"};
  std::streambuf* saved_;
  std::filesystem::path dir_;
  std::filesystem::path previous_;
  WorldC* world_ = WorldC::Instance();
  uint32_t env_ = 0;
};

void BM_ScriptReadsPositions(benchmark::State& bench) {
  SceneC scene;
  for (auto _ : bench) {
    scene.Step();
    benchmark::DoNotOptimize(scene.ReadFromLua());
  }
  bench.SetItemsProcessed(bench.iterations() * kBodies);
}

void BM_NativeReadsPositions(benchmark::State& bench) {
  SceneC scene;
  for (auto _ : bench) {
    scene.Step();
    benchmark::DoNotOptimize(scene.ReadNative());
  }
  bench.SetItemsProcessed(bench.iterations() * kBodies);
}

// The reads alone, on a scene that has come to rest: the binding's cost per frame.
void BM_ScriptReadOnly(benchmark::State& bench) {
  SceneC scene;
  for (int i = 0; i < kFrames; ++i) scene.Step();
  for (auto _ : bench) benchmark::DoNotOptimize(scene.ReadFromLua());
  bench.SetItemsProcessed(bench.iterations() * kBodies);
}

void BM_NativeReadOnly(benchmark::State& bench) {
  SceneC scene;
  for (int i = 0; i < kFrames; ++i) scene.Step();
  for (auto _ : bench) benchmark::DoNotOptimize(scene.ReadNative());
  bench.SetItemsProcessed(bench.iterations() * kBodies);
}

BENCHMARK(BM_ScriptReadsPositions)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeReadsPositions)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptReadOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeReadOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
