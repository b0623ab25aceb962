// The cost of one script call through the binding layer against a bare lua_CFunction doing the
// same work in the same state: a body reading three numbers and pushing one, and a typical
// component setter (three numbers, then the identity through the sprite lookup, then the
// sprite's colour). Each iteration runs 1000 calls from a Lua loop.
//
// A change of the bindings is judged against the build before it, on the same loaded machine:
// build this target in both (the old one, say, from an export of the old commit, configured as
// the release build with -DVORPANE_BENCH=ON) and run the two in turns, OLD the old build folder:
//   tools/compare_benchmarks.py OLD/bench/script_api_bench build/release/bench/script_api_bench
//     --pair BM_BindingCall:BM_BareCall --pair BM_ComponentSetter:BM_BareComponentSetter
// (one command line). It prints each benchmark's nanoseconds per call in both builds with their
// ratio, and each binding call's cost as a multiple of the bare call's in both.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <fstream>
#include <iostream>

#include "bench/script_area.h"
#include "host/script_vm.h"
#include "script_api/component_binding.h"
#include "script_api/manifest.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

int SumThree(lua_State* state, const char* label) {
  float a = 0.0f, b = 0.0f, c = 0.0f;
  ReadArgs(state, label, a, b, c);
  return Push(state, a + b + c);
}

int BareSumThree(lua_State* state) {
  const float c = static_cast<float>(lua_tonumber(state, -1));
  const float b = static_cast<float>(lua_tonumber(state, -2));
  const float a = static_cast<float>(lua_tonumber(state, -3));
  lua_settop(state, 0);
  lua_pushnumber(state, a + b + c);
  return 1;
}

constexpr ScriptFunctionRowC kBenchRows[] = {
    {"CppSumThree", SumThree, ScriptFamilyE::kNoFailure, "a number, b number, c number",
     "sum number"},
};
const ScriptLibraryC kBenchLibrary = {"bench", "RegisterBenchLibrary", kBenchRows};

// Outside the manifest, the bench row gets its entry here and is bound the same way.
const ScriptFunctionC kBenchEntry{&kBenchRows[0], &kBenchLibrary, "LuaSumThree"};

void RunLoop(benchmark::State& bench, const char* name) {
  ScriptVmC vm;
  vm.Initialize();
  RegisterScriptFunction(vm, kBenchEntry);
  vm.RegisterFunction(BareSumThree, "BareSumThree");
  lua_State* state = vm.GetVm();
  const std::string code =
      std::string("return function() local s = 0 for i = 1, 1000 do s = s + ") + name +
      "(i, 2, 3) end return s end";
  luaL_dostring(state, code.c_str());
  for (auto _ : bench) {
    lua_pushvalue(state, -1);
    lua_call(state, 0, 1);
    benchmark::DoNotOptimize(lua_tonumber(state, -1));
    lua_pop(state, 1);
  }
  bench.SetItemsProcessed(bench.iterations() * 1000);
  vm.Release();
}

void BM_BindingCall(benchmark::State& bench) { RunLoop(bench, "CppSumThree"); }
void BM_BareCall(benchmark::State& bench) { RunLoop(bench, "BareSumThree"); }

BENCHMARK(BM_BindingCall);
BENCHMARK(BM_BareCall);

// ---- A component setter through the identity lookup

constexpr auto kSetRgb = [](SpriteC& sprite, float r, float g, float b) {
  sprite.SetColor(r, g, b, 1.0f);
};
constexpr ScriptFunctionRowC kSetterRows[] = {
    {"CppBenchSetColor", ComponentAction<kSpriteKind, kSetRgb, float, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", r number, g number, b number", ""},
};
const ScriptLibraryC kSetterLibrary = {"bench", "RegisterBenchLibrary", kSetterRows};
const ScriptFunctionC kSetterEntry{&kSetterRows[0], &kSetterLibrary, "LuaBenchSetColor"};

// The same work with no reports: the values, the indices, the walk to the sprite, the colour.
int BareSetColor(lua_State* state) {
  const float b = static_cast<float>(lua_tonumber(state, -1));
  const float g = static_cast<float>(lua_tonumber(state, -2));
  const float r = static_cast<float>(lua_tonumber(state, -3));
  const int ob = static_cast<int>(lua_tonumber(state, -4));
  const int act = static_cast<int>(lua_tonumber(state, -5));
  const int env = static_cast<int>(lua_tonumber(state, -6));
  lua_settop(state, 0);
  const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(env));
  if (area.IsNull()) return 0;
  const HandleC<ActorC>& actor = area->GetActorSet()->GetActor(act, "BareSetColor");
  if (!actor.IsValid()) return 0;
  const RefC<ObjectC> object = actor->GetObjectA(ob);
  if (object.IsNull() || !object->sprite.IsValid()) return 0;
  object->sprite->SetColor(r, g, b, 1.0f);
  return 0;
}

void RunSetterLoop(benchmark::State& bench, const char* name) {
  std::ofstream quiet("/dev/null");
  auto* saved = std::cout.rdbuf(quiet.rdbuf());
  const uint32_t id = vpbench::OpenScriptArea();
  WorldC* world = WorldC::Instance();
  AreaC& area = *world->GetArea(id);
  ActorSetC& actors = *area.GetActorSet();
  const uint32_t actor = actors.CreateActor(RefC<ActorExtC>());
  const uint32_t object = actors.CreateObject(actors.GetActor(actor, "bench"));
  actors.GetActor(actor, "bench")
      ->GetObjectA(object)
      ->CreateSprite(*area.GetObjectSpaces().sprites);
  ScriptVmC& vm = area.GetVm();
  RegisterScriptFunction(vm, kSetterEntry);
  vm.RegisterFunction(BareSetColor, "BareSetColor");
  lua_State* state = vm.GetVm();
  const std::string code = "return function() for i = 1, 1000 do " + std::string(name) + "(" +
                           std::to_string(id) + ", " + std::to_string(actor) + ", " +
                           std::to_string(object) + ", i, 0.5, 0.25) end end";
  luaL_dostring(state, code.c_str());
  for (auto _ : bench) {
    lua_pushvalue(state, -1);
    lua_call(state, 0, 0);
  }
  lua_pop(state, 1);
  bench.SetItemsProcessed(bench.iterations() * 1000);
  world->RemoveAllAreas();
  std::cout.rdbuf(saved);
}

void BM_ComponentSetter(benchmark::State& bench) { RunSetterLoop(bench, "CppBenchSetColor"); }
void BM_BareComponentSetter(benchmark::State& bench) { RunSetterLoop(bench, "BareSetColor"); }

BENCHMARK(BM_ComponentSetter);
BENCHMARK(BM_BareComponentSetter);

}  // namespace
