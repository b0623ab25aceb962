// Bunny bounce: a Lua script moves 10,000 sprites every frame, each by one CppSetSpritePosition
// call. One iteration is one frame of the script: the interpreted movement loop and the binding
// calls together (the identity lookup, the reads, the sprite's hash move), as a script of a real
// area runs it. Drawing is measured by the sprite benchmarks, not here. The same loop over a bare
// function that only drops its five arguments gives the share of the interpreted loop alone.
// The cold variants write over a buffer larger than the last-level cache between frames, as the
// renderer's rasterizer threads do in a running engine, so the frame starts with none of the Lua
// tables, objects or sprites cached.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/script_area.h"
#include "world/area.h"
#include "world/world.h"

namespace {

constexpr int kBunnies = 10000;

const char* kBunnyScript = R"(
local env, setter = ...
local act = CppCreateActor(env, '')
bunnies = {}
for i = 1, %d do
  local ob = CppCreateObject(env, act)
  CppCreateSpriteZorvel(env, act, ob)
  bunnies[i] = {ob = ob, x = (i * 37) %% 800, y = (i * 91) %% 600,
                vx = (i %% 7) - 3.5, vy = (i %% 5) - 2}
end
local set = _G[setter]
function frame()
  for i = 1, #bunnies do
    local b = bunnies[i]
    local x, y = b.x + b.vx, b.y + b.vy
    b.vy = b.vy + 0.75
    if x > 800 then b.vx = -b.vx x = 800 elseif x < 0 then b.vx = -b.vx x = 0 end
    if y > 600 then b.vy = b.vy * -0.85 y = 600 elseif y < 0 then b.vy = 0 y = 0 end
    b.x, b.y = x, y
    set(env, act, b.ob, x, y)
  end
end
)";

int BareSetPosition(lua_State* state) {
  lua_settop(state, 0);
  return 0;
}

void RunBunnies(benchmark::State& bench, const char* setter, bool cold) {
  vpbench::ScratchFolderC folder;
  if (!folder.Entered(bench)) return;
  const uint32_t env = vpbench::OpenScriptArea();
  WorldC* world = WorldC::Instance();
  lua_State* state = world->GetArea(env)->GetVm().GetVm();

  char script[4096];
  std::snprintf(script, sizeof(script), kBunnyScript, kBunnies);
  if (luaL_loadstring(state, script) != LUA_OK) {
    bench.SkipWithError(lua_tostring(state, -1));
    return;
  }
  lua_register(state, "BareSetPosition", BareSetPosition);
  lua_pushinteger(state, env);
  lua_pushstring(state, setter);
  if (lua_pcall(state, 2, 0, 0) != LUA_OK) {
    bench.SkipWithError(lua_tostring(state, -1));
    return;
  }
  lua_getglobal(state, "frame");
  std::vector<char> evictor(cold ? 256u << 20 : 0u);
  char fill = 0;
  for (auto _ : bench) {
    if (cold) {
      bench.PauseTiming();
      std::memset(evictor.data(), ++fill, evictor.size());
      bench.ResumeTiming();
    }
    lua_pushvalue(state, -1);
    lua_call(state, 0, 0);
  }
  lua_pop(state, 1);
  bench.SetItemsProcessed(bench.iterations() * kBunnies);
  world->RemoveAllAreas();
}

void BM_BunnyBounceScriptFrame(benchmark::State& bench) {
  RunBunnies(bench, "CppSetSpritePosition", false);
}
void BM_BunnyBounceLoopOnly(benchmark::State& bench) {
  RunBunnies(bench, "BareSetPosition", false);
}
void BM_BunnyBounceScriptFrameCold(benchmark::State& bench) {
  RunBunnies(bench, "CppSetSpritePosition", true);
}
void BM_BunnyBounceLoopOnlyCold(benchmark::State& bench) {
  RunBunnies(bench, "BareSetPosition", true);
}

BENCHMARK(BM_BunnyBounceScriptFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BunnyBounceLoopOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BunnyBounceScriptFrameCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BunnyBounceLoopOnlyCold)->Unit(benchmark::kMillisecond);

}  // namespace
