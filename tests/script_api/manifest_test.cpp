// The manifest is the only declaration of a script function: these tests hold its build order,
// its label exceptions, double registration and the generated reference to it.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <set>
#include <string>

#include "script_api/manifest.h"
#include "tests/support/lua_fixture.h"

namespace {

using vptest::ScriptApiTest;

const ScriptFunctionC* Find(const std::string& name) {
  for (const ScriptFunctionC& function : ScriptFunctions())
    if (name == function.row->name) return &function;
  return nullptr;
}

TEST(ScriptManifest, BuildOrderPlacesEachLibraryAtItsStep) {
  const auto order = AreaBuildOrder();
  // 35 steps of the engine's own, then only the extensions' `Vp` libraries.
  ASSERT_GE(order.size(), 35u);
  for (std::size_t i = 35; i < order.size(); ++i)
    EXPECT_EQ(std::string(order[i].routine).rfind("RegisterVp", 0), 0u) << order[i].routine;
  const std::vector<std::pair<std::size_t, const ScriptLibraryC*>> placed = {
      {14, &kUtilityLibrary}, {20, &kGridLibrary}, {30, &kCurveLibrary},
      {32, &kNumericLibrary}, {34, &kGraphLibrary}, {26, &kSystemLibrary},
      {31, &kEnvironmentLibrary}, {6, &kEventLibrary}, {13, &kObjectLibrary},
      {15, &kActorLibrary},       {33, &kSimProxyLibrary}, {17, &kInputLibrary},
      {18, &kDebugLibrary},       {21, &kGuiLibrary}};
  for (const auto& [index, library] : placed) {
    SCOPED_TRACE(library->name);
    EXPECT_EQ(order[index].library, library);
    EXPECT_STREQ(order[index].routine, library->routine);
  }
  // Names are globals of one state: a repeat would silently replace a function.
  std::set<std::string> names;
  for (const ScriptFunctionC& function : ScriptFunctions())
    EXPECT_TRUE(names.insert(function.row->name).second) << function.row->name;
}

TEST(ScriptManifest, LabelsFollowTheRuleExceptWhereARowSaysOtherwise) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"CppComposeIntegers", "LuaComposeIntegers"},
      {"CppGetCurvePosAtTime", "LuaGetCurvePositionAtTime"},
      {"CppGraphClear", "LuaAddGraphNode"},
      {"CppKillGraph", "LuaAddGraphNode"},
      {"CppGraphCompare", "GraphCompare"},
      {"CppSetGridRes", "LuaSetGridBounds"},
      {"CppRemapGroundSpaceHACK", "LuaAreaRemapGroundSpaceHACK"},
      {"LuaSetEnvironmentEnableInput", "LuaSetEnvironmentEnableInput"},
      {"LuaGetGraphNodesWithInDegreeN", "LuaGetGraphNodesWithInDegreeN"},
  };
  for (const auto& [name, label] : cases) {
    const ScriptFunctionC* function = Find(name);
    ASSERT_NE(function, nullptr) << name;
    EXPECT_EQ(function->label, label) << name;
  }
}

TEST_F(ScriptApiTest, RegisteringALibraryTwiceReportsEachNameOnceAndKeepsItWorking) {
  RegisterScriptLibrary(vm_, kNumericLibrary);
  const std::string console = TakeConsole();
  for (const ScriptFunctionRowC& row : kNumericLibrary.functions) {
    const std::string line = std::string("ERROR: already registered function by name: ") +
                             row.name + "\n";
    const std::size_t at = console.find(line);
    EXPECT_NE(at, std::string::npos) << row.name;
    EXPECT_EQ(console.find(line, at + 1), std::string::npos) << row.name;
  }
  EXPECT_EQ(RunScript("numeric.lua"), "");
}

// The no-result shape: reads from the top, so an extra value in front is left over and only
// reported; a missing value is the failure result.
int SetOne(lua_State* state, const char* label) {
  float value = 0.0f;
  return NoResultWithStackCheck(state, ReadArgs(state, label, value));
}
constexpr ScriptFunctionRowC kNoResultRow[] = {
    {"CppSetOne", SetOne, ScriptFamilyE::kAction, "value number", ""}};
const ScriptLibraryC kNoResultLibrary = {"test", "RegisterTestLibrary", kNoResultRow};
const ScriptFunctionC kNoResultEntry = {&kNoResultRow[0], &kNoResultLibrary, "LuaFuncNoRet"};

TEST_F(ScriptApiTest, NoResultShapeReportsLeftoversAndStillSucceeds) {
  RegisterScriptFunction(vm_, kNoResultEntry);
  Run("a = select('#', CppSetOne(7, 1.5))");
  EXPECT_EQ(TakeConsole(), "STOP: top not equal to \n");
  Run("b = CppSetOne()");
  lua_getglobal(L(), "a");
  lua_getglobal(L(), "b");
  EXPECT_EQ(lua_tonumber(L(), -2), 0.0);
  EXPECT_EQ(lua_tonumber(L(), -1), 0.0);
  EXPECT_TRUE(lua_isnumber(L(), -1));
  lua_settop(L(), 0);
}

TEST(ScriptManifest, CheckedInReferenceIsUpToDate) {
  const std::string path = std::string(VORPANE_SOURCE_DIR) + "/docs/script-api.md";
  EXPECT_EQ(vptest::ReadFile(path), ScriptApiReference())
      << "docs/script-api.md is stale: build the target script_api_docs";
}

}  // namespace
