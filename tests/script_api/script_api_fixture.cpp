/*
 * Builds the two Lua fixtures. ScriptApiTest owns its own VM, loaded with the area script
 * libraries and expect.lua, with a checked global set from kChecked. AreaWorldTest writes a
 * Config.lua, initialises the shared WorldC instance, installs the area script hooks and creates
 * two areas in which Run executes chunks. Every Run restores the stack top it started with, and
 * TakeConsole returns the captured stdout and then clears it. Both fixtures put the world's script
 * grid back when torn down.
 */
#include "tests/script_api/script_api_fixture.h"

#include <lua.hpp>

#include <fstream>

#include "foundation/config.h"
#include "foundation/date_time.h"
#include "script_api/area_environment.h"
#include "script_api/manifest.h"
#include "world/world.h"

namespace vptest {

void ResetScriptGrid() {
  DatalessGridC& grid = WorldC::Instance()->GetScriptGrid();
  grid.minX = -400.0f;
  grid.minY = -160.0f;
  grid.maxX = 400.0f;
  grid.maxY = 160.0f;
  // 1600 × 640 cells over an 800 × 320 extent gives two cells per unit on each axis.
  grid.SetResolution(1600, 640);
}

ScriptApiTest::ScriptApiTest() {
  ResetScriptGrid();
  vm_.Initialize();
  BuildAreaScriptLibraries(vm_);
  Run("dofile('" + std::string(VORPANE_SCRIPT_API_LUA) + "/expect.lua')");
  // The release build's readers skip the type tests; scripts guard those cases with it.
  Run(std::string("checked = ") + (kChecked ? "true" : "false"));
  // Discards the console text printed during setup.
  TakeConsole();
}

ScriptApiTest::~ScriptApiTest() {
  vm_.Release();
  ResetScriptGrid();
}

void ScriptApiTest::Run(const std::string& code) {
  const int top = lua_gettop(L());
  if (luaL_dostring(L(), code.c_str()) != LUA_OK)
    ADD_FAILURE() << "chunk failed: " << lua_tostring(L(), -1);
  // Restores the stack whether the chunk left results or an error message.
  lua_settop(L(), top);
}

std::string ScriptApiTest::RunScript(const std::string& name) {
  const int top = lua_gettop(L());
  std::string failures;
  const std::string path = std::string(VORPANE_SCRIPT_API_LUA) + "/" + name;
  if (luaL_dofile(L(), path.c_str()) != LUA_OK) {
    failures = std::string("script failed: ") + lua_tostring(L(), -1);
  } else {
    // A script that loaded collects its failures in a global table, which is joined with newlines.
    // An empty table gives "".
    luaL_dostring(L(), "return table.concat(failures, '\\n')");
    failures = lua_tostring(L(), -1);
  }
  lua_settop(L(), top);
  return failures;
}

std::string ScriptApiTest::TakeConsole() {
  std::string text = out_.Text();
  out_.Clear();
  return text;
}

AreaWorldTest::AreaWorldTest() {
  // Writes Config.lua into the working directory before the world and its areas are set up.
  std::ofstream("Config.lua") << "workspace = 'C:\\\\Work'\ndefaultProj = 'Game'\n"
                                 "recycleDirectory = 'Recycle'\n";
  DateTimeC start;
  world_->Initialize(-1000.0f, -1000.0f, 10, 10, start);
  InstallAreaScriptHooks();
  first_ = world_->CreateArea("", nullptr);
  second_ = world_->CreateArea("", nullptr);
  // Clears the console output printed while setting up the world.
  out_.Clear();
}

AreaWorldTest::~AreaWorldTest() {
  world_->RemoveAllAreas();
  ResetScriptGrid();
}

std::string AreaWorldTest::Run(uint32_t id, const std::string& code) {
  lua_State* state = AreaState(id);
  const int top = lua_gettop(state);
  std::string text;
  if (luaL_dostring(state, code.c_str()) != LUA_OK) {
    ADD_FAILURE() << "chunk failed: " << lua_tostring(state, -1);
  } else {
    // Each result is converted from top + 1 upward. luaL_tolstring pushes a string copy, which is
    // popped right away so that the indices of the results stay valid.
    for (int i = top + 1; i <= lua_gettop(state); ++i) {
      text += luaL_tolstring(state, i, nullptr);
      lua_pop(state, 1);
      text += "\n";
    }
  }
  // Drops the chunk's results, or its error message, leaving the stack as it was.
  lua_settop(state, top);
  return text;
}

std::string AreaWorldTest::TakeConsole() {
  std::string text = out_.Text();
  out_.Clear();
  return text;
}

}  // namespace vptest
