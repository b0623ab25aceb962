#pragma once
// A live script state with the console and the error log captured, and the Lua fixture files.

#include <gtest/gtest.h>

#include <string>

#include "foundation/config.h"

#include "host/script_vm.h"
#include "tests/support/test_support.h"

namespace vptest {

// Absolute path of a Lua fixture file (tests change the working directory).
std::string LuaFixture(const std::string& name);

class LuaTest : public ::testing::Test {
 protected:
  LuaTest();
  ~LuaTest() override;

  lua_State* L() { return vm_.GetVm(); }
  // Runs a chunk that must succeed, leaving the stack as it was.
  void Run(const std::string& code);
  // The value of a Lua expression, as the fixture's dump() writes it.
  std::string Eval(const std::string& expression);
  // The console since the last call, cleared.
  std::string TakeConsole();

  ErrorLogCapture log_;
  StdoutCapture out_;
  ScriptVmC vm_;
};

}  // namespace vptest
