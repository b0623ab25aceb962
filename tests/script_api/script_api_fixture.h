#pragma once
// A script state built the way an area builds its own, with the console and the error log
// captured, and the Lua test scripts of this folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/script_vm.h"
#include "tests/support/test_support.h"
#include "world/world.h"

namespace vptest {

// Puts the world's script grid back to its start-up extent and resolution.
void ResetScriptGrid();

// Calls every manifest function with nothing and with each kind of wrong value in the state;
// fails the test when one raises or leaves other results than its family allows.
void SweepEveryFunction(lua_State* state);

class ScriptApiTest : public ::testing::Test {
 protected:
  ScriptApiTest();
  ~ScriptApiTest() override;

  lua_State* L() { return vm_.GetVm(); }
  // Runs a chunk that must not fail; the stack is left as it was.
  void Run(const std::string& code);
  // Runs a test script of tests/script_api/lua; returns the failures it collected, one a line.
  std::string RunScript(const std::string& name);
  // The console since the last call, cleared.
  std::string TakeConsole();

  ErrorLogCapture log_;
  StdoutCapture out_;
  ScriptVmC vm_;
};

// A world with two real areas, each with the script state an area builds: area 0 and area 1,
// removed again at the end, since a kill or a default index of 0 acts on them. Reports are
// captured from the console and the error log.
class AreaWorldTest : public ::testing::Test {
 protected:
  AreaWorldTest();
  ~AreaWorldTest() override;

  AreaC& Area(uint32_t id) { return *world_->GetArea(id); }
  lua_State* AreaState(uint32_t id) { return Area(id).GetVm().GetVm(); }
  // Runs a chunk in an area's state; returns its results as text, one per line.
  std::string Run(uint32_t id, const std::string& code);
  // The console since the last call, cleared.
  std::string TakeConsole();

  ErrorLogCapture log_;
  StdoutCapture out_;
  WorldC* world_ = WorldC::Instance();
  uint32_t first_ = 0;
  uint32_t second_ = 0;
};

}  // namespace vptest
