#include "tests/script_api/script_api_fixture.h"

#include <lua.hpp>

#include "foundation/config.h"
#include "script_api/manifest.h"
#include "world/model/world.h"

namespace vptest {

void ResetScriptGrid() {
  DatalessGridC& grid = WorldC::Instance()->GetScriptGrid();
  grid.minX = -400.0f;
  grid.minY = -160.0f;
  grid.maxX = 400.0f;
  grid.maxY = 160.0f;
  grid.SetResolution(1600, 640);
}

ScriptApiTest::ScriptApiTest() {
  ResetScriptGrid();
  vm_.Initialize();
  BuildAreaScriptLibraries(vm_);
  Run("dofile('" + std::string(VORPANE_SCRIPT_API_LUA) + "/expect.lua')");
  // The release build's readers skip the type tests; scripts guard those cases with it.
  Run(std::string("checked = ") + (kChecked ? "true" : "false"));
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
  lua_settop(L(), top);
}

std::string ScriptApiTest::RunScript(const std::string& name) {
  const int top = lua_gettop(L());
  std::string failures;
  const std::string path = std::string(VORPANE_SCRIPT_API_LUA) + "/" + name;
  if (luaL_dofile(L(), path.c_str()) != LUA_OK) {
    failures = std::string("script failed: ") + lua_tostring(L(), -1);
  } else {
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

}  // namespace vptest
