/*
 * Builds each area's Lua state and lets code find which area a state belongs to.
 * BuildStandardAreaLibraries initializes the VM and stores the environment index in the state's
 * registry, keyed by the address of a file-local byte. Only then does it run the helper script and
 * the engine libraries, so any of their code that calls GetEnvironmentIndex already sees the
 * index. InstallAreaScriptHooks hands the builder and FollowTiledMapViews to the world model.
 */
#include "script_api/area_environment.h"

#include <lua.hpp>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "host/checks.h"
#include "host/script_args.h"
#include "host/script_vm.h"
#include "script_api/manifest.h"
#include "map_builder/loaded_maps.h"
#include "world/area.h"

namespace {

// deepcopy records each copied table in lookup, so shared or cyclic tables are copied once and
// keep their links. distance takes two points with x and y fields or four numbers, e.g.
// distance(0, 0, 3, 4) returns 5.
const char* const kAreaHelperScript = R"lua(
function appendTable(a, b)
  for key, value in pairs(b) do
    a[key] = value
  end
end

function GetNumElements(t)
  local count = 0
  for _ in pairs(t) do
    count = count + 1
  end
  return count
end

function deepcopy(object)
  local lookup = {}
  local function copy(value)
    if type(value) ~= "table" then
      return value
    elseif lookup[value] then
      return lookup[value]
    end
    local result = {}
    lookup[value] = result
    for key, item in pairs(value) do
      result[copy(key)] = copy(item)
    end
    return setmetatable(result, getmetatable(value))
  end
  return copy(object)
end

function distance(x1, y1, x2, y2)
  if x2 == nil and y2 == nil then
    local dx, dy = y1.x - x1.x, y1.y - x1.y
    return math.sqrt(dx * dx + dy * dy)
  end
  local dx, dy = x2 - x1, y2 - y1
  return math.sqrt(dx * dx + dy * dy)
end
)lua";

// The index lives in the state's own registry, so it goes when the state is closed and a later
// state at the same address never reads it.
const char kEnvIndexKey = 0;

}  // namespace

void RunAreaHelperScript(ScriptVmC& vm) { vm.DoString(kAreaHelperScript); }

uint32_t GetEnvironmentIndex(lua_State* state) {
  // A null state or a stack that cannot grow answers 0, as an unbuilt state does.
  if (state == nullptr || !lua_checkstack(state, 1)) return 0;
  lua_rawgetp(state, LUA_REGISTRYINDEX, &kEnvIndexKey);
  // An unset registry slot is nil, which converts to 0.
  const uint32_t index = static_cast<uint32_t>(lua_tounsigned(state, -1));
  lua_pop(state, 1);
  return index;
}

void BuildStandardAreaLibraries(ScriptVmC& vm, uint32_t envIndex) {
  gDebugStream << "DEBUG: Building Standard Area Libraries: ";
  vm.Initialize();
  // With no VM nothing is stored, so the state later reads index 0.
  if (lua_State* state = vm.GetVm()) {
    lua_pushunsigned(state, envIndex);
    lua_rawsetp(state, LUA_REGISTRYINDEX, &kEnvIndexKey);
  }
  RunAreaHelperScript(vm);
  BuildAreaScriptLibraries(vm);
  gDebugStream << "DEBUG: done building virtual machine standard libraries" << LineEnd;
}

bool PopEnvIndexAndCheckIsOrigion(const char* caller, lua_State* state) {
  unsigned int envIndex = 0;
  PopUnsignedInteger(state, envIndex, caller);
  if (envIndex == 0) return true;
  ReportError(VP_METHOD("PopEnvIndexAndCheckIsOrigion"), " method ", caller,
              " cannot be called fro any other environment than 0. Environment was: ", envIndex);
  return false;
}

void InstallAreaScriptHooks() {
  AreaScriptHooksC hooks;
  hooks.buildLibraries = &BuildStandardAreaLibraries;
  hooks.afterScriptPhase = &FollowTiledMapViews;
  SetAreaScriptHooks(hooks);
}
