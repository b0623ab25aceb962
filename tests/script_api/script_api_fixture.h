#pragma once
// A script state built the way an area builds its own, with the console and the error log
// captured, and the Lua test scripts of this folder.

#include <gtest/gtest.h>

#include <string>

#include "host/script_vm.h"
#include "tests/support/test_support.h"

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

}  // namespace vptest
