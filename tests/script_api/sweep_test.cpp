// Every registered function, called with nothing and with each kind of wrong value: none may
// raise or crash, and each must leave what its family promises. Built with the sanitizers, this
// is the guard against reading past the stack or through a foreign userdata.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "foundation/config.h"
#include "script_api/manifest.h"
#include "tests/script_api/sweep.h"
#include "tests/support/lua_fixture.h"

namespace {

struct WrongValueC {
  const char* lua;       // pushed for every argument
  bool failsEveryRead;   // every reader of the functions here refuses it
};

// Runs name(value, value, ...) with `count` copies; the results stay on the stack above `top`.
// -1 when the call raised.
int CallWith(lua_State* state, const std::string& name, const char* value, int count) {
  std::string code = "return " + name + "(";
  for (int i = 0; i < count; ++i) code += (i ? ", " : "") + std::string(value);
  code += ")";
  const int top = lua_gettop(state);
  if (luaL_loadstring(state, code.c_str()) != LUA_OK) {
    ADD_FAILURE() << "cannot load " << code;
    lua_settop(state, top);
    return -1;
  }
  if (lua_pcall(state, 0, LUA_MULTRET, 0) != LUA_OK) {
    ADD_FAILURE() << name << " raised: " << lua_tostring(state, -1);
    lua_settop(state, top);
    return -1;
  }
  return lua_gettop(state) - top;
}

// True when the `count` values on top are the row's failure result, as its family pushes it.
bool IsFailureResult(lua_State* state, const ScriptFunctionRowC& row, int count) {
  const int first = lua_gettop(state) - count + 1;
  const int expected = PushFailureResult(state, row.family, row.results);
  bool same = expected == count && FamilyOf(row.family).failure != ScriptFailureE::kNever;
  for (int i = 0; same && i < count; ++i) same = lua_rawequal(state, first + i, first + count + i);
  lua_pop(state, expected);
  return same;
}

// Arguments that begin with an area, actor or object address, in a function that can fail.
bool NeedsTheWorld(const ScriptFunctionRowC& row) {
  if (FamilyOf(row.family).failure == ScriptFailureE::kNever) return false;
  const std::string arguments = row.arguments;
  return arguments.rfind(VP_SCRIPT_ACTOR, 0) == 0 || arguments.rfind("envIndex unsigned", 0) == 0;
}

}  // namespace

namespace vptest {

void SweepEveryFunction(lua_State* state, bool worldIsEmpty) {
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
      const bool failed = IsFailureResult(state, row, results);
      lua_pop(state, results);
      EXPECT_EQ(lua_gettop(state), 0);
      // The release build's readers skip their type tests, so only an empty stack fails there.
      const bool refused = value.failsEveryRead && (kChecked || *value.lua == '\0');
      if (refused && worldIsEmpty && NeedsTheWorld(row)) {
        EXPECT_TRUE(failed) << results << " results";
      } else {
        const bool succeeded = results >= RequiredResultCount(row) && results <= ResultCount(row);
        EXPECT_TRUE(failed || succeeded) << results << " results";
      }
    }
  }
}

}  // namespace vptest

namespace {

using vptest::ScriptApiTest;

TEST_F(ScriptApiTest, SweepNoFunctionRaisesAndEachKeepsItsFamily) {
  vptest::SweepEveryFunction(L(), true);
}

}  // namespace
