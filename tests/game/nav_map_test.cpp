// Ground navigation in areas of no native type: a map made by VpCreateGroundNavMap, or named by
// an area file's "groundNavMap", gives the nodes, edges and paths of the game's area type for the
// same occluders.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "navigation/ground_nav.h"
#include "navigation/nav_space.h"
#include "tests/game/game_fixture.h"
#include "tests/support/lua_fixture.h"
#include "world/area.h"

namespace vptest {
namespace {

// The level and a walker asking for three paths (a walk, a jump over the block, onto the ledge).
const char* const kLevel = R"(
local level = CppCreateActor(envIndex, "")
for _, s in ipairs({{-16, 16, -10, 0}, {-1, 1, 0, 2}, {7, 13, 4.5, 5.5}, {4, 5.5, 0, 1.5}}) do
  local o = CppCreateObject(envIndex, level)
  CppCreateNavOccZorvel(envIndex, level, o)
  CppNavOccAddBox(envIndex, level, o, s[2] - s[1], s[4] - s[3])
  CppSetNavOccPosition(envIndex, level, o, (s[1] + s[2]) / 2, (s[3] + s[4]) / 2)
  CppNavOccEnable(envIndex, level, o)
end
)";

const char* const kWalker = R"(
walker = CppCreateActor(envIndex, "")
body = CppCreateObject(envIndex, walker)
CppCreateNavAgentZorvel(envIndex, walker, body, "ground")
paths = {CppPushNavRequest(envIndex, walker, body, -9, 0, -4, 0),
         CppPushNavRequest(envIndex, walker, body, -9, 0, 9, 0),
         CppPushNavRequest(envIndex, walker, body, -9, 0, 10, 5.5)}
)";

class NavMapAreaTest : public GameWorldTest {
 protected:
  uint32_t LoadPlainArea(const std::string& name, const std::string& extraKeys,
                         const std::string& script) {
    dir_.WriteFile("Areas/" + name + ".lua",
                   "extType = ''\nfile = '" + name +
                       "Area.lua'\ntempFolder = 'Tmp'\nhomeFolder = 'Home'\n"
                       "chunksFolder = 'Chunks'\n" +
                       extraKeys);
    dir_.WriteFile(name + "Area.lua", script);
    const uint32_t id = world_->LoadArea(nullptr, "Areas\\" + name + ".lua");
    EXPECT_FALSE(world_->GetArea(id).IsNull());
    return id;
  }

  const GroundGraphC& Graph(uint32_t area) {
    RefC<NavBufferC> map = Area(area).GetNavSpace()->GetBuffer("ground");
    EXPECT_FALSE(map.IsNull());
    return *static_cast<GroundNavC*>(map.Get())->GetGraph();
  }

  // The node ids of each path once processed, as text.
  std::string Paths(uint32_t area) {
    Run(area, kWalker);
    for (int frame = 0; frame < 60; ++frame) Frame(1.0 / 60.0);
    Run(area, R"(
      local out = {}
      for i, p in ipairs(paths) do
        out[i] = tostring(CppGetNavPathFound(p)) .. " " .. string.format("%.3f", CppGetNavPathMaxTime(p))
      end
      path_text = table.concat(out, ", "))");
    return LuaResults(area, "path_text");
  }

  void Run(uint32_t area, const std::string& code) {
    RunLua(Area(area).GetVm().GetVm(), "envIndex = " + std::to_string(area) + "\n" + code);
  }
};

void ExpectSameGraph(const GroundGraphC& a, const GroundGraphC& b) {
  ASSERT_EQ(a.GetNodeMap().size(), b.GetNodeMap().size());
  for (const auto& [id, node] : a.GetNodeMap()) {
    ASSERT_TRUE(b.HasNode(id)) << id;
    EXPECT_EQ(node.data.x, b.GetNodeConst(id).data.x);
    EXPECT_EQ(node.data.y, b.GetNodeConst(id).data.y);
    ASSERT_EQ(node.outEdges.size(), b.GetNodeConst(id).outEdges.size()) << id;
    for (const auto& [to, edge] : node.outEdges) {
      ASSERT_TRUE(b.HasEdge(id, to));
      EXPECT_EQ(edge.arcs.size(), b.GetEdgeDataConst(id, to).arcs.size());
    }
  }
}

TEST_F(NavMapAreaTest, MapsOfPlainAreasEqualTheGameAreaTypesMap) {
  const uint32_t game = LoadGameArea();
  Run(game, std::string(kLevel) + "CppRemapGroundSpaceHACK(envIndex)");
  ASSERT_GT(Graph(game).GetNodeMap().size(), 4u);

  // Made by a script, then remapped as the game's map is.
  const uint32_t scripted = LoadPlainArea("Scripted", "", "");
  Run(scripted, "made = VpCreateGroundNavMap(envIndex, 'ground')\n" + std::string(kLevel) +
                    "CppRemapGroundSpaceHACK(envIndex)");
  EXPECT_EQ(LuaResults(scripted, "made"), "nil");
  ExpectSameGraph(Graph(game), Graph(scripted));

  // Named by the area file: made before the area's script ran and built once it had.
  // Areas get their index from the game's own scripts; this one is the third.
  const uint32_t keyed =
      LoadPlainArea("Keyed", "groundNavMap = 'ground'\n", "envIndex = 2\n" + std::string(kLevel));
  ASSERT_EQ(keyed, 2u);
  ExpectSameGraph(Graph(game), Graph(keyed));

  const std::string paths = Paths(game);
  EXPECT_EQ(paths.substr(0, 4), "true") << paths;
  EXPECT_EQ(Paths(scripted), paths);
  EXPECT_EQ(Paths(keyed), paths);
}

TEST_F(NavMapAreaTest, BadMapsAndKeysAreRefusedWithAReason) {
  const uint32_t plain = LoadPlainArea("Plain", "", "");
  const struct {
    const char* call;
    const char* result;
    const char* report;
  } rows[] = {
      {"VpCreateGroundNavMap(envIndex, 'room', 0.5, -20, -5, 20, 10, 7.5)", "", ""},
      {"VpCreateGroundNavMap(envIndex, 'room')", "0", "already had buffer named: room"},
      {"VpCreateGroundNavMap(envIndex, 'fine', -1, -20, -5, 20, 10, 7.5)", "0",
       "cell size must be positive"},
      {"VpCreateGroundNavMap(envIndex, 'few', 0.5, 1)", "0", "expects (envIndex, name)"},
      {"VpCreateGroundNavMap(envIndex, {}, 0.5, -20, -5, 20, 10, 7.5)", "0", ""},
      {"VpRemapGroundNavMap(envIndex, 'air')", "0", "no navigation map named air"},
      {"VpRemapGroundNavMap(envIndex, 'room')", "", ""},
      {"VpIsNavRemapping(envIndex)", "false", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.call);
    TakeConsole();
    EXPECT_EQ(LuaResults(plain, row.call), row.result);
    EXPECT_NE(TakeConsole().find(row.report), std::string::npos);
  }
  // An agent on the script's own map.
  Run(plain, "w = CppCreateActor(envIndex, '') o = CppCreateObject(envIndex, w)");
  EXPECT_EQ(LuaResults(plain, "CppCreateNavAgentZorvel(envIndex, w, o, 'room')"), "");

  TakeConsole();
  const uint32_t wrong = LoadPlainArea("Wrong", "groundNavMap = {}\n", "");
  EXPECT_NE(TakeConsole().find("'groundNavMap' in Areas\\Wrong.lua is not a map name"),
            std::string::npos);
  EXPECT_TRUE(Area(wrong).GetNavSpace()->GetBuffer("ground").IsNull());
}

// The walk from a script: a click beside the stone block and one over the same node as the
// walker arrive at the ground under them; a killed handle is refused.
TEST_F(NavMapAreaTest, AScriptsWalkArrivesAtTheGroundUnderTheGoal) {
  const uint32_t plain = LoadPlainArea("Walk", "", "");
  Run(plain, "VpCreateGroundNavMap(envIndex, 'ground')\n" + std::string(kLevel) +
                 "VpRemapGroundNavMap(envIndex, 'ground')");
  Run(plain, R"(
    w = CppCreateActor(envIndex, '') o = CppCreateObject(envIndex, w)
    CppCreateNavAgentZorvel(envIndex, w, o, 'ground')
    beside = VpPushNavWalkRequest(envIndex, w, o, -9, 0, 1.06, 1.21)
    near = VpPushNavWalkRequest(envIndex, w, o, -12, 0, -11.99, 0.33))");
  for (int frame = 0; frame < 60; ++frame) Frame(1.0 / 60.0);
  Run(plain, R"(
    local function walk(p)
      local x, y = VpGetNavWalkPosAtTime(p, VpGetNavWalkMaxTime(p))
      local function r(v) return math.floor(v * 100 + 0.5) / 100 end
      return string.format('%s %.2f %.2f', tostring(VpGetNavWalkFound(p)), r(x), r(y))
    end
    walked = walk(beside) .. ', ' .. walk(near) .. ', route ' .. tostring(CppGetNavPathFound(near)))");
  EXPECT_EQ(LuaResults(plain, "walked"), "true 1.06 0.00, true -11.99 0.00, route false");
  TakeConsole();
  Run(plain, "CppKillNavItr(near)");
  EXPECT_EQ(LuaResults(plain, "VpGetNavWalkFound(near)"), "");
  EXPECT_NE(TakeConsole().find("failed to get navigation path in: VpGetNavWalkFound"),
            std::string::npos);
}

}  // namespace
}  // namespace vptest
