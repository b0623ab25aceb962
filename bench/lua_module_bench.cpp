// The vorpane Lua module against the flat script functions it is written on, for 1,000
// entities of a crate's kind (body, light occluder, navigation occluder, light) in one area:
// making and releasing them, a frame that reads every position, and the module's per-frame
// update with no callback set (what an area pays for requiring the module and not using it).
// Each pair runs the same work; the module's share is the difference.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <string>

#include "bench/script_area.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

// Substituted into the script as N through its %d, and the factor in every SetItemsProcessed, so
// rates come out per entity.
constexpr int kEntities = 1000;
// Set by OpenArea and read by RunSyncFrame to find the same area's actor set after the script is
// loaded.
uint32_t gEnv = 0;  // the area of the running benchmark

// A printf format: each %% becomes Lua's modulo %, and %d takes kEntities; the formatted text must
// fit the 8192-byte buffer in OpenArea, since snprintf cuts off anything longer.
const char* kScript = R"(
local env = ...
local vp = require("vorpane")
local N = %d

local function Crate(i)
  return {x = (i %% 40) * 2, y = math.floor(i / 40) * 2,
          body = {shape = "box", w = 1, h = 1, mass = 1}, shadow = true, nav = "block",
          light = {range = 2, color = {1, 0.8, 0.6}}}
end

function module_make()
  local all = {}
  for i = 1, N do all[i] = vp.entity(Crate(i)) end
  return all
end
function module_release(all) for i = 1, N do all[i]:destroy() end end

function flat_make(sync)
  local all = {}
  for i = 1, N do
    local x, y = (i %% 40) * 2, math.floor(i / 40) * 2
    local act = CppCreateActor(env, "")
    local ob = CppCreateObject(env, act)
    CppSetObjectPosition(env, act, ob, x, y)
    CppCreateCollisionZorvel(env, act, ob, x, y, 0, 1, CppComputeMomentForBox(env, 1, 1, 1))
    CppAddBoxToCollision(env, act, ob, 1, 1, 0, 0.7)
    CppEnableCollision(env, act, ob)
    CppCreateLightObjectZorvel(env, act, ob)
    CppAddBoxToLightObjectShape(env, act, ob, 0, 0, 1, 1)
    CppCreateNavOccZorvel(env, act, ob)
    CppNavOccAddBox(env, act, ob, 1, 1)
    CppNavOccEnable(env, act, ob)
    CppCreateLightZorvel(env, act, ob, 0, 0, 0)
    CppSetLightRange(env, act, ob, 2)
    CppSetLightColor(env, act, ob, 1, 0.8, 0.6)
    CppActorSetAutoBatchObjectSync(env, act, sync ~= false)
    CppStandardZorvelSync(env, act, ob)
    all[i] = {act = act, ob = ob}
  end
  return all
end
function flat_make_unsynced() return flat_make(false) end
function flat_release(all) for i = 1, N do CppReleaseActor(env, all[i].act) end end

function module_read(all)
  local sum = 0
  for i = 1, N do local x, y = all[i]:position() sum = sum + x + y end
  return sum
end
function flat_read(all)
  local sum = 0
  for i = 1, N do
    local e = all[i]
    local x, y = CppGetPositionCollision(env, e.act, e.ob)
    sum = sum + x + y
  end
  return sum
end

-- A frame of a game that keeps its components on its bodies: by hand, four calls an entity
-- (made without the actor's automatic sync), or the module's update while the engine's sync does
-- the rest (run in C++ beside it, as the area runs it after the script phase).
function flat_copy(all)
  for i = 1, N do
    local e = all[i]
    local x, y = CppGetPositionCollision(env, e.act, e.ob)
    CppSetLightObjectPosition(env, e.act, e.ob, x, y)
    CppSetNavOccPosition(env, e.act, e.ob, x, y)
    CppSetLightPosition(env, e.act, e.ob, x, y)
  end
  return 0
end

function module_update() vp.update(1 / 60) end
function empty_update() end
)";

// One area with the script loaded; the state, or null after skipping the benchmark.
lua_State* OpenArea(benchmark::State& bench) {
  const uint32_t env = vpbench::OpenScriptArea();
  gEnv = env;
  lua_State* state = WorldC::Instance()->GetArea(env)->GetVm().GetVm();
  char script[8192];
  std::snprintf(script, sizeof(script), kScript, kEntities);
  // On a load or run error the message on top of the stack becomes the skip reason, and the caller
  // returns without timing anything.
  if (luaL_loadstring(state, script) != LUA_OK) {
    bench.SkipWithError(lua_tostring(state, -1));
    return nullptr;
  }
  // The area id is the chunk's only vararg, which the script takes as `local env = ...`; running
  // the chunk only defines the global functions, so it returns nothing.
  lua_pushinteger(state, env);
  if (lua_pcall(state, 1, 0, 0) != LUA_OK) {
    bench.SkipWithError(lua_tostring(state, -1));
    return nullptr;
  }
  return state;
}

// Calls global `name` with the value at the absolute index `argument` (0 for none) and leaves
// its one result.
void Call(lua_State* state, const char* name, int argument) {
  // `argument` must be absolute: after the function is pushed, a relative index like -1 would
  // point at the function itself, not at the table.
  lua_getglobal(state, name);
  if (argument != 0) lua_pushvalue(state, argument);
  // Asking for one result pads a function that returns nothing with nil, so callers can always pop
  // exactly one value.
  lua_call(state, argument != 0 ? 1 : 0, 1);
}

void RunMakeAndRelease(benchmark::State& bench, const char* make, const char* release) {
  vpbench::ScratchFolderC folder;
  lua_State* state = folder.Entered(bench) ? OpenArea(bench) : nullptr;
  if (state == nullptr) return;
  for (auto _ : bench) {
    // make leaves its table on top, so lua_gettop gives release that table's absolute index.
    Call(state, make, 0);
    Call(state, release, lua_gettop(state));
    // Drops both the table and release's nil, so the stack is empty again and does not grow across
    // iterations.
    lua_settop(state, 0);
  }
  bench.SetItemsProcessed(bench.iterations() * kEntities);
  WorldC::Instance()->RemoveAllAreas();
}

void RunRead(benchmark::State& bench, const char* make, const char* read) {
  vpbench::ScratchFolderC folder;
  lua_State* state = folder.Entered(bench) ? OpenArea(bench) : nullptr;
  if (state == nullptr) return;
  // Entities are made once, outside the timing, so only the reads are measured; the table stays at
  // index `all` because each iteration pops just the read's sum.
  Call(state, make, 0);
  const int all = lua_gettop(state);
  for (auto _ : bench) {
    Call(state, read, all);
    lua_pop(state, 1);
  }
  bench.SetItemsProcessed(bench.iterations() * kEntities);
  WorldC::Instance()->RemoveAllAreas();
}

void RunUpdate(benchmark::State& bench, const char* update) {
  vpbench::ScratchFolderC folder;
  lua_State* state = folder.Entered(bench) ? OpenArea(bench) : nullptr;
  if (state == nullptr) return;
  // The made table is never popped, so it stays referenced from the stack while updates run.
  Call(state, "module_make", 0);
  for (auto _ : bench) {
    Call(state, update, 0);
    lua_pop(state, 1);
  }
  WorldC::Instance()->RemoveAllAreas();
}

// One frame of keeping 1,000 entities' components on their bodies.
void RunSyncFrame(benchmark::State& bench, bool module) {
  vpbench::ScratchFolderC folder;
  lua_State* state = folder.Entered(bench) ? OpenArea(bench) : nullptr;
  if (state == nullptr) return;
  Call(state, module ? "module_make" : "flat_make_unsynced", 0);
  const int all = lua_gettop(state);
  // GetArea(gEnv) is the area OpenArea opened above; the reference is taken before the loop so no
  // lookup is timed.
  ActorSetC& actors = *WorldC::Instance()->GetArea(gEnv)->GetActorSet();
  for (auto _ : bench) {
    // The module's update takes no argument, while flat_copy needs the table at `all` to walk the
    // entities.
    Call(state, module ? "module_update" : "flat_copy", module ? 0 : all);
    lua_pop(state, 1);
    // The engine's batch sync runs inside the timed loop after the script call, so the module
    // figure includes the work that flat_copy does by hand.
    if (module) actors.AutoBatchSync();
  }
  bench.SetItemsProcessed(bench.iterations() * kEntities);
  WorldC::Instance()->RemoveAllAreas();
}

// Module entities rely on the actors' automatic sync; the flat form uses entities made with it
// turned off, so the two forms do no duplicate work.
void BM_SyncFrameModule(benchmark::State& bench) { RunSyncFrame(bench, true); }
void BM_SyncFrameFlatCopy(benchmark::State& bench) { RunSyncFrame(bench, false); }

void BM_MakeReleaseModule(benchmark::State& bench) {
  RunMakeAndRelease(bench, "module_make", "module_release");
}
void BM_MakeReleaseFlat(benchmark::State& bench) {
  RunMakeAndRelease(bench, "flat_make", "flat_release");
}
void BM_ReadPositionsModule(benchmark::State& bench) {
  RunRead(bench, "module_make", "module_read");
}
void BM_ReadPositionsFlat(benchmark::State& bench) { RunRead(bench, "flat_make", "flat_read"); }
void BM_UpdateWithoutCallbacksModule(benchmark::State& bench) { RunUpdate(bench, "module_update"); }
// Calls an empty Lua function with the same call and pop, so subtracting this figure from the
// Module one leaves just vp.update's cost with no callback set.
void BM_UpdateWithoutCallbacksNothing(benchmark::State& bench) { RunUpdate(bench, "empty_update"); }

// Each module benchmark is registered beside its flat counterpart so both figures of a pair print
// together in the same unit.
BENCHMARK(BM_MakeReleaseModule)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeReleaseFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPositionsModule)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadPositionsFlat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncFrameModule)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncFrameFlatCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateWithoutCallbacksModule)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_UpdateWithoutCallbacksNothing)->Unit(benchmark::kNanosecond);

}  // namespace
