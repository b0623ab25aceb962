#pragma once
// The Lua state of an area: its standard libraries, the utility helpers every area script may
// use, and the engine's script libraries in their fixed order.

#include <cstdint>

struct lua_State;
class ScriptVmC;

// Builds the area's state once, when the area is created.
void BuildStandardAreaLibraries(ScriptVmC& vm, uint32_t envIndex);
// Defines appendTable, GetNumElements, deepcopy and distance.
void RunAreaHelperScript(ScriptVmC& vm);
// The environment index stored beside a state by BuildStandardAreaLibraries (0 when none).
uint32_t GetEnvironmentIndex(lua_State* state);

// Pops the environment index; true for the master area (and, after the reader's report, for a
// value that is not a number), otherwise reported and false.
bool PopEnvIndexAndCheckIsOrigion(const char* caller, lua_State* state);

// Installs the builder into the world model's area hooks.
void InstallAreaScriptHooks();
