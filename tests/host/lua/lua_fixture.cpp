#include "tests/host/lua/lua_fixture.h"

#include <lua.hpp>

namespace vptest {

std::string LuaFixture(const std::string& name) {
  return std::string(VORPANE_LUA_FIXTURES) + "/" + name;
}

LuaTest::LuaTest() {
  vm_.Initialize();
  Run("dofile('" + LuaFixture("dump.lua") + "')");
}

LuaTest::~LuaTest() { vm_.Release(); }

void LuaTest::Run(const std::string& code) {
  const int top = lua_gettop(L());
  if (luaL_dostring(L(), code.c_str()) != LUA_OK) {
    ADD_FAILURE() << "chunk failed: " << lua_tostring(L(), -1);
  }
  lua_settop(L(), top);
}

std::string LuaTest::Eval(const std::string& expression) {
  const int top = lua_gettop(L());
  std::string text;
  if (luaL_dostring(L(), ("return dump(" + expression + ")").c_str()) == LUA_OK) {
    text = lua_tostring(L(), -1);
  } else {
    ADD_FAILURE() << "expression failed: " << lua_tostring(L(), -1);
  }
  lua_settop(L(), top);
  return text;
}

std::string LuaTest::TakeConsole() {
  std::string text = out_.Text();
  out_.Clear();
  return text;
}

}  // namespace vptest
