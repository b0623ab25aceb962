// The manifest is the only declaration of a script function: these tests hold its build order,
// its label exceptions, double registration and the generated reference to it.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <set>
#include <string>
#include <vector>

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
  ASSERT_EQ(order.size(), 35u);
  const std::vector<std::pair<std::size_t, const ScriptLibraryC*>> placed = {
      {14, &kUtilityLibrary},     {20, &kGridLibrary},     {30, &kCurveLibrary},
      {32, &kNumericLibrary},     {34, &kGraphLibrary},    {26, &kSystemLibrary},
      {31, &kEnvironmentLibrary}, {6, &kEventLibrary},     {13, &kObjectLibrary},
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
    const std::string line =
        std::string("ERROR: already registered function by name: ") + row.name + "\n";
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

// What a summary must be: a sentence. A bare word with no blank is what a report label looks
// like, which is what a row written in the old order (results, then label) puts here.
std::string SummaryFault(const char* summary) {
  if (summary == nullptr || *summary == '\0') return "has no summary";
  const std::string text(summary);
  if (text.find(' ') == std::string::npos || text.front() == ' ')
    return "has \"" + text +
           "\" as its summary, which reads as a report label (the summary comes "
           "after the results, the label after the summary)";
  if (text.back() != '.') return "has a summary that does not end in a full stop: " + text;
  return "";
}

// Every function, wrapper and library carries its words of the reference, and every table a
// summary links is described. A new row without a summary is named here: write its line (what
// the call does, the unit or range of its numbers) on the row.
TEST(ScriptManifest, EveryRowCarriesItsSummary) {
  std::set<std::string> tables, linked;
  for (const ScriptResultTableC& table : ScriptResultTables()) tables.insert(table.name);
  auto checkLinks = [&](const char* name, const char* summary, const char* results) {
    const std::vector<std::string> links = LinkedResultTables(summary);
    for (const std::string& link : links) {
      EXPECT_TRUE(tables.count(link))
          << name << " links {" << link << "}, which no table describes";
      linked.insert(link);
    }
    if (results != nullptr && std::string(results).find(" table") != std::string::npos) {
      EXPECT_FALSE(links.empty()) << name << " returns a table: its summary should link its layout";
    }
  };
  for (const ScriptFunctionC& function : ScriptFunctions()) {
    const ScriptFunctionRowC& row = *function.row;
    const std::string fault = SummaryFault(row.summary);
    EXPECT_EQ(fault, "") << row.name << " (library " << function.library->name << ") " << fault;
    checkLinks(row.name, row.summary, row.results);
  }
  std::vector<const ScriptLibraryC*> libraries;
  for (const AreaBuildStepC& step : AreaBuildOrder())
    if (step.library != nullptr) libraries.push_back(step.library);
  for (const ScriptLibraryC* library : ExtensionLibraries()) libraries.push_back(library);
  for (const ScriptLibraryC* library : libraries) {
    const std::string about = library->about ? library->about : "";
    EXPECT_GT(about.size(), 40u) << "library " << library->name << " has no paragraph";
    for (const ScriptWrapperRowC& wrapper : library->wrappers) {
      const std::string fault = SummaryFault(wrapper.summary);
      EXPECT_EQ(fault, "") << "wrapper " << wrapper.name << " " << fault;
      checkLinks(wrapper.name, wrapper.summary, nullptr);
    }
  }
  for (const std::string& table : tables)
    EXPECT_TRUE(linked.count(table)) << "no row links {" << table << "}";
}

TEST(ScriptManifest, SummaryLinksBecomeLinksToTheTableDescriptions) {
  EXPECT_EQ(LinkedResultTables("Answers the {hit pairs}, or the {list} of ids."),
            (std::vector<std::string>{"hit pairs", "list"}));
  EXPECT_TRUE(LinkedResultTables("No table.").empty());
  const std::string reference = ScriptApiReference();
  EXPECT_NE(reference.find("<a id=\"table-hit-pairs\"></a>**hit pairs.**"), std::string::npos);
  EXPECT_NE(reference.find("[hit pairs](#table-hit-pairs)"), std::string::npos);
  EXPECT_EQ(reference.find("{hit pairs}"), std::string::npos);
}

// The game's actor classes follow the libraries in the file; the game's tests hold that part.
TEST(ScriptManifest, CheckedInReferenceIsUpToDate) {
  const std::string path = std::string(VORPANE_SOURCE_DIR) + "/docs/script-api.md";
  EXPECT_TRUE(vptest::ReadFile(path).starts_with(ScriptApiReference()))
      << "docs/script-api.md is stale: build the target script_api_docs";
}

}  // namespace
