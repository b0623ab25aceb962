#include "host/checks.h"

#include <lua.hpp>

#include <cmath>

#include "foundation/stream_line.h"
#include "host/lua_globals.h"
#include "host/script_vm.h"

// "checks" runs inside Lua and raises Lua errors, which jump straight over C++ frames (Lua is
// built as C here). Its frames therefore hold nothing with a destructor: texts are C strings
// and string views into the Lua stack, and every message is built by Lua itself.

namespace {

constexpr long kSanityLimit = 100000;

void SanityLine(const char* where) { WriteErrorLine("ERROR: sanity check fained in ", where); }

// The level given as checks' first argument, or -1 when it is not a usable number.
int LevelArgument(lua_State* state) {
  const double rounded = std::nearbyint(lua_tonumber(state, 1));
  if (!(rounded >= 0.0 && rounded < 1e6)) return -1;
  return static_cast<int>(rounded);
}

// Step through "a|b|c": the next alternative after `rest`, and whether another one follows.
struct AlternativeC {
  std::string_view text;
  bool last;
};

AlternativeC NextAlternative(std::string_view& rest) {
  const std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos) {
    AlternativeC alternative{rest, true};
    rest = std::string_view();
    return alternative;
  }
  AlternativeC alternative{rest.substr(0, bar), false};
  rest.remove_prefix(bar + 1);
  return alternative;
}

// With the value on top: whether its metatable's "__type" names an accepted type. Leaves the
// stack as it found it.
bool MetatableTypeMatches(lua_State* state, std::string_view declaration) {
  if (!lua_getmetatable(state, -1)) return false;
  lua_getfield(state, -1, "__type");
  bool accepted = false;
  if (lua_isstring(state, -1)) {
    std::size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    accepted = matches(std::string_view(text, length), declaration);
  }
  lua_pop(state, 2);
  return accepted;
}

// With the value on top: whether a function of the checkers table accepts it under one of
// the declaration's alternatives. An error inside a checker rejects that alternative.
bool CustomCheckerAccepts(lua_State* state, std::string_view declaration) {
  lua_getfield(state, LUA_REGISTRYINDEX, "checkers");
  std::string_view rest = declaration;
  for (long tried = 1;; ++tried) {
    const AlternativeC alternative = NextAlternative(rest);
    lua_pushlstring(state, alternative.text.data(), alternative.text.size());
    lua_gettable(state, -2);
    if (lua_isfunction(state, -1)) {
      lua_pushvalue(state, -3);
      if (lua_pcall(state, 1, 1, 0) == LUA_OK && lua_toboolean(state, -1)) {
        lua_pop(state, 2);
        return true;
      }
    }
    lua_pop(state, 1);
    if (alternative.last) break;
    if (tried > kSanityLimit) SanityLine("checks");
  }
  lua_pop(state, 1);
  return false;
}

// Examines one parameter (its value on top) against its declaration; pops the value when it
// passes and reports (raising) when it does not. Returns true when a custom checker accepted
// it, which ends the whole check.
bool CheckParameter(lua_State* state, int level, int argument, const char* declaration) {
  if (declaration[0] == '?') {
    if (declaration[1] == '\0' || lua_isnil(state, -1)) {
      lua_pop(state, 1);
      return false;
    }
    ++declaration;
  }
  const char* actual = luaL_typename(state, -1);
  if (matches(actual, declaration) || MetatableTypeMatches(state, declaration)) {
    lua_pop(state, 1);
    return false;
  }
  if (CustomCheckerAccepts(state, declaration)) {
    lua_pop(state, 1);
    return true;
  }
  lua_pop(state, 1);
  ReportCheckFailure(level, state, argument, declaration, actual);
}

}  // namespace

bool matches(std::string_view actual, std::string_view expected) {
  if (actual == expected) return true;
  if (expected.find('|') == std::string_view::npos) return false;
  std::string_view rest = expected;
  for (long tried = 1;; ++tried) {
    if (tried > kSanityLimit) SanityLine("matches");
    const AlternativeC alternative = NextAlternative(rest);
    if (alternative.last) return actual == alternative.text;
    if (actual.substr(0, alternative.text.size()) == alternative.text) return true;
  }
}

void ReportCheckFailure(int level, lua_State* state, int argument, const char* expected,
                        const char* actual) {
  lua_Debug record;
  const char* name = nullptr;
  if (lua_getstack(state, level, &record) && lua_getinfo(state, "n", &record)) name = record.name;
  luaL_where(state, level + 1);
  lua_pushfstring(state, " bad argument #%d to %s (%s expected, got %s)", argument,
                  name != nullptr ? name : "(null)", expected, actual);
  lua_concat(state, 2);
  WriteErrorLine("ERROR: check arguments failed");
  lua_getglobal(state, "TypeErrorHandler");
  lua_pushnumber(state, level + 1);
  lua_pushfstring(state, "bad argument: %d to %s (expected: %s, got %s", argument,
                  name != nullptr ? name : "<unresolved name>", expected, actual);
  // On failure the handler's own error replaces the message on top.
  lua_pcall(state, 2, 0, 0);
  lua_error(state);
  __builtin_unreachable();
}

int checks(lua_State* state) {
  // The release build trusts its scripts.
  if (!kChecked) return 0;
  int level = 1;
  int first = 1;
  if (lua_isnumber(state, 1)) {
    level = LevelArgument(state);
    first = 2;
  }
  lua_Debug record;
  if (level < 0 || !lua_getstack(state, level, &record)) {
    return luaL_error(state, "checks() must be called within a Lua function");
  }
  for (int argument = 1;; ++argument) {
    const int index = first + argument - 1;
    if (lua_isnoneornil(state, index)) break;
    const char* declaration = luaL_checkstring(state, index);
    if (lua_getlocal(state, &record, argument) == nullptr) lua_pushnil(state);
    if (CheckParameter(state, level, argument, declaration)) return 0;
  }
  return 0;
}

void RegisterChecks(lua_State* state) {
  lua_newtable(state);
  lua_pushvalue(state, -1);
  lua_setfield(state, LUA_REGISTRYINDEX, "checkers");
  AssignGlobalProtected(state, "checkers");
  lua_pushcfunction(state, checks);
  AssignGlobalProtected(state, "checks");
}

void RegisterChecks(ScriptVmC& wrapper) {
  if (lua_State* state = wrapper.GetVm()) RegisterChecks(state);
}
