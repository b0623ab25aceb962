#pragma once
// The Lua test fixture: a live script state with the console and the error log captured, the
// test target's own Lua files, and, for the script API, the state an area builds.
//
// A target that uses it is declared with vorpane_lua_test (tests/CMakeLists.txt), which links
// the fixture (with script_fixture.cpp as well for SCRIPT_API) and defines the target's Lua folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/config.h"
#include "host/script_vm.h"
#include "tests/support/test_support.h"

class AreaC;
class WorldC;

namespace vptest {

// The folder of the test target's own Lua files, defined by each target (vorpane_lua_test).
extern const char* const kTestLuaFolder;

// Absolute path of one of the target's Lua files, reached through a short link (Lua shortens
// long chunk names in its messages, and tests compare whole messages).
std::string LuaFixture(const std::string& name);

// Runs a chunk in a state; a failure fails the test. The stack is left as it was.
void RunLua(lua_State* state, const std::string& code);

// Runs a Lua file written with expect.lua in a state; returns the failures it collected, one a
// line ("" when all held).
std::string RunExpectScript(lua_State* state, const std::string& path);

class LuaTest : public ::testing::Test {
 protected:
  LuaTest();
  ~LuaTest() override;

  lua_State* L() { return vm_.GetVm(); }
  // Runs a chunk that must succeed, leaving the stack as it was.
  void Run(const std::string& code) { RunLua(L(), code); }
  // The value of a Lua expression, as dump() (tests/support/lua/dump.lua) writes it.
  std::string Eval(const std::string& expression);
  // Loads expect.lua (tests/support/lua): expect(), expect_set(), pack() and `failures`.
  void UseExpectations();
  // Runs one of the target's Lua files written with expect.lua; returns the failures it
  // collected, one a line ("" when all held).
  std::string RunScript(const std::string& name);
  // The console since the last call, cleared.
  std::string TakeConsole();

  ErrorLogCapture log_;
  StdoutCapture out_;
  ScriptVmC vm_;
};

// ---- The script API (script_fixture.cpp) -----------------------------------------------------

// Puts the world's script grid back to its start-up extent and resolution.
void ResetScriptGrid();

// A state with every library of the area build order, without any area in the world, with
// expect.lua loaded and the global `checked` telling scripts which build runs them.
class ScriptApiTest : public LuaTest {
 protected:
  ScriptApiTest();
  ~ScriptApiTest() override;
};

// Starts the world on a configuration written into the working folder, its new areas built
// with the script libraries.
void StartScriptWorld(WorldC& world);

// A world with two real areas, each with the script state an area builds: area 0 and area 1,
// removed again at the end, since a kill or a default index of 0 acts on them. Reports are
// captured from the console and the error log.
class AreaWorldTest : public ::testing::Test {
 protected:
  AreaWorldTest();
  ~AreaWorldTest() override;

  AreaC& Area(uint32_t id);
  lua_State* AreaState(uint32_t id);
  // Runs a chunk in an area's state; returns its results as text, one per line.
  std::string Run(uint32_t id, const std::string& code);
  // Runs one of the target's Lua files (written with expect.lua) in an area's state; returns
  // the failures it collected.
  std::string RunScript(uint32_t id, const std::string& name);
  // The console since the last call, cleared.
  std::string TakeConsole();

  ErrorLogCapture log_;
  StdoutCapture out_;
  WorldC* world_;
  uint32_t first_ = 0;
  uint32_t second_ = 0;
};

}  // namespace vptest
