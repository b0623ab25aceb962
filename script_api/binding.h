#pragma once
// The one helper header of the script bindings: reading arguments, reading the script userdata,
// and the result families. A binding is a plain body `int Body(lua_State*, const char* label)`;
// its Lua name, its report label and its family are a row of its library's table
// (script_api/manifest.h), so per-function quirks stay data.
//
// Arguments are read from the top of the stack, so the last Lua argument is read first. A
// failed read is reported by its reader and leaves the local at its default; a value of the
// wrong type stays on the stack, so every later read of the call fails too. Results are the top
// values of the stack, which is why leftovers of failed reads never disturb them. Nothing here
// raises a Lua error.

#include <lua.hpp>

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/handle.h"
#include "foundation/ref.h"
#include "host/script_args.h"

class ActorC;
class AreaC;
class ObjectC;

using ScriptBodyFn = int (*)(lua_State* state, const char* label);

// What a function leaves as its results (the count it returns).
enum class ScriptFamilyE {
  kAction,         // nothing on success, the number 0 on failure
  kGetter,         // its results on success, nothing on failure
  kGetterZero,     // its results on success, the number 0 on failure
  kTrueOnFailure,  // nothing on success, the boolean true on failure
  kNoFailure,      // always its results, computed from whatever was read
};

// ---- Reading ---------------------------------------------------------------------------------

// True when the n values on top are all numbers (not strings that convert to one).
inline bool TopAreNumbers(lua_State* state, int n) {
  if (lua_gettop(state) < n) return false;
  for (int i = 1; i <= n; ++i)
    if (lua_type(state, -i) != LUA_TNUMBER) return false;
  return true;
}

// Reads the arguments named in Lua order, the last first. Every read is attempted; true when
// all succeeded.
template <class... Ts>
bool ReadArgs(lua_State* state, const char* label, Ts&... values) {
  // Float arguments that are all numbers cannot fail a read: take them in one pass, as the
  // readers would, and pop them together. This is most calls, and it keeps a binding's cost
  // near that of a bare function.
  if constexpr (sizeof...(Ts) > 0 && (std::is_same_v<Ts, float> && ...)) {
    constexpr int n = static_cast<int>(sizeof...(Ts));
    if (TopAreNumbers(state, n)) {
      int index = -n;
      ((values = static_cast<float>(lua_tonumber(state, index++))), ...);
      lua_pop(state, n);
      return true;
    }
  }
  std::tuple<Ts&...> refs(values...);
  bool ok = true;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((ok = ScriptPop(state, std::get<sizeof...(Ts) - 1 - I>(refs), label) && ok), ...);
  }(std::index_sequence_for<Ts...>{});
  return ok;
}

// A point (x, y) in Lua order: y is read first, and x only when y was.
template <class T>
bool ReadPair(lua_State* state, const char* label, T& x, T& y) {
  return ScriptPop(state, y, label) && ScriptPop(state, x, label);
}

// A kind of full userdata that a library hands to scripts: its registry metatable and the line
// printed (followed by the label) when an argument is not one.
struct ScriptUserDataKindC {
  const char* metatable;
  const char* failure;
};

// Pops a userdata of that kind. Anything else fails: a non-userdata gets the reader's report, a
// userdata of another kind (another metatable, or none) is reported and stays on the stack; then
// the kind's failure line is printed and the result is null.
void* PopScriptUserData(lua_State* state, const ScriptUserDataKindC& kind, const char* label);

template <class T>
T* PopScriptUserData(lua_State* state, const ScriptUserDataKindC& kind, const char* label) {
  return static_cast<T*>(PopScriptUserData(state, kind, label));
}

// ---- Pushing ---------------------------------------------------------------------------------

inline void PushValue(lua_State* state, float value) { lua_pushnumber(state, value); }
inline void PushValue(lua_State* state, double value) { lua_pushnumber(state, value); }
inline void PushValue(lua_State* state, int value) { lua_pushnumber(state, value); }
inline void PushValue(lua_State* state, unsigned int value) { lua_pushnumber(state, value); }
inline void PushValue(lua_State* state, bool value) { lua_pushboolean(state, value); }
inline void PushValue(lua_State* state, const std::string& value) { PushString(state, value); }
// A list, as a table with the keys 1 to n.
inline void PushValue(lua_State* state, const std::vector<unsigned int>& values) {
  lua_createtable(state, static_cast<int>(values.size()), 0);
  PushUintVector(state, values);
}

// Pushes the results in order and returns their count.
template <class... Rs>
int Push(lua_State* state, const Rs&... results) {
  (PushValue(state, results), ...);
  return static_cast<int>(sizeof...(Rs));
}

// ---- Result families -------------------------------------------------------------------------

// The failure result of actions and of getters in the kGetterZero family.
inline int PushFailureZero(lua_State* state) {
  lua_pushnumber(state, 0);
  return 1;
}

// An action's results: nothing when it was applied, the number 0 when it was not.
inline int ActionResult(lua_State* state, bool applied) {
  return applied ? 0 : PushFailureZero(state);
}

// The ending of the no-result bodies that check the stack: applied, they print the "STOP" line
// when any value is left below and return nothing; otherwise the number 0.
int NoResultWithStackCheck(lua_State* state, bool applied);

// ---- Area shapes -----------------------------------------------------------------------------

// Reads envIndex (unsigned) and returns the world's area, or a null reference after reporting
// " area accessed was not valid in call to: " + label under "GetAreaSafe". A failed read leaves
// envIndex 0, so the lookup still runs: area 0 answers.
RefC<AreaC> GetAreaSafe(lua_State* state, const char* label);

// An area setter: one value, then the area; `Operation(area, value)` only when both were found.
template <class T, auto Operation>
int AreaSetter(lua_State* state, const char* label) {
  T value{};
  const bool read = ReadArgs(state, label, value);
  const RefC<AreaC> area = GetAreaSafe(state, label);
  if (!read || area.IsNull()) return PushFailureZero(state);
  Operation(*area, value);
  return 0;
}

// An area action: `Operation(area)` when the area exists, else the number 0.
template <auto Operation>
int AreaAction(lua_State* state, const char* label) {
  const RefC<AreaC> area = GetAreaSafe(state, label);
  if (area.IsNull()) return PushFailureZero(state);
  Operation(*area);
  return 0;
}

// An area text getter: a copy of the text, or nothing when the area does not exist.
template <auto Getter>
int AreaText(lua_State* state, const char* label) {
  const RefC<AreaC> area = GetAreaSafe(state, label);
  if (area.IsNull()) return 0;
  return Push(state, std::string(Getter(*area)));
}

// ---- Actor and object addresses -------------------------------------------------------------

// The indices a resolver read, which the caller quotes in its own messages. An index whose read
// failed keeps the value it had, so callers start from 0.
struct ScriptAddressC {
  int envIndex = 0;
  int actIndex = 0;
  int obIndex = 0;
};

// Each resolver reads its indices with PopInteger under `caller`, the last argument first, and
// walks world, area, actor set and actor. The first step that finds nothing is reported under
// the resolver's own name (" area accessed was not valid in call to: " + caller + the indices),
// after the world's, actor set's or actor's own report, and the result is empty. Nothing raises.
// An index that is a number without an integer value (NaN, infinite, beyond the int range) names
// nothing: after the reader's report its step fails at once, rather than resolving the thing at
// the index the address started with.

// Reads actIndex, envIndex; the actor's handle or a null handle.
HandleC<ActorC> GetActorSafe(lua_State* state, const char* caller, ScriptAddressC& address);

// Reads obIndex, actIndex, envIndex; the object or a null reference. The reference points into
// the actor's object list and lasts until the actor next appends an object.
RefC<ObjectC> GetObjectSafe(lua_State* state, const char* caller, ScriptAddressC& address);

// As GetObjectSafe, reporting under "GetObjectActorPairSafe"; on success `actor` also receives
// the object's actor (it is left alone otherwise).
RefC<ObjectC> GetObjectActorPairSafe(lua_State* state, const char* caller,
                                     ScriptAddressC& address, HandleC<ActorC>& actor);
