// Simulation proxies: script-held tokens for "actor A depends on actor B" in an area's actor
// set. Creating one adds a counted edge to the actor cache's dependency graph, killing it takes
// the edge away again. The proxy is a small userdata carrying both actors' ids, with whatever
// metatable the script names; the engine keeps no list of proxies that scripts can see.
//
// A value handed back as a proxy must be one this library made: each proxy is entered at
// creation in a registry table with weak keys, with its area's index as the value, so a foreign
// userdata (or a proxy of another area) is reported like a missing one and never read.

#include <new>

#include "foundation/unique_id.h"
#include "host/error_line.h"
#include "script_api/manifest.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

struct SimplexRecordC {
  int32_t id;
  int32_t dependentUniqueId;
  int32_t dependentIndex;
  int32_t targetUniqueId;
  int32_t targetIndex;
};
static_assert(sizeof(SimplexRecordC) == 20);

// The registry key of the table of proxies this library made.
const char kProxiesKey = 0;

void PushProxyTable(lua_State* state) {
  lua_rawgetp(state, LUA_REGISTRYINDEX, &kProxiesKey);
  if (lua_istable(state, -1)) return;
  lua_pop(state, 1);
  lua_createtable(state, 0, 0);
  lua_createtable(state, 0, 1);
  lua_pushliteral(state, "k");
  lua_setfield(state, -2, "__mode");
  lua_setmetatable(state, -2);
  lua_pushvalue(state, -1);
  lua_rawsetp(state, LUA_REGISTRYINDEX, &kProxiesKey);
}

// A proxy taken from the stack: its record and the area it was made in, or no record.
struct ProxyC {
  const SimplexRecordC* record = nullptr;
  double area = -1.0;
};

// Pops the value on top when it is a userdata; only a proxy this library made gives a record.
// Anything else gets the userdata reader's report and stays.
ProxyC PopProxy(lua_State* state, const char* label) {
  ProxyC proxy;
  if (lua_gettop(state) == 0 || lua_type(state, -1) != LUA_TUSERDATA) {
    void* ignored = nullptr;
    __PopUserData(state, ignored, label);
    return proxy;
  }
  PushProxyTable(state);
  lua_pushvalue(state, -2);
  lua_rawget(state, -2);
  if (lua_type(state, -1) == LUA_TNUMBER) {
    proxy.area = lua_tonumber(state, -1);
    proxy.record = static_cast<const SimplexRecordC*>(lua_touserdata(state, -3));
  }
  lua_pop(state, 3);
  return proxy;
}

int CreateSimProxy(lua_State* state, const char* label) {
  std::string metatable;
  ReadArgs(state, label, metatable);
  ScriptAddressC addressA;
  ScriptAddressC addressB;
  const HandleC<ActorC> actorA = GetActorSafe(state, label, addressA);
  const HandleC<ActorC> actorB = GetActorSafe(state, label, addressB);
  if (!actorA.IsValid()) WriteErrorLine("ERROR: actor A was not valid in call to LuaCreateSimProxy");
  if (!actorB.IsValid()) WriteErrorLine("ERROR: actor B was not valid in call to LuaCreateSimProxy");
  if (!actorA.IsValid() || !actorB.IsValid()) return kScriptFailure;
  // A dependency is an edge of one area's actor graph; it cannot join two areas.
  if (addressA.envIndex != addressB.envIndex) {
    WriteErrorLine("ERROR: actors A and B were not in one area in call to LuaCreateSimProxy");
    return kScriptFailure;
  }
  const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(addressB.envIndex));
  if (area.IsNull()) {
    WriteErrorLine("ERROR: area was not valid in call to LuaCreateSimProxy");
    return kScriptFailure;
  }
  const SimplexRecordC record = {
      static_cast<int32_t>(GetNewUniqueId(addressB.envIndex)),
      static_cast<int32_t>(actorA->GetUniqueId()), static_cast<int32_t>(actorA.index),
      static_cast<int32_t>(actorB->GetUniqueId()), static_cast<int32_t>(actorB.index)};
  new (NewUserDataWithMetatable(sizeof(SimplexRecordC), metatable, state)) SimplexRecordC(record);
  PushProxyTable(state);
  lua_pushvalue(state, -2);
  lua_pushnumber(state, addressB.envIndex);
  lua_rawset(state, -3);
  lua_pop(state, 1);
  area->GetActorSet()->AddDependency(actorA, actorB);
  return 1;
}

// Handles rebuilt from a record find nothing once their actors are gone: the kill then changes
// nothing and says nothing. A proxy of another area names no actors of this one.
int KillSimProxy(lua_State* state, const char* label) {
  const ProxyC proxy = PopProxy(state, label);
  unsigned int envIndex = 0;
  PopUnsignedInteger(state, envIndex, label);
  if (proxy.record == nullptr || proxy.area != envIndex) {
    WriteErrorLine("ERROR: simproxy was not valid in call to LuaKillSimProxy");
    return kScriptFailure;
  }
  const RefC<AreaC> area = WorldC::Instance()->GetArea(envIndex);
  if (area.IsNull()) {
    WriteErrorLine("ERROR: area was not valid in call to LuaKillSimProxy");
    return kScriptFailure;
  }
  ActorSetC& actors = *area->GetActorSet();
  const SimplexRecordC& record = *proxy.record;
  const HandleC<ActorC> a = actors.GetActorHandleWithHostId(
      {static_cast<uint32_t>(record.dependentUniqueId), static_cast<uint32_t>(record.dependentIndex)});
  const HandleC<ActorC> b = actors.GetActorHandleWithHostId(
      {static_cast<uint32_t>(record.targetUniqueId), static_cast<uint32_t>(record.targetIndex)});
  if (a.IsValid() && b.IsValid()) actors.RemoveDependency(a, b);
  return 0;
}

int GetActorDependencies(lua_State* state, const char* label) {
  ScriptAddressC address;
  const HandleC<ActorC> actor = GetActorSafe(state, label, address);
  const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(address.envIndex));
  if (area.IsNull()) {
    WriteErrorLine("ERROR: area was not valid in call to LuaGetActorDependencies");
    return kScriptFailure;
  }
  // An actor that could not be found has no dependencies to list.
  if (!actor.IsValid()) return 0;
  std::vector<HandleC<ActorC>> targets;
  area->GetActorSet()->GetDependentActors(actor.index, targets);
  if (targets.empty()) return 0;
  std::vector<unsigned int> indices;
  for (const HandleC<ActorC>& target : targets) indices.push_back(target.index);
  return Push(state, indices);
}

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateSimProxy", CreateSimProxy, ScriptFamilyE::kGetter,
     "envIndexB integer, actIndexB integer, envIndexA integer, actIndexA integer, "
     "metatable string",
     "proxy userdata",
     "Records that actor A depends on actor B (the first two numbers name B) and answers a proxy "
     "userdata with the metatable named `metatable`; killing the proxy removes the dependency."},
    {"CppKillSimProxy", KillSimProxy, ScriptFamilyE::kAction, "envIndex unsigned, proxy userdata",
     "",
     "Removes the dependency that the proxy records."},
    {"CppGetActorDependencies", GetActorDependencies, ScriptFamilyE::kGetterZero, VP_SCRIPT_ACTOR,
     "actors table?",
     "Answers the indices of the actors this actor depends on, as a {list}; nothing when there "
     "are none."},
};

}  // namespace

const ScriptLibraryC kSimProxyLibrary = {
    "simulation proxy", "RegisterSimProxyLibrary", kFunctions, {},
    "Simulation proxies record that one actor depends on another, as userdata tokens; the area "
    "lists an actor's dependencies and can draw them."};
