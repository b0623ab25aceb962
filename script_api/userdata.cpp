#include "script_api/userdata.h"

#include <iostream>

#include "foundation/stream_line.h"
#include "foundation/streams.h"
#include "host/script_args.h"

namespace {

// What precedes the object in a userdata's memory. Lua aligns that memory for pointers, so the
// object after the tag is too.
struct TagC {
  const ScriptUserDataKindC* kind;  // null once the object was released
};

constexpr const ScriptUserDataKindC* kKinds[] = {&kGraphUserData, &kCurveUserData,
                                                 &kNavPathUserData, &kSimProxyUserData};

// The tag of the value at `index` when it is a full userdata of the kind's exact size; only then
// may its first word be read at all.
TagC* TagOf(lua_State* state, int index, const ScriptUserDataKindC& kind) {
  if (lua_type(state, index) != LUA_TUSERDATA ||
      lua_rawlen(state, index) != sizeof(TagC) + kind.size)
    return nullptr;
  return static_cast<TagC*>(lua_touserdata(state, index));
}

// The finaliser of every kind that holds resources. It is reached through a metatable, which any
// value may carry, so the value has to prove its kind like any argument.
int CollectScriptUserData(lua_State* state) {
  for (const ScriptUserDataKindC* kind : kKinds) {
    TagC* tag = TagOf(state, 1, *kind);
    if (tag == nullptr || tag->kind != kind || kind->release == nullptr) continue;
    tag->kind = nullptr;
    kind->release(tag + 1);
    break;
  }
  return 0;
}

// The registry key of the set of metatable names that scripts gave their own userdata.
const char kScriptNamesKey = 0;

// Pushes the set, made on first use.
void PushScriptNames(lua_State* state) {
  lua_rawgetp(state, LUA_REGISTRYINDEX, &kScriptNamesKey);
  if (lua_istable(state, -1)) return;
  lua_pop(state, 1);
  lua_newtable(state);
  lua_pushvalue(state, -1);
  lua_rawsetp(state, LUA_REGISTRYINDEX, &kScriptNamesKey);
}

bool IsScriptName(lua_State* state, const std::string& name) {
  PushScriptNames(state);
  lua_getfield(state, -1, name.c_str());
  const bool named = lua_toboolean(state, -1) != 0;
  lua_pop(state, 2);
  return named;
}

void AddScriptName(lua_State* state, const std::string& name) {
  PushScriptNames(state);
  lua_pushboolean(state, 1);
  lua_setfield(state, -2, name.c_str());
  lua_pop(state, 1);
}

// True when userdata that scripts name may not take the metatable name.
bool IsEngineMetatableName(lua_State* state, const std::string& name) {
  for (const ScriptUserDataKindC* kind : kKinds)
    if (*kind->metatable != '\0' && name == kind->metatable) return true;
  // Whatever else the registry holds under the name belongs to a library (io's "FILE*", the
  // file-system library's), unless a script's userdata took the name first.
  luaL_getmetatable(state, name.c_str());
  const bool taken = !lua_isnil(state, -1);
  lua_pop(state, 1);
  return taken && !IsScriptName(state, name);
}

void* Make(lua_State* state, const ScriptUserDataKindC& kind, const std::string& metatable) {
  // The finaliser must be in the metatable before the first userdata gets it, or Lua never marks
  // that userdata for collection.
  if (kind.release != nullptr && !metatable.empty()) {
    if (luaL_newmetatable(state, metatable.c_str()) != 0) {
      std::cout << "Creating new metatable: " << metatable << std::endl;
      lua_pushcfunction(state, CollectScriptUserData);
      lua_setfield(state, -2, "__gc");
    }
    lua_pop(state, 1);
  }
  auto* tag =
      static_cast<TagC*>(NewUserDataWithMetatable(sizeof(TagC) + kind.size, metatable, state));
  tag->kind = &kind;
  return tag + 1;
}

}  // namespace

void* NewScriptUserData(lua_State* state, const ScriptUserDataKindC& kind) {
  return Make(state, kind, kind.metatable);
}

void* NewScriptUserData(lua_State* state, const ScriptUserDataKindC& kind,
                        const std::string& metatable) {
  // The registry knows the name up to its first zero byte.
  const std::string name(metatable.c_str());
  if (!name.empty() && IsEngineMetatableName(state, name)) return nullptr;
  void* object = Make(state, kind, name);
  if (!name.empty()) AddScriptName(state, name);
  return object;
}

void* TestScriptUserData(lua_State* state, int index, const ScriptUserDataKindC& kind) {
  TagC* tag = TagOf(state, index, kind);
  return tag != nullptr && tag->kind == &kind ? tag + 1 : nullptr;
}

void* PopScriptUserData(lua_State* state, const ScriptUserDataKindC& kind, const char* label) {
  const int type = lua_gettop(state) > 0 ? lua_type(state, -1) : LUA_TNONE;
  if (type == LUA_TUSERDATA || type == LUA_TLIGHTUSERDATA) {
    if (void* object = TestScriptUserData(state, -1, kind)) {
      lua_pop(state, 1);
      return object;
    }
    // Another kind's memory, or memory the engine never tagged, must never be read as this kind:
    // refuse it like a wrong type.
    ReportError("__PopUserData", " userdata was not a ", kind.metatable,
                " made by the engine in call to: ", label);
  } else {
    void* ignored = nullptr;
    __PopUserData(state, ignored, label);  // for the reader's report
  }
  WriteErrorLine(kind.failure, label);
  return nullptr;
}
