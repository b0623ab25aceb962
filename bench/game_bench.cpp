// A game area at play: one main character walking back and forth, 10 swarms of 20 bugs, 20
// torches and a sky of 30 clouds, driven by the area's scripts as a level would drive them.
//
// BM_GameScriptPhase times the main thread's share of a frame step, the world's update: the
// area's script phase (its Lua frame functions, which move the character and scroll the sky)
// and every actor's per-frame update (the swarms' steering, the torches' flicker). The area's
// worker phase runs untimed after each frame. "frame_ms" is the timed part per frame; the goal
// is at most 2 ms in an optimised build with -DVORPANE_CHECKED=OFF.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

#include "foundation/date_time.h"
#include "game/wobrin_world.h"
#include "script_api/area_environment.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSwarms = 10;
constexpr int kBugs = 20;
constexpr int kTorches = 20;
constexpr int kClouds = 30;

// The project the world reads from its working directory: a game area whose scripts walk the
// character with the sprite trailing and scroll the clouds every frame.
const std::pair<const char*, const char*> kProject[] = {
    {"Config.lua",
     "workspace = '.'\ndefaultProj = 'p'\nareaBuildFile = 'Build.lua'\nrecycleDirectory = 'R'\n"},
    {"Build.lua", ""},
    {"Level.lua",
     "extType = 'WobrinWorldC'\nfile = 'Script.lua'\ntempFolder = 't'\n"
     "homeFolder = 'h'\nchunksFolder = 'c'\n"},
    {"Script.lua", ""},
    {"Scripts/src/Domain/Domain_Startup.lua",
     "function _DeclareCppExtActors() end function SwapBroadcastAndReceivedBuffers() end "
     "function ClearReceivedBuffer() end function UpdateCamera(dt) end "
     "function UpdateActors() end function UpdateDeletion() end function OnLoad() end\n"
     "walk = 0\n"
     "function UpdateArea(dt)\n"
     "  walk = walk + dt\n"
     "  local x = 20 * math.sin(walk)\n"
     "  lib_WobrinCpp.CppSetPosition(envIndex, wobrin, x, 0)\n"
     "  lib_WobrinCpp.CppPositionSpriteUpdate(envIndex, wobrin)\n"
     "  lib_SkyCpp.CppUpdateClouds(envIndex, sky, 30 * dt, 0, 40)\n"
     "end\n"},
};

struct GameLevelC {
  fs::path saved = fs::current_path();
  fs::path dir = fs::temp_directory_path() / ("vorpane_game_bench_" + std::to_string(getpid()));
  WorldC world;
  AreaC* area = nullptr;

  GameLevelC() {
    fs::create_directories(dir);
    fs::current_path(dir);
    for (const auto& [name, text] : kProject) {
      fs::create_directories((dir / name).parent_path());
      std::ofstream(dir / name) << text;
    }
    DateTimeC start;
    GetLocalDateTime(start);
    world.Initialize(-1000.0f, -1000.0f, 10, 10, start);
    InstallAreaScriptHooks();
    AddGameAreaTypes(world);
    area = world.GetArea(world.LoadArea(nullptr, "Level.lua")).GetPtr();
    Populate();
  }
  ~GameLevelC() {
    world.RemoveAllAreas();
    fs::current_path(saved);
    fs::remove_all(dir);
  }

  uint32_t Actor(const char* type, int objects, void (*dress)(ObjectC&, AreaC&, int)) {
    const uint32_t index = area->CreateActor(type);
    ActorC* actor = area->GetActorSet()->GetActor(index, "bench").operator->();
    for (int i = 0; i < objects; ++i) actor->CreateObject();
    for (int i = 0; i < objects; ++i) dress(*actor->GetObjectA(i), *area, i);
    return index;
  }

  void Run(const std::string& code) { area->GetVm().DoString(code); }

  void Populate() {
    const uint32_t wobrin = Actor("WobrinCpp", 2, [](ObjectC& o, AreaC& a, int i) {
      o.CreateCollisionShape(*a.GetCollisionSpace(), 1.0f, 1.0f, false);
      if (i == 0) {
        o.CreateSprite(*a.GetSpriteSpace());
        o.CreateEventObject(*a.GetEventSpace());
      }
    });
    const uint32_t sky = Actor("SkyCpp", kClouds, [](ObjectC& o, AreaC& a, int i) {
      o.x = -250.0f + 500.0f * static_cast<float>(i) / kClouds;
      o.CreateSprite(*a.GetSpriteSpace());
    });
    const std::string env = "envIndex = " + std::to_string(area->GetId());
    Run(env + " wobrin = " + std::to_string(wobrin) + " sky = " + std::to_string(sky) +
        " lib_SkyCpp.CppSetCloudObjectBounds(envIndex, sky, 0, " + std::to_string(kClouds - 1) +
        ")");
    for (int t = 0; t < kTorches; ++t) {
      Actor("TorchCpp", 2, [](ObjectC& o, AreaC& a, int i) {
        if (i == 0)
          o.CreateLight(*a.GetLightSpace());
        else
          o.CreateSprite(*a.GetSpriteSpace());
      });
    }
    for (int s = 0; s < kSwarms; ++s) {
      const uint32_t swarm = Actor("SwarmCpp", kBugs + 1, [](ObjectC& o, AreaC& a, int i) {
        if (i == 0) {
          o.CreateEventObject(*a.GetEventSpace());
          return;
        }
        o.CreateSprite(*a.GetSpriteSpace());
        o.CreateLight(*a.GetLightSpace());
      });
      Run("local s = " + std::to_string(swarm) + " lib_SwarmCpp.CppSetPosition(envIndex, s, " +
          std::to_string(40 * s) + ", 0) for i = 1, " + std::to_string(kBugs) +
          " do local b = lib_SwarmCpp.CppCreateBug(envIndex, s) "
          "lib_SwarmCpp.CppSetBugObIndex(envIndex, s, b, i) end");
    }
  }
};

void BM_GameScriptPhase(benchmark::State& state) {
  std::ofstream quiet("/dev/null");
  auto* saved = std::cout.rdbuf(quiet.rdbuf());
  {
    GameLevelC level;
    using Clock = std::chrono::steady_clock;
    double seconds = 0.0;
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      level.world.Update(1.0 / 60.0);
      const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      level.world.StartAreaWorkerPhase();
      level.world.EndAreaWorkerPhase();
      state.SetIterationTime(elapsed);
      seconds += elapsed;
    }
    state.counters["frame_ms"] =
        1000.0 * seconds /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  }
  std::cout.rdbuf(saved);
}
BENCHMARK(BM_GameScriptPhase)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
