/*
 * Each helper pushes a small C function and its arguments and runs it under lua_pcall. On error it
 * prints the message and pops it, so the stack always ends at the height the header documents.
 */
#include "host/lua_globals.h"

#include <lua.hpp>

#include "foundation/stream_line.h"

namespace {

int GetGlobalField(lua_State* state) {
  lua_getglobal(state, lua_tostring(state, 1));
  return 1;
}

int SetGlobalField(lua_State* state) {
  lua_setglobal(state, lua_tostring(state, 1));
  return 0;
}

// What tostring gives; run protected, since a __tostring may raise or return a non-string.
int ToText(lua_State* state) {
  luaL_tolstring(state, 1, nullptr);
  return 1;
}

void ReportRaised(lua_State* state) {
  WriteUncountedErrorLine("-LUA ERROR- ");
  WriteUncountedErrorLine(LuaValueText(state, -1));
  lua_pop(state, 1);
}

}  // namespace

void PushGlobalProtected(lua_State* state, const std::string& name) {
  lua_pushcfunction(state, GetGlobalField);
  lua_pushlstring(state, name.data(), name.size());
  // The stack grows by one either way: ReportRaised pops the error message, and nil takes its
  // place.
  if (lua_pcall(state, 1, 1, 0) == LUA_OK) return;
  ReportRaised(state);
  lua_pushnil(state);
}

bool AssignGlobalProtected(lua_State* state, const std::string& name) {
  lua_pushcfunction(state, SetGlobalField);
  lua_pushlstring(state, name.data(), name.size());
  // Copies the value, which sits below the function and the name, as the third argument. The
  // original is popped after the call whether or not it succeeded, so the net stack change is -1.
  lua_pushvalue(state, -3);
  const bool assigned = lua_pcall(state, 2, 0, 0) == LUA_OK;
  if (!assigned) ReportRaised(state);
  lua_pop(state, 1);
  return assigned;
}

std::string LuaValueText(lua_State* state, int index) {
  const int type = lua_type(state, index);
  std::size_t length = 0;
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    const char* text = lua_tolstring(state, index, &length);
    return std::string(text, length);
  }
  // Only tables and userdata can carry a __tostring; a state that is panicking takes no calls.
  if ((type == LUA_TTABLE || type == LUA_TUSERDATA) && lua_status(state) == LUA_OK &&
      lua_checkstack(state, 2)) {
    // Made absolute before anything is pushed, since a negative index would otherwise shift by the
    // two pushed values.
    const int absolute = lua_absindex(state, index);
    lua_pushcfunction(state, ToText);
    lua_pushvalue(state, absolute);
    if (lua_pcall(state, 1, 1, 0) == LUA_OK) {
      const char* text = lua_tolstring(state, -1, &length);
      std::string result(text, length);
      lua_pop(state, 1);
      return result;
    }
    // Pops the error message of the failed call before falling back to the type name.
    lua_pop(state, 1);
  }
  // Also reached when the stack has no room or the state is not LUA_OK.
  return luaL_typename(state, index);
}
