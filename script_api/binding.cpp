#include "script_api/binding.h"

#include <cstring>
#include <string_view>

#include "foundation/scalar.h"
#include "foundation/streams.h"
#include "world/actor.h"
#include "world/area.h"
#include "world/world.h"

namespace {

constexpr ScriptFamilyC kFamilies[] = {
    {ScriptFamilyE::kAction, "action", ScriptFailureE::kZero, "0"},
    {ScriptFamilyE::kSilentAction, "action without a failure result", ScriptFailureE::kNothing,
     "nothing"},
    {ScriptFamilyE::kGetter, "getter", ScriptFailureE::kNothing, "nothing"},
    {ScriptFamilyE::kGetterZero, "getter", ScriptFailureE::kZero, "0"},
    {ScriptFamilyE::kGetterPlaceholders, "getter", ScriptFailureE::kPlaceholders,
     "placeholders (0, false, \"\")"},
    {ScriptFamilyE::kTrueOnFailure, "true on failure", ScriptFailureE::kTrue, "true"},
    {ScriptFamilyE::kMinusOneOnFailure, "-1 on failure", ScriptFailureE::kMinusOne, "-1"},
    {ScriptFamilyE::kNoFailure, "no failure", ScriptFailureE::kNever, nullptr},
};

// One placeholder for each result of a "name type, ..." list: false for booleans, "" for
// strings, 0 for everything else.
int PushPlaceholders(lua_State* state, const char* results) {
  int count = 0;
  for (const char* entry = results; *entry != '\0';) {
    const char* end = std::strchr(entry, ',');
    const std::string_view item(entry,
                                end ? static_cast<std::size_t>(end - entry) : std::strlen(entry));
    const std::string_view type = item.substr(item.rfind(' ') + 1);
    if (type == "boolean") {
      lua_pushboolean(state, 0);
    } else if (type == "string") {
      lua_pushstring(state, "");
    } else {
      lua_pushnumber(state, 0);
    }
    ++count;
    entry = end ? end + 2 : entry + item.size();
  }
  return count;
}

}  // namespace

std::span<const ScriptFamilyC> ScriptFamilies() { return kFamilies; }

const ScriptFamilyC& FamilyOf(ScriptFamilyE family) {
  return kFamilies[static_cast<std::size_t>(family)];
}

int PushFailureResult(lua_State* state, ScriptFamilyE family, const char* results) {
  switch (FamilyOf(family).failure) {
    case ScriptFailureE::kZero: lua_pushnumber(state, 0); return 1;
    case ScriptFailureE::kTrue: lua_pushboolean(state, 1); return 1;
    case ScriptFailureE::kMinusOne: lua_pushnumber(state, -1); return 1;
    case ScriptFailureE::kPlaceholders: return PushPlaceholders(state, results);
    case ScriptFailureE::kNothing:
    case ScriptFailureE::kNever: return 0;
  }
  return 0;
}

int PushPairTable(lua_State* state, std::span<const ScriptHitPairC> pairs) {
  lua_createtable(state, static_cast<int>(pairs.size() * 2), 1);
  int key = 0;
  for (const ScriptHitPairC& pair : pairs) {
    lua_pushnumber(state, pair.actIndex);
    lua_rawseti(state, -2, key++);
    lua_pushnumber(state, pair.obIndex);
    lua_rawseti(state, -2, key++);
  }
  SetField(state, "numHits", static_cast<unsigned int>(pairs.size()));
  return 1;
}

int NoResultWithStackCheck(lua_State* state, bool applied) {
  if (!applied) return kScriptFailure;
  CheckStackTop(state, 0);
  return 0;
}

RefC<AreaC> GetAreaSafe(lua_State* state, const char* label) {
  unsigned int envIndex = 0;
  PopUnsignedInteger(state, envIndex, label);
  RefC<AreaC> area = WorldC::Instance()->GetArea(envIndex);
  if (area.IsNull()) {
    ReportError("GetAreaSafe", " area accessed was not valid in call to: ", label,
                " envIndex: ", envIndex);
  }
  return area;
}

namespace {

// True when the value on top is a number that PopInteger cannot convert: through a 32-bit float,
// as the reader narrows it, NaN, infinite or outside the int range.
bool NamesNothing(lua_State* state) {
  if (lua_gettop(state) == 0 || !lua_isnumber(state, -1)) return false;
  int unused = 0;
  return !TruncateToInt(static_cast<float>(lua_tonumber(state, -1)), unused);
}

// Reads one index; false when it names nothing (the reader has reported it). A read that fails
// in any way clears `address.indicesRead`.
bool PopIndex(lua_State* state, int& index, const char* caller, ScriptAddressC& address) {
  const bool nothing = NamesNothing(state);
  if (!PopInteger(state, index, caller)) address.indicesRead = false;
  return !nothing;
}

// Which indices named something.
struct IndexReadsC {
  bool env = true;
  bool act = true;
  bool ob = true;
};

constexpr QuotedIndicesE kActorForm = QuotedIndicesE::kEnvAct;
constexpr QuotedIndicesE kObjectForm = QuotedIndicesE::kEnvActOb;

// The steps every resolver shares: the area from the world, then the actor from its set.
// The actor set's own handle, or null after the report: copying a handle counts it in and out,
// which nearly every script call would pay for nothing. The handle lives in its area's set, and
// nothing removes an area or an actor while a script call runs on the main thread.
const HandleC<ActorC>* ActorAtAddress(const char* resolver, const char* caller,
                                      const ScriptAddressC& address, const IndexReadsC& reads,
                                      QuotedIndicesE form) {
  RefC<AreaC> area;
  // A negative index wraps to an id beyond every area, which the world reports as such.
  if (reads.env) area = WorldC::Instance()->GetArea(static_cast<uint32_t>(address.envIndex));
  if (area.IsNull()) {
    ReportAddress(resolver, " area accessed was not valid in call to: ", caller, address, form);
    return nullptr;
  }
  const HandleC<ActorC>* actor = nullptr;
  if (reads.act) actor = &area->GetActorSet()->GetActor(address.actIndex, resolver);
  if (actor == nullptr || !actor->IsValid()) {
    ReportAddress(resolver, " actor accessed was not valid in call to: ", caller, address, form);
    return nullptr;
  }
  return actor;
}

// Three integral numbers on top cannot fail a read: take them in one pass, as the readers
// would. This is nearly every call, and it keeps the lookup's cost near a bare function's.
bool ReadAddressAtOnce(lua_State* state, ScriptAddressC& address) {
  ScriptAddressC read;
  if (lua_gettop(state) < 3 || !PeekInteger(state, -1, read.obIndex) ||
      !PeekInteger(state, -2, read.actIndex) || !PeekInteger(state, -3, read.envIndex)) {
    return false;
  }
  lua_pop(state, 3);
  address = read;
  return true;
}

RefC<ObjectC> ResolveObject(lua_State* state, const char* resolver, const char* caller,
                            ScriptAddressC& address, HandleC<ActorC>* actorOut) {
  IndexReadsC reads;
  address.indicesRead = true;
  if (!ReadAddressAtOnce(state, address)) {
    reads.ob = PopIndex(state, address.obIndex, caller, address);
    reads.act = PopIndex(state, address.actIndex, caller, address);
    reads.env = PopIndex(state, address.envIndex, caller, address);
  }
  const HandleC<ActorC>* actor = ActorAtAddress(resolver, caller, address, reads, kObjectForm);
  if (actor == nullptr) return {};
  actor->DebugAssertValid();
  RefC<ObjectC> object;
  if (reads.ob) object = (*actor)->GetObjectA(address.obIndex);
  if (object.IsNull()) {
    ReportAddress(resolver, " object accessed was not valid in call to: ", caller, address,
                  kObjectForm);
    return {};
  }
  if (actorOut != nullptr) *actorOut = *actor;
  return object;
}

}  // namespace

void ReportAddress(const char* reporter, const char* message, const char* label,
                   const ScriptAddressC& address, QuotedIndicesE quotes) {
  if (quotes == QuotedIndicesE::kNone) {
    ReportError(VP_METHOD(reporter), message, label);
  } else if (quotes == QuotedIndicesE::kEnvAct) {
    ReportError(VP_METHOD(reporter), message, label, " envIndex: ", address.envIndex,
                " actIndex: ", address.actIndex);
  } else {
    ReportError(VP_METHOD(reporter), message, label, " envIndex: ", address.envIndex,
                " actIndex: ", address.actIndex, " obIndex: ", address.obIndex);
  }
}

HandleC<ActorC> GetActorSafe(lua_State* state, const char* caller, ScriptAddressC& address) {
  IndexReadsC reads;
  address.indicesRead = true;
  reads.act = PopIndex(state, address.actIndex, caller, address);
  reads.env = PopIndex(state, address.envIndex, caller, address);
  const HandleC<ActorC>* actor = ActorAtAddress("GetActorSafe", caller, address, reads, kActorForm);
  return actor != nullptr ? *actor : HandleC<ActorC>();
}

RefC<ObjectC> GetObjectSafe(lua_State* state, const char* caller, ScriptAddressC& address) {
  return ResolveObject(state, "GetObjectSafe", caller, address, nullptr);
}

RefC<ObjectC> GetObjectActorPairSafe(lua_State* state, const char* caller, ScriptAddressC& address,
                                     HandleC<ActorC>& actor) {
  return ResolveObject(state, "GetObjectActorPairSafe", caller, address, &actor);
}
