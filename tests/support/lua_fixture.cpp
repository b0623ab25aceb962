/*
 * Implements the Lua test fixture: chunk and file runners that put the stack back as they found it
 * and turn Lua errors into non-fatal test failures, and LuaTest, whose constructor starts the VM
 * and loads dump.lua before any test body runs. Eval wraps an expression in dump() and returns its
 * text. RunScript and RunExpectScript run an expect.lua file, then read the global `failures`
 * table it filled. The target's Lua files are reached through a link that is made on first use.
 */
#include "tests/support/lua_fixture.h"

#include <lua.hpp>

#include <cstdlib>
#include <filesystem>

namespace vptest {
namespace {

// Lua shortens long chunk names in its messages, and the tests compare whole messages: reach the
// Lua files through a short link in the temporary folder, whatever the depth of the checkout.
class ShortFixtureLinkC {
 public:
  ShortFixtureLinkC() {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array. If it fails,
    // dir_ stays empty, the real folder is used, and the destructor removes nothing.
    char pattern[] = "/tmp/vplXXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      path_ = kTestLuaFolder;
      return;
    }
    dir_ = pattern;
    path_ = dir_ + "/f";
    std::error_code error;
    std::filesystem::create_directory_symlink(kTestLuaFolder, path_, error);
    if (error) path_ = kTestLuaFolder;
  }
  ~ShortFixtureLinkC() {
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

std::string SupportScript(const std::string& name) {
  return std::string(VORPANE_SUPPORT_LUA) + "/" + name;
}

}  // namespace

std::string LuaFixture(const std::string& name) {
  // This function-local static is made on the first call, and its link is removed at program exit.
  static const ShortFixtureLinkC link;
  return link.Path() + "/" + name;
}

void RunLua(lua_State* state, const std::string& code) {
  // Restoring the saved top drops the error message and any values the chunk returned.
  const int top = lua_gettop(state);
  if (luaL_dostring(state, code.c_str()) != LUA_OK) {
    ADD_FAILURE() << "chunk failed: " << lua_tostring(state, -1);
  }
  lua_settop(state, top);
}

LuaTest::LuaTest() {
  vm_.Initialize();
  // dump.lua must be loaded here, because Eval calls its dump() global.
  Run("dofile('" + SupportScript("dump.lua") + "')");
}

LuaTest::~LuaTest() { vm_.Release(); }

std::string LuaTest::Eval(const std::string& expression) {
  const int top = lua_gettop(L());
  std::string text;
  // For example, Eval("1+1") runs "return dump(1+1)", and the string that dump leaves on the stack
  // becomes the result.
  if (luaL_dostring(L(), ("return dump(" + expression + ")").c_str()) == LUA_OK) {
    text = lua_tostring(L(), -1);
  } else {
    ADD_FAILURE() << "expression failed: " << lua_tostring(L(), -1);
  }
  lua_settop(L(), top);
  return text;
}

void LuaTest::UseExpectations() { Run("dofile('" + SupportScript("expect.lua") + "')"); }

std::string RunExpectScript(lua_State* state, const std::string& path) {
  const int top = lua_gettop(state);
  std::string failures;
  if (luaL_dofile(state, path.c_str()) != LUA_OK) {
    failures = std::string("script failed: ") + lua_tostring(state, -1);
  } else {
    // When the file never set `failures`, the fallback table gives the text "expect.lua not
    // loaded" instead of "", so the test cannot pass silently.
    luaL_dostring(state, "return table.concat(failures or {'expect.lua not loaded'}, '\\n')");
    failures = lua_tostring(state, -1);
  }
  lua_settop(state, top);
  return failures;
}

std::string LuaTest::RunScript(const std::string& name) {
  return RunExpectScript(L(), std::string(kTestLuaFolder) + "/" + name);
}

std::string LuaTest::TakeConsole() {
  std::string text = out_.Text();
  out_.Clear();
  return text;
}

}  // namespace vptest
