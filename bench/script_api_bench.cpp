// The cost of one script call through the binding layer (a closure that hands the manifest
// label to a body reading three numbers and pushing one) against a bare lua_CFunction doing the
// same work in the same state. Each iteration runs 1000 calls from a Lua loop.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "host/script_vm.h"
#include "script_api/manifest.h"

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

}  // namespace
