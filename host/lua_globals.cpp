#include "host/lua_globals.h"

#include <lua.hpp>

#include "host/error_line.h"

namespace {

int GetGlobalField(lua_State* state) {
  lua_getglobal(state, lua_tostring(state, 1));
  return 1;
}

int SetGlobalField(lua_State* state) {
  lua_setglobal(state, lua_tostring(state, 1));
  return 0;
}

void ReportRaised(lua_State* state) {
  WriteErrorLine("-LUA ERROR- ");
  WriteErrorLine(LuaValueText(state, -1));
  lua_pop(state, 1);
}

}  // namespace

void PushGlobalProtected(lua_State* state, const std::string& name) {
  lua_pushcfunction(state, GetGlobalField);
  lua_pushlstring(state, name.data(), name.size());
  if (lua_pcall(state, 1, 1, 0) == LUA_OK) return;
  ReportRaised(state);
  lua_pushnil(state);
}

bool AssignGlobalProtected(lua_State* state, const std::string& name) {
  lua_pushcfunction(state, SetGlobalField);
  lua_pushlstring(state, name.data(), name.size());
  lua_pushvalue(state, -3);
  const bool assigned = lua_pcall(state, 2, 0, 0) == LUA_OK;
  if (!assigned) ReportRaised(state);
  lua_pop(state, 1);
  return assigned;
}

std::string LuaValueText(lua_State* state, int index) {
  const int type = lua_type(state, index);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return luaL_typename(state, index);
  std::size_t length = 0;
  const char* text = lua_tolstring(state, index, &length);
  return std::string(text, length);
}
