// Simulation proxies: script-held tokens for "actor A depends on actor B" in an area's actor
// set. Creating one adds a counted edge to the actor cache's dependency graph, killing it takes
// the edge away again. The proxy is a small userdata carrying both actors' ids, with whatever
// metatable the script names; the engine keeps no list of proxies that scripts can see.
//
// A value handed back as a proxy must be one this library made, and is recognised as such by its
// engine-written tag, never by the metatable the script chose: a foreign userdata (or a proxy of
// another area) is reported like a missing one and never read. For the same reason a proxy never
// takes a metatable name that the engine's own userdata or libraries use.

#include <new>

#include "foundation/stream_line.h"
#include "foundation/unique_id.h"
#include "script_api/component_binding.h"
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

// The record and the area it was made in, which is the only area whose actors it names.
struct ProxyC {
  SimplexRecordC record;
  int32_t area;
};

}  // namespace

constexpr ScriptUserDataKindC kSimProxyUserData = MakeScriptUserDataKind<ProxyC>("", "");

namespace {

// Pops the value on top when it is a userdata; only a proxy this library made gives a record.
// Anything else gets the userdata reader's report and stays.
const ProxyC* PopProxy(lua_State* state, const char* label) {
  if (lua_gettop(state) == 0 || lua_type(state, -1) != LUA_TUSERDATA) {
    void* ignored = nullptr;
    __PopUserData(state, ignored, label);
    return nullptr;
  }
  const auto* proxy = static_cast<const ProxyC*>(TestScriptUserData(state, -1, kSimProxyUserData));
  lua_pop(state, 1);
  return proxy;
}

int CreateSimProxy(lua_State* state, const char* label) {
  std::string metatable;
  ReadArgs(state, label, metatable);
  ScriptAddressC addressA;
  ScriptAddressC addressB;
  const HandleC<ActorC> actorA = GetActorSafe(state, label, addressA);
  const HandleC<ActorC> actorB = GetActorSafe(state, label, addressB);
  if (!actorA.IsValid())
    WriteErrorLine("ERROR: actor A was not valid in call to LuaCreateSimProxy");
  if (!actorB.IsValid())
    WriteErrorLine("ERROR: actor B was not valid in call to LuaCreateSimProxy");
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
  void* memory = NewScriptUserData(state, kSimProxyUserData, metatable);
  if (memory == nullptr) {
    WriteErrorLine(
        "ERROR: metatable ", metatable.c_str(),
        " belongs to the engine and cannot be given to a proxy in call to LuaCreateSimProxy");
    return kScriptFailure;
  }
  const SimplexRecordC record = {
      static_cast<int32_t>(GetNewUniqueId(addressB.envIndex)),
      static_cast<int32_t>(actorA->GetUniqueId()), static_cast<int32_t>(actorA.index),
      static_cast<int32_t>(actorB->GetUniqueId()), static_cast<int32_t>(actorB.index)};
  new (memory) ProxyC{record, addressB.envIndex};
  area->GetActorSet()->AddDependency(actorA, actorB);
  return 1;
}

// What the kill addresses: the proxy on top and the area index under it, answered only when the
// proxy was made in that area (a proxy of another area names no actors of this one).
struct AreaProxyKindC {
  static const ProxyC* Resolve(lua_State* state, const char* label, ScriptAddressC&) {
    const ProxyC* proxy = PopProxy(state, label);
    unsigned int envIndex = 0;
    PopUnsignedInteger(state, envIndex, label);
    if (proxy == nullptr || static_cast<unsigned int>(proxy->area) != envIndex) {
      WriteErrorLine("ERROR: simproxy was not valid in call to LuaKillSimProxy");
      return nullptr;
    }
    return proxy;
  }
};
constexpr AreaProxyKindC kAreaProxyKind{};

// Handles rebuilt from a record find nothing once their actors are gone: the kill then changes
// nothing and says nothing.
bool KillSimProxy(const ProxyC& proxy) {
  const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(proxy.area));
  if (area.IsNull()) {
    WriteErrorLine("ERROR: area was not valid in call to LuaKillSimProxy");
    return false;
  }
  ActorSetC& actors = *area->GetActorSet();
  const SimplexRecordC& record = proxy.record;
  const HandleC<ActorC> a =
      actors.GetActorHandleWithHostId({static_cast<uint32_t>(record.dependentUniqueId),
                                       static_cast<uint32_t>(record.dependentIndex)});
  const HandleC<ActorC> b = actors.GetActorHandleWithHostId(
      {static_cast<uint32_t>(record.targetUniqueId), static_cast<uint32_t>(record.targetIndex)});
  if (a.IsValid() && b.IsValid()) actors.RemoveDependency(a, b);
  return true;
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
    {"CppKillSimProxy", ComponentActionDefaults<kAreaProxyKind, KillSimProxy>,
     ScriptFamilyE::kAction, "envIndex unsigned, proxy userdata", "",
     "Removes the dependency that the proxy records."},
    {"CppGetActorDependencies", GetActorDependencies, ScriptFamilyE::kGetterZero, VP_SCRIPT_ACTOR,
     "actors table?",
     "Answers the indices of the actors this actor depends on, as a {list}; nothing when there "
     "are none."},
};

}  // namespace

const ScriptLibraryC kSimProxyLibrary = {
    "simulation proxy",
    "RegisterSimProxyLibrary",
    kFunctions,
    {},
    "Simulation proxies record that one actor depends on another, as userdata tokens; the area "
    "lists an actor's dependencies and can draw them."};
