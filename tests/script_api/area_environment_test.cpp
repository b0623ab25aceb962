// The area's Lua state: the helper functions, the libraries present and the master-area guard.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "host/script_vm.h"
#include "script_api/area_environment.h"
#include "tests/support/test_support.h"

namespace {

// Before each test, SetUp builds a fresh state as area 3, and TearDown releases it afterwards.
// out_ is declared before vm_, so it is constructed first and captures every report the state
// prints during the test.
class AreaEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildStandardAreaLibraries(vm_, 3); }
  void TearDown() override { vm_.Release(); }

  // Runs the expression as an assignment to the global result and reads it back as a float. Tests
  // therefore turn boolean checks into 1 or 0 inside the Lua expression.
  float Number(const std::string& expression) {
    vm_.DoString("result = " + expression);
    return GetGlobalValue<float>(vm_, "result", nullptr);
  }

  vptest::StdoutCapture out_;
  ScriptVmC vm_;
};

TEST_F(AreaEnvironmentTest, HelperFunctions) {
  // GetNumElements counts keyed entries as well as array entries: 3 + 2 = 5.
  EXPECT_EQ(Number("GetNumElements({1, 2, 3, a = 1, b = 2})"), 5.0f);
  EXPECT_EQ(Number("distance(0, 0, 3, 4)"), 5.0f);
  EXPECT_EQ(Number("distance({x = 0, y = 0}, {x = 3, y = 4})"), 5.0f);
  // The copy must map the self-reference to itself, copy the shared subtable once for both keys,
  // and keep the original metatable instead of copying it.
  vm_.DoString(
      "t = {}; t.self = t; t.meta = setmetatable({}, {k = 1}); t.shared = {}; "
      "t.again = t.shared; c = deepcopy(t)");
  EXPECT_EQ(Number("(c.self == c and c ~= t) and 1 or 0"), 1.0f);
  EXPECT_EQ(Number("(c.shared == c.again and c.shared ~= t.shared) and 1 or 0"), 1.0f);
  EXPECT_EQ(Number("getmetatable(c.meta) == getmetatable(t.meta) and 1 or 0"), 1.0f);
  // With x = 3 and y = 2 the sum is 5, so a key already present is overwritten. Had x kept 1, the
  // sum would be 3.
  vm_.DoString("a = {x = 1}; appendTable(a, {y = 2, x = 3})");
  EXPECT_EQ(Number("a.x + a.y"), 5.0f);
}

TEST_F(AreaEnvironmentTest, HostLibrariesAndIndexArePresent) {
  EXPECT_EQ(Number("type(lfs) == 'table' and type(checks) == 'function' and 1 or 0"), 1.0f);
  EXPECT_EQ(GetEnvironmentIndex(vm_.GetVm()), 3u);
}

TEST_F(AreaEnvironmentTest, IndexGoesWithItsState) {
  ScriptVmC other;
  BuildStandardAreaLibraries(other, 9);
  EXPECT_EQ(GetEnvironmentIndex(other.GetVm()), 9u);
  other.Release();
  // The allocator tends to hand the closed state's block to the next state of the same size.
  lua_State* fresh = luaL_newstate();
  // A state that was never built reports 0, so an index left over from the closed state would show
  // up here.
  EXPECT_EQ(GetEnvironmentIndex(fresh), 0u);
  lua_close(fresh);
  EXPECT_EQ(GetEnvironmentIndex(vm_.GetVm()), 3u);
}

TEST_F(AreaEnvironmentTest, OnlyTheMasterAreaPassesTheOriginCheck) {
  lua_State* state = vm_.GetVm();
  // The check pops the index pushed just before it. Only 0 passes, and a refusal is reported with
  // the function name and the index.
  lua_pushinteger(state, 0);
  EXPECT_TRUE(PopEnvIndexAndCheckIsOrigion("CppSetScreenColor", state));
  lua_pushinteger(state, 3);
  EXPECT_FALSE(PopEnvIndexAndCheckIsOrigion("CppSetScreenColor", state));
  EXPECT_NE(out_.Text().find(" method CppSetScreenColor cannot be called fro any other "
                             "environment than 0. Environment was: 3"),
            std::string::npos)
      << out_.Text();
  // A string that does not read as a number counts as environment 0 and passes.
  lua_pushstring(state, "zero");
  EXPECT_TRUE(PopEnvIndexAndCheckIsOrigion("CppSetScreenColor", state));
}

}  // namespace
