// Every registered function, called with nothing and with each kind of wrong value: none may
// raise or crash, and each must leave what its family promises. Built with the sanitizers, this
// is the guard against reading past the stack or through a foreign userdata.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "platform/os/console.h"
#include "script_api/manifest.h"
#include "tests/script_api/script_api_fixture.h"
#include "tests/support/scripted_person.h"

namespace {

using vptest::ScriptApiTest;

struct WrongValueC {
  const char* lua;       // pushed for every argument
  bool failsEveryRead;   // every reader of the functions here refuses it
};

int FailureCount(const ScriptFunctionRowC& row) {
  switch (row.family) {
    case ScriptFamilyE::kAction: return 1;
    case ScriptFamilyE::kGetter: return 0;
    case ScriptFamilyE::kGetterZero: return 1;
    case ScriptFamilyE::kNoFailure: return ResultCount(row);
  }
  return -1;
}

// With no arguments or with values no reader takes, the family decides the results. A function
// that goes on with its defaults may still fail on what they address (no area 0 here).
int ExpectedCount(const ScriptFunctionRowC& row) {
  if (ArgumentCount(row) == 0) return ResultCount(row);
  return FailureCount(row);
}

// Returns the number of results of name(args...) with `count` copies of the value, or -1 when
// the call raised.
int CallWith(lua_State* state, const std::string& name, const char* value, int count) {
  std::string code = "return " + name + "(";
  for (int i = 0; i < count; ++i) code += (i ? ", " : "") + std::string(value);
  code += ")";
  const int top = lua_gettop(state);
  if (luaL_loadstring(state, code.c_str()) != LUA_OK) return -2;
  if (lua_pcall(state, 0, LUA_MULTRET, 0) != LUA_OK) {
    ADD_FAILURE() << name << " raised: " << lua_tostring(state, -1);
    lua_settop(state, top);
    return -1;
  }
  const int results = lua_gettop(state) - top;
  lua_settop(state, top);
  return results;
}

bool LastResultIsZero(lua_State* state, const std::string& name, const char* value, int count) {
  std::string code = "local r = table.pack(" + name + "(";
  for (int i = 0; i < count; ++i) code += (i ? ", " : "") + std::string(value);
  code += ")) return r.n == 1 and r[1] == 0";
  const int top = lua_gettop(state);
  const bool zero = luaL_dostring(state, code.c_str()) == LUA_OK && lua_toboolean(state, -1);
  lua_settop(state, top);
  return zero;
}

}  // namespace

namespace vptest {

void SweepEveryFunction(lua_State* state) {
  // No call may wait for a person: the dialogs are cancelled and the console is at its end.
  ScriptedPerson person;
  std::istringstream noConsoleInput;
  os::SetConsoleInput(&noConsoleInput);
  // Lua 5.2 has no table.pack in every build; give the sweep its own.
  luaL_dostring(state,
                "table.pack = table.pack or function(...) return {n = select('#', ...), ...} end");
  lua_settop(state, 0);
  const std::vector<WrongValueC> values = {
      {"", true},            // nothing at all
      {"{}", true},          // a table where anything else belongs
      {"io.stdout", true},   // a userdata of another library
      {"'x'", false},        // text: a string argument takes it
      {"0/0", false},        // NaN
      {"1/0", false},        // infinity
      {"-1e30", false},      // far below every range
      {"16777217", false},   // beyond single precision
      {"-5", false},         // negative index or id
      {"true", false},       // a boolean: only booleans take it
  };
  for (const ScriptFunctionC& function : ScriptFunctions()) {
    const ScriptFunctionRowC& row = *function.row;
    const int arguments = ArgumentCount(row);
    for (const WrongValueC& value : values) {
      SCOPED_TRACE(std::string(row.name) + " with " + (*value.lua ? value.lua : "nothing"));
      const int count = *value.lua ? arguments : 0;
      const int results = CallWith(state, row.name, value.lua, count);
      ASSERT_GE(results, 0);
      EXPECT_EQ(lua_gettop(state), 0);
      // The release build's readers skip their type tests, so only an empty stack fails there.
      const bool refused = value.failsEveryRead && (kChecked || *value.lua == '\0');
      if (refused && !row.actsOnDefaults) {
        EXPECT_EQ(results, ExpectedCount(row));
        const bool zeroFamily = row.family == ScriptFamilyE::kAction ||
                                row.family == ScriptFamilyE::kGetterZero;
        if (zeroFamily && ExpectedCount(row) == 1) {
          EXPECT_TRUE(LastResultIsZero(state, row.name, value.lua, count));
        }
      } else {
        // Some reads may succeed: either the success or the failure result, nothing else.
        EXPECT_TRUE(results == ResultCount(row) || results == FailureCount(row)) << results;
      }
    }
  }
  os::SetConsoleInput(nullptr);
}

}  // namespace vptest

namespace {

TEST_F(ScriptApiTest, SweepNoFunctionRaisesAndEachKeepsItsFamily) {
  vptest::SweepEveryFunction(L());
}

}  // namespace
