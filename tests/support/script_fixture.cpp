// The script API part of the Lua fixture (tests/support/lua_fixture.h).

#include <lua.hpp>

#include <fstream>

#include "foundation/date_time.h"
#include "script_api/area_environment.h"
#include "script_api/manifest.h"
#include "tests/support/lua_fixture.h"
#include "world/area.h"
#include "world/world.h"

namespace vptest {

// Both the world grid and ResetScriptGrid are restored here and again in the fixtures'
// destructors, so changes a script makes to the grid do not leak into the next test.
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
  // The area libraries must be in place before expect.lua and the `checked` global are loaded on
  // top of them.
  BuildAreaScriptLibraries(vm_);
  UseExpectations();
  // The release build's readers skip the type tests; scripts guard those cases with it.
  Run(std::string("checked = ") + (kChecked ? "true" : "false"));
  // This discards whatever set-up printed, so the first TakeConsole in a test sees only the test's
  // own output.
  TakeConsole();
}

ScriptApiTest::~ScriptApiTest() { ResetScriptGrid(); }

void StartScriptWorld(WorldC& world) {
  // The C++ literal yields the Lua source 'C:\\Work', which Lua reads as C:\Work.
  std::ofstream("Config.lua") << "workspace = 'C:\\\\Work'\ndefaultProj = 'Game'\n"
                                 "recycleDirectory = 'Recycle'\n";
  DateTimeC start;
  world.Initialize(-1000.0f, -1000.0f, 10, 10, start);
  InstallAreaScriptHooks();
}

AreaWorldTest::AreaWorldTest() : world_(WorldC::Instance()) {
  StartScriptWorld(*world_);
  first_ = world_->CreateArea("", nullptr);
  second_ = world_->CreateArea("", nullptr);
  for (uint32_t id : {first_, second_}) {
    // Each area's state gets expect.lua and `checked`, as ScriptApiTest's state does.
    RunLua(AreaState(id), "dofile('" + std::string(VORPANE_SUPPORT_LUA) + "/expect.lua')");
    RunLua(AreaState(id), std::string("checked = ") + (kChecked ? "true" : "false"));
  }
  // This clears the console that area creation and set-up wrote to.
  out_.Clear();
}

AreaWorldTest::~AreaWorldTest() {
  world_->RemoveAllAreas();
  ResetScriptGrid();
}

AreaC& AreaWorldTest::Area(uint32_t id) { return *world_->GetArea(id); }

lua_State* AreaWorldTest::AreaState(uint32_t id) { return Area(id).GetVm().GetVm(); }

std::string AreaWorldTest::Run(uint32_t id, const std::string& code) {
  lua_State* state = AreaState(id);
  const int top = lua_gettop(state);
  std::string text;
  if (luaL_dostring(state, code.c_str()) != LUA_OK) {
    ADD_FAILURE() << "chunk failed: " << lua_tostring(state, -1);
  } else {
    // The chunk's results sit above the saved top. luaL_tolstring pushes a string copy, which is
    // appended before being popped, so index i keeps pointing at the results. For example, "return
    // 1, 'a'" gives "1\na\n".
    for (int i = top + 1; i <= lua_gettop(state); ++i) {
      text += luaL_tolstring(state, i, nullptr);
      lua_pop(state, 1);
      text += "\n";
    }
  }
  // Setting the top back drops the results, or the error message on failure.
  lua_settop(state, top);
  return text;
}

std::string AreaWorldTest::RunScript(uint32_t id, const std::string& name) {
  return RunExpectScript(AreaState(id), std::string(kTestLuaFolder) + "/" + name);
}

std::string AreaWorldTest::TakeConsole() {
  std::string text = out_.Text();
  out_.Clear();
  return text;
}

}  // namespace vptest
