/*
 * Builds fixture paths through one short symlink that is made on first use and removed when the
 * process ends, and implements the LuaTest helpers. Run and Eval each put the Lua stack back to
 * the height they found, so a failing chunk cannot leave values behind for the next check.
 */
#include "tests/host/lua/lua_fixture.h"

#include <lua.hpp>

#include <cstdlib>
#include <filesystem>

namespace vptest {
namespace {

// Lua shortens long chunk names in its messages, and the tests compare whole messages: reach the
// fixtures through a short link in the temporary folder, whatever the depth of the checkout.
class ShortFixtureLinkC {
 public:
  ShortFixtureLinkC() {
    char pattern[] = "/tmp/vplXXXXXX";
    // If no temporary folder can be made, the real fixture folder is used, and messages then carry
    // its full path.
    if (mkdtemp(pattern) == nullptr) {
      path_ = VORPANE_LUA_FIXTURES;
      return;
    }
    dir_ = pattern;
    path_ = dir_ + "/f";
    std::error_code error;
    std::filesystem::create_directory_symlink(VORPANE_LUA_FIXTURES, path_, error);
    if (error) path_ = VORPANE_LUA_FIXTURES;
  }
  ~ShortFixtureLinkC() {
    // An empty dir_ means mkdtemp failed, so there is nothing to remove.
    if (dir_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    std::filesystem::remove(dir_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

}  // namespace

std::string LuaFixture(const std::string& name) {
  // As a function-local static, the link is made by the first LuaFixture call, before dofile in
  // the LuaTest constructor, and is destroyed at process exit.
  static const ShortFixtureLinkC link;
  return link.Path() + "/" + name;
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
