// "checks" is how scripts guard their own functions: a wrong acceptance lets bad values into
// native code, a wrong rejection breaks a working game, and the failure report is what the
// scripts' TypeErrorHandler and the console show the user.

#include <gtest/gtest.h>

#include <lua.hpp>

#include "host/checks.h"
#include "host/script_args.h"
#include "tests/support/lua_fixture.h"

namespace {

using vptest::LuaFixture;
using vptest::LuaTest;

class ChecksTest : public LuaTest {
 protected:
  void SetUp() override {
    RegisterChecks(vm_);
    ASSERT_TRUE(vm_.DoFile(LuaFixture("checks.lua")));
    // A userdata of a named kind, as the graph functions hand out.
    NewUserDataWithMetatable(8, "GraphMt", L());
    lua_getmetatable(L(), -1);
    lua_pushstring(L(), "GraphMt");
    lua_setfield(L(), -2, "__type");
    lua_pop(L(), 1);
    lua_setglobal(L(), "graph");
    Run("checkers.integer = function(v) return type(v) == 'number' and v % 1 == 0 end\n"
        "checkers.broken = function(v) error('checker failed') end");
    TakeConsole();
  }
};

TEST(Matches, Alternatives) {
  struct Case {
    const char* actual;
    const char* expected;
    bool matches;
  };
  const Case cases[] = {
      {"number", "number", true},     {"number", "num|string", true},
      {"string", "num|string", true}, {"strin", "num|string", false},
      {"table", "tab|nil", true},     {"table", "nil|tab", false},
      {"table", "|nil", true},  // an empty first alternative accepts every type
      {"number", "", false},          {"number", "numbers", false},
      {"nil", "a|b|nil", true},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(matches(row.actual, row.expected), row.matches)
        << row.actual << " / " << row.expected;
  }
}

TEST_F(ChecksTest, DeclarationTable) {
  struct Case {
    const char* declaration;
    const char* value;
    bool accepted;  // in the checked build; the release build accepts everything
  };
  const Case cases[] = {
      {"number", "5", true},
      {"number", "'5'", false},  // strings are not converted
      {"number|nil", "nil", true},
      {"?number", "nil", true},
      {"?number", "5", true},
      {"?number", "'x'", false},
      {"?", "{}", true},
      {"tab|nil", "{}", true},
      {"nil|tab", "{}", false},
      {"GraphMt", "graph", true},  // the metatable's __type
      {"GraphMt", "{}", false},
      {"table|GraphMt", "setmetatable({}, {__type = 'GraphMt'})", true},
      {"userdata", "graph", true},
      {"integer", "3", true},  // a custom checker
      {"integer", "3.5", false},
      {"string|integer", "4", true},
      {"broken", "1", false},  // a failing checker rejects
      {"function", "print", true},
      {"thread", "coroutine.create(print)", true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.declaration) + " with " + row.value);
    const bool accepted = !kChecked || row.accepted;
    EXPECT_EQ(Eval(std::string("try('") + row.declaration + "', " + row.value + ")"),
              accepted ? "true" : "false");
    EXPECT_EQ(TakeConsole(), accepted ? "" : "ERROR: check arguments failed\n");
  }
}

TEST_F(ChecksTest, SharedMetatableOfAType) {
  Run("debug.setmetatable(0, {__type = 'Meters'})");
  EXPECT_EQ(Eval("try('Meters', 5)"), "true");
  EXPECT_EQ(Eval("try('Meters', 'x')"), kChecked ? "false" : "true");
}

TEST_F(ChecksTest, MismatchCallsTheHandlerAndRaises) {
  if (!kChecked) {  // accepts everything: no report, no handler, no error
    EXPECT_EQ(Eval("{pcall(callMove, 1, 'east')}"), "{true}");
    EXPECT_EQ(Eval("handled"), "nil");
    EXPECT_EQ(TakeConsole(), "");
    return;
  }
  const std::string fixture = LuaFixture("checks.lua");
  EXPECT_EQ(
      Eval("{pcall(callMove, 1, 'east')}"),
      "{false, \"" + fixture + ":21:  bad argument #2 to move (number expected, got string)\"}");
  EXPECT_EQ(Eval("handled"), "{2, \"bad argument: 2 to move (expected: number, got string\"}");
  EXPECT_EQ(TakeConsole(), "ERROR: check arguments failed\n");

  // Called straight from pcall the function has no name and the caller no position.
  Run("handled = nil");
  EXPECT_EQ(Eval("{pcall(move, 'north')}"),
            "{false, \" bad argument #1 to (null) (number expected, got string)\"}");
  EXPECT_EQ(Eval("handled"),
            "{2, \"bad argument: 1 to <unresolved name> (expected: number, got string\"}");

  // Without a handler the handler call's own error is raised.
  Run("TypeErrorHandler = nil");
  EXPECT_EQ(Eval("{pcall(callMove, 1, 'east')}"), "{false, \"attempt to call a nil value\"}");
}

TEST_F(ChecksTest, AcceptedCustomCheckerEndsTheCheck) {
  EXPECT_EQ(Eval("{pcall(pair, 3, 4)}"), "{true}");
  EXPECT_EQ(Eval("{pcall(pair, 3.5, 'x')}"),
            kChecked ? "{false, \" bad argument #1 to (null) (integer expected, got number)\"}"
                     : "{true}");
}

TEST_F(ChecksTest, LevelArgumentExaminesAFunctionFurtherUp) {
  EXPECT_EQ(Eval("{pcall(outer, 5)}"), "{true}");
  EXPECT_EQ(Eval("(pcall(outer, 's'))"), kChecked ? "false" : "true");
}

TEST_F(ChecksTest, MisuseRaisesLuaErrors) {
  if (!kChecked) {
    EXPECT_EQ(Eval("{pcall(negativeLevel)}"), "{true}");
    return;
  }
  const std::string fixture = LuaFixture("checks.lua");
  EXPECT_EQ(Eval("{pcall(negativeLevel)}"),
            "{false, \"" + fixture + ":38: checks() must be called within a Lua function\"}");
  EXPECT_EQ(
      Eval("{pcall(badDeclaration)}"),
      "{false, \"" + fixture + ":42: bad argument #1 to 'checks' (string expected, got table)\"}");
  EXPECT_EQ(TakeConsole(), "");
}

TEST_F(ChecksTest, MainChunkOfAFile) {
  EXPECT_EQ(vm_.DoFile(LuaFixture("checks_main_chunk.lua")), !kChecked);
  // The first check passes; the second finds the string in the chunk's second local.
  EXPECT_EQ(TakeConsole(),
            kChecked ? "ERROR: check arguments failed\n-LUA ERROR- \n bad argument #2 to (null) "
                       "(number expected, got string)\n"
                     : "");
}

TEST_F(LuaTest, RegisterChecksInstallsBothGlobalsAndTheRegistryTable) {
  const int top = lua_gettop(L());
  RegisterChecks(L());
  EXPECT_EQ(lua_gettop(L()), top);
  EXPECT_EQ(Eval("{type(checks), type(checkers)}"), "{\"function\", \"table\"}");
  lua_getfield(L(), LUA_REGISTRYINDEX, "checkers");
  lua_getglobal(L(), "checkers");
  EXPECT_TRUE(lua_rawequal(L(), -1, -2));
}

}  // namespace
