// Each library's Lua script checks results; the texts that the functions print are compared
// here, whole.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <filesystem>

#include "foundation/config.h"
#include "script_api/manifest.h"
#include "world/world.h"
#include "tests/support/lua_fixture.h"

namespace {

using vptest::ScriptApiTest;

// Each parameter names one Lua script. RunScript returns the text the script printed, and an empty
// text means every check inside it held.
class ScriptLibraryTest : public ScriptApiTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(ScriptLibraryTest, ScriptPasses) { EXPECT_EQ(RunScript(GetParam()), ""); }

INSTANTIATE_TEST_SUITE_P(Libraries, ScriptLibraryTest,
                         ::testing::Values("numeric.lua", "curve.lua", "graph.lua", "grid.lua",
                                           "utility.lua"));

// Two curves and two graphs are made, yet each metatable line appears once, because the metatable
// is created only the first time in a state.
TEST_F(ScriptApiTest, UserdataMetatablesAreAnnouncedOncePerState) {
  Run("CppCreateCurve(0, 0, 1, 1, 2, 0, 2) CppCreateCurve(0, 0, 1, 1, 2, 0, 2)");
  Run("local g = CppCreateGraph() local h = CppCreateGraph() CppKillGraph(g) CppKillGraph(h)");
  EXPECT_EQ(TakeConsole(),
            "Creating new metatable: CurveMt\n"
            "Creating new metatable: GraphMt\n"
            "HACK: be sure to call the destructor on the graph\n"
            "HACK: be sure to call the destructor on the graph\n"
            "Deleting graph\nDeleting graph\n");
}

// The userdata reader's report appears only in checked builds, and the library's own line appears
// in both.
TEST_F(ScriptApiTest, MissingUserdataPrintsTheReaderReportThenTheLibraryLine) {
  Run("CppGetCurvePosAtTime(nil, 1)");
  const std::string reader =
      kChecked ? "ERROR: __PopUserData\n call to PopUserData() did not evaluate to userdata from "
                 "call to: LuaGetCurvePositionAtTime\n"
               : "";
  EXPECT_EQ(TakeConsole(),
            reader + "ERROR: failed to get user curve in: LuaGetCurvePositionAtTime\n");
  // A userdata of another kind is refused, not read as a graph.
  Run("c = CppCreateCurve(0, 0, 1, 1, 2, 0, 2)");
  TakeConsole();
  // A curve handed to a graph function is refused by its metatable name, and no graph is read from
  // it.
  Run("CppGraphClear(c)");
  EXPECT_EQ(TakeConsole(),
            "ERROR: __PopUserData\n userdata was not a GraphMt made by the engine in call to: "
            "LuaAddGraphNode\nERROR: failed to get user graph in: LuaAddGraphNode\n");
}

TEST_F(ScriptApiTest, GraphPrintsItsOwnLines) {
  Run("g = CppCreateGraph() CppAddGraphNode(g, 1) CppAddGraphNode(g, 2) h = CppCreateGraph()");
  TakeConsole();
  // Comparing a graph with itself prints 1, and two different graphs print 0.
  Run("CppGraphCompare(g, g) CppGraphCompare(g, h)");
  EXPECT_EQ(TakeConsole(), "1\n0\n");
  Run("CppRemoveGraphEdge(g, 1, 2)");
  // Checked builds add the graph's own line before the library's line when the edge is missing.
  const std::string graphLine =
      kChecked ? "ERROR: cannot remove edge between nodes: 1 and 2, no edge was present: \n" : "";
  EXPECT_EQ(TakeConsole(),
            graphLine + "ERROR: cout not remove edge from Lua graph (no edge existed): 1 --> 2\n");
  Run("CppKillGraph(g) CppKillGraph(h)");
}

TEST_F(ScriptApiTest, CurveWithFaultyPointsIsReportedAndStillMade) {
  // Two of the given points coincide; checked builds report it, yet the curve is still made, as
  // the metatable line shows.
  Run("CppCreateCurve(0, 0, 0, 1, 2, 0, 1)");
  const std::string console = TakeConsole();
  if (kChecked) {
    EXPECT_NE(console.find("ERROR: points given are not distinct: "), std::string::npos);
  }
  EXPECT_NE(console.find("Creating new metatable: CurveMt"), std::string::npos);
}

TEST_F(ScriptApiTest, SaveStringOnlyAnnouncesTheSave) {
  Run("CppSaveStringToFile('out.txt', 'abc')");
  EXPECT_EQ(TakeConsole(), "Saving String: \nabc\nTo: out.txt\n");
  // The call only prints the announcement; no file appears.
  EXPECT_FALSE(std::filesystem::exists("out.txt"));
  // Failed reads print the empty text in their place.
  Run("CppSaveStringToFile({}, 'abc')");
  const std::string reader =
      kChecked ? "ERROR: PopString\n call to PopString() to lua did not evaluate to a string or "
                 "value convertable to a number from call to: LuaSaveStringToFile\n"
               : "";
  EXPECT_EQ(TakeConsole(), reader + "Saving String: \nabc\nTo: \n");
}

TEST_F(ScriptApiTest, GridResolutionErrorAndChangesSeenByEveryState) {
  Run("CppSetGridRes(0, 10)");
  // A zero resolution is refused with its values quoted.
  EXPECT_EQ(TakeConsole(), "ERROR: cannot set grid resolution to: 0, 10\n");
  ScriptVmC other;
  other.Initialize();
  BuildAreaScriptLibraries(other);
  // A second VM changes the grid held by the world, and the check through WorldC shows every state
  // sees it: bounds of 10 at resolution 10 give cells of size 1.
  other.DoString("CppSetGridBounds(0, 0, 10, 10) CppSetGridRes(10, 10)");
  other.Release();
  EXPECT_EQ(WorldC::Instance()->GetScriptGrid().cellSizeX, 1.0f);
  Run("x, y = CppGetClosestCellWorldCooridnates(2.5, 7.49)");
  lua_getglobal(L(), "x");
  lua_getglobal(L(), "y");
  // With 1-unit cells, 2.5 goes up to 3 and 7.49 goes down to 7.
  EXPECT_EQ(lua_tonumber(L(), -2), 3.0);
  EXPECT_EQ(lua_tonumber(L(), -1), 7.0);
  lua_settop(L(), 0);
}

TEST_F(ScriptApiTest, UniqueIdOutsideTheAreasIsReported) {
  // Area index 50 lies outside the areas, so the lookup reports the index and returns nothing
  // else.
  Run("CppGetNewUniqueId(50)");
  EXPECT_EQ(TakeConsole(),
            "ERROR: LuaGetNewUniqueId\n environment index out of range in call to: "
            "LuaGetNewUniqueId envIndex: 50\n");
}

}  // namespace
