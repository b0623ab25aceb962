#pragma once
// The one helper header of the script bindings: reading arguments, reading the script userdata,
// pushing results and tables, and the result families. A binding is a plain body `int
// Body(lua_State*, const char* label)`; its Lua name, its report label and its family are a row of
// its library's table (script_api/manifest.h), so per-function quirks stay data.
//
// Arguments are read from the top of the stack, so the last Lua argument is read first. A
// failed read is reported by its reader and leaves the local at its default; a value of the
// wrong type stays on the stack, so every later read of the call fails too. Results are the top
// values of the stack, which is why leftovers of failed reads never disturb them. Nothing here
// raises a Lua error.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/handle.h"
#include "foundation/ref.h"
#include "foundation/vector.h"
#include "host/script_args.h"
#include "host/script_peek.h"
#include "script_api/userdata.h"

class ActorC;
class AreaC;
class ObjectC;

using ScriptBodyFn = int (*)(lua_State* state, const char* label);

// What a body returns when it failed: the caller then pushes its row's failure result, so a
// body never decides that result itself and cannot disagree with its row.
inline constexpr int kScriptFailure = -1;

// What a function leaves as its results (the count it returns). The table of families
// (ScriptFamilies) says what each pushes on failure; bodies, the reference and the sweep read it.
enum class ScriptFamilyE {
  kAction,              // nothing on success, the number 0 on failure
  kSilentAction,        // nothing on success and on failure
  kGetter,              // its results on success, nothing on failure
  kGetterZero,          // its results on success, the number 0 on failure
  kGetterPlaceholders,  // its results on success, as many placeholders (0, false, "") on failure
  kTrueOnFailure,       // its results (often none) on success, the boolean true on failure
  kMinusOneOnFailure,   // its results (an index, or none) on success, the number -1 on failure
  kNoFailure,           // always its results, computed from whatever was read
};

// The value a family pushes on failure.
enum class ScriptFailureE { kNothing, kZero, kTrue, kMinusOne, kPlaceholders, kNever };

struct ScriptFamilyC {
  ScriptFamilyE family;
  const char* name;  // as the reference names it
  ScriptFailureE failure;
  const char* reference;  // the failure result in the reference; null when there is none
};

// Every family, in the order of ScriptFamilyE.
std::span<const ScriptFamilyC> ScriptFamilies();
const ScriptFamilyC& FamilyOf(ScriptFamilyE family);

// Pushes the family's failure result and returns its count. `results` is the row's result
// list ("name type, ..."), from which placeholders take their types.
int PushFailureResult(lua_State* state, ScriptFamilyE family, const char* results);

// An action's ending: nothing when it was applied, the failure result when not.
inline int ActionResult(bool applied) { return applied ? 0 : kScriptFailure; }

// Runs a body outside a row (a class's method table binds plain Lua functions): its results, or
// the family's failure result when it failed. Families whose failure needs the result list
// (placeholders) are not for this.
template <ScriptBodyFn Body, ScriptFamilyE Family>
int CallScriptBody(lua_State* state, const char* label) {
  const int results = Body(state, label);
  return results >= 0 ? results : PushFailureResult(state, Family, "");
}

// ---- Reading ---------------------------------------------------------------------------------

// Reads the arguments named in Lua order, the last first. Every read is attempted; true when
// all succeeded.
template <class... Ts>
bool ReadArgs(lua_State* state, const char* label, Ts&... values) {
  // Float arguments that are all numbers cannot fail a read: take them in one pass, as the
  // readers would, and pop them together. This is most calls, and it keeps a binding's cost
  // near that of a bare function.
  if constexpr (sizeof...(Ts) > 0 && (std::is_same_v<Ts, float> && ...)) {
    constexpr int n = static_cast<int>(sizeof...(Ts));
    if (lua_gettop(state) >= n) {
      // Nothing is stored unless every value was read: a failed read leaves its value alone.
      int index = -n;
      bool all = true;
      float read[n];
      for (float& value : read) {
        if (!PeekFloat(state, index++, value)) {
          all = false;
          break;
        }
      }
      if (all) {
        const float* next = read;
        ((values = *next++), ...);
        lua_pop(state, n);
        return true;
      }
    }
  }
  std::tuple<Ts&...> refs(values...);
  bool ok = true;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((ok = ScriptPop(state, std::get<sizeof...(Ts) - 1 - I>(refs), label) && ok), ...);
  }
  (std::index_sequence_for<Ts...>{});
  return ok;
}

// A point (x, y) in Lua order: y is read first, and x only when y was.
template <class T>
bool ReadPair(lua_State* state, const char* label, T& x, T& y) {
  return ScriptPop(state, y, label) && ScriptPop(state, x, label);
}

// ---- Pushing ---------------------------------------------------------------------------------

// The one push API of the bindings. Each PushValue pushes one value or, for the point and pair
// forms, its two numbers, and returns how many it pushed. Lists become tables with keys 1 to n.
inline int PushValue(lua_State* state, float value) {
  lua_pushnumber(state, value);
  return 1;
}
inline int PushValue(lua_State* state, double value) {
  lua_pushnumber(state, value);
  return 1;
}
inline int PushValue(lua_State* state, int value) {
  lua_pushnumber(state, value);
  return 1;
}
inline int PushValue(lua_State* state, unsigned int value) {
  lua_pushnumber(state, value);
  return 1;
}
inline int PushValue(lua_State* state, bool value) {
  lua_pushboolean(state, value);
  return 1;
}
inline int PushValue(lua_State* state, const char* value) {
  lua_pushstring(state, value);
  return 1;
}
inline int PushValue(lua_State* state, const std::string& value) {
  PushString(state, value);
  return 1;
}
inline int PushValue(lua_State* state, const Vector2& value) {
  PushVector2(state, value);
  return 2;
}
template <class A, class B>
int PushValue(lua_State* state, const std::pair<A, B>& value) {
  return PushValue(state, value.first) + PushValue(state, value.second);
}
template <class... Ts>
int PushValue(lua_State* state, const std::tuple<Ts...>& values) {
  return std::apply([&](const Ts&... v) { return (0 + ... + PushValue(state, v)); }, values);
}
// Unsigned lists are ids: they arrive as signed 32-bit numbers, as PushUintVector writes them.
inline int PushValue(lua_State* state, const std::vector<unsigned int>& values) {
  lua_createtable(state, static_cast<int>(values.size()), 0);
  PushUintVector(state, values);
  return 1;
}
template <class T>
int PushValue(lua_State* state, const std::vector<T>& values);

// Pushes the results in order and returns their count.
template <class... Rs>
int Push(lua_State* state, const Rs&... results) {
  return (0 + ... + PushValue(state, results));
}

// ---- Tables ----------------------------------------------------------------------------------

// A list (keys 1 to n) of numbers, booleans or strings.
template <class T>
int PushList(lua_State* state, std::span<const T> values) {
  lua_createtable(state, static_cast<int>(values.size()), 0);
  int key = 0;
  for (const T& value : values) {
    PushValue(state, value);
    lua_rawseti(state, -2, ++key);
  }
  return 1;
}
template <class T>
int PushValue(lua_State* state, const std::vector<T>& values) {
  return PushList<T>(state, values);
}
inline int PushStringList(lua_State* state, const std::vector<std::string>& values) {
  return PushList<std::string>(state, values);
}

// Sets table.key = value in the table on top (value one Lua value).
template <class T>
void SetField(lua_State* state, const char* key, const T& value) {
  PushValue(state, value);
  lua_setfield(state, -2, key);
}

// A record table: PushRecord(state, "pointX", x, "isEntry", true, ...).
template <class... KeysAndValues>
int PushRecord(lua_State* state, const KeysAndValues&... fields) {
  static_assert(sizeof...(fields) % 2 == 0, "keys and values come in pairs");
  lua_createtable(state, 0, static_cast<int>(sizeof...(fields) / 2));
  const char* key = nullptr;
  auto one = [&](const auto& item) {
    if constexpr (std::is_convertible_v<decltype(item), const char*>) {
      if (key == nullptr) {
        key = item;
        return;
      }
    }
    SetField(state, key, item);
    key = nullptr;
  };
  (one(fields), ...);
  return 1;
}

// The host address of a hit: an actor index and an object index.
struct ScriptHitPairC {
  int actIndex = 0;
  int obIndex = 0;
};

// The pair table of the physics queries: the k-th pair (k from 0) at keys 2k (actor index) and
// 2k + 1 (object index), so the first pair sits at keys 0 and 1; "numHits" holds the count.
int PushPairTable(lua_State* state, std::span<const ScriptHitPairC> pairs);

// A numbered list of records: key n (from 1) holds the table `pushRecord(n - 1)` pushes, and
// "numHits" the count.
template <class PushRecordFn>
int PushHitList(lua_State* state, std::size_t count, PushRecordFn pushRecord) {
  lua_createtable(state, static_cast<int>(count), 1);
  for (std::size_t i = 0; i < count; ++i) {
    pushRecord(i);
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  SetField(state, "numHits", static_cast<unsigned int>(count));
  return 1;
}

// One run of records of one unique id (a projectile's hits in one step): records `first` to
// `first + count - 1` of the caller's record list.
struct ScriptRunC {
  uint32_t uniqueId = 0;
  uint32_t index = 0;
  std::size_t first = 0;
  std::size_t count = 0;
};

// The run tables: an outer table keyed by each run's unique id, whose run table holds the run's
// records at keys 1 to n (each the table `pushRecord(recordIndex)` pushes), "index" the run's
// index and "numHits" n.
template <class PushRecordFn>
int PushRunTables(lua_State* state, std::span<const ScriptRunC> runs, PushRecordFn pushRecord) {
  lua_createtable(state, 0, static_cast<int>(runs.size()));
  for (const ScriptRunC& run : runs) {
    lua_pushnumber(state, run.uniqueId);
    PushHitList(state, run.count, [&](std::size_t i) { pushRecord(run.first + i); });
    SetField(state, "index", run.index);
    lua_settable(state, -3);
  }
  return 1;
}

// The label under which the no-result bodies with the stack check report.
inline constexpr const char* kNoRetLabel = "LuaFuncNoRet";

// The ending of the no-result bodies that check the stack: applied, they print the "STOP" line
// when any value is left below and return nothing; otherwise the failure result.
int NoResultWithStackCheck(lua_State* state, bool applied);

// ---- Areas -----------------------------------------------------------------------------------

// Reads envIndex (unsigned) and returns the world's area, or a null reference after reporting
// " area accessed was not valid in call to: " + label under "GetAreaSafe". A failed read leaves
// envIndex 0, so the lookup still runs: area 0 answers.
RefC<AreaC> GetAreaSafe(lua_State* state, const char* label);

// ---- Actor and object addresses -------------------------------------------------------------

// The indices a resolver read, which the caller quotes in its own messages. An index whose read
// failed keeps the value it had, so callers start from 0.
struct ScriptAddressC {
  int envIndex = 0;
  int actIndex = 0;
  int obIndex = 0;
  // False after a resolver when one of its index reads failed (missing, wrong type, no integer):
  // such an address may still resolve, to the indices' defaults, so a body that acts only on
  // complete reads must test this as well as the lookup's result.
  bool indicesRead = true;
};

// What an operation of a row may ask for besides its values: the row's label, under which it
// reports, and the indices its lookup read.
struct ScriptCallC {
  const char* label;
  const ScriptAddressC& address;
};

// Which indices a report quotes after the label.
enum class QuotedIndicesE { kNone, kEnvAct, kEnvActOb };

// Reports under `reporter`: message + label [+ " envIndex: " e " actIndex: " a [" obIndex: " o]].
void ReportAddress(const char* reporter, const char* message, const char* label,
                   const ScriptAddressC& address, QuotedIndicesE quotes);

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
RefC<ObjectC> GetObjectActorPairSafe(lua_State* state, const char* caller, ScriptAddressC& address,
                                     HandleC<ActorC>& actor);
