// The Tiled map functions as a script uses them: a map loaded into an area answers its layers,
// objects and properties, makes its sprites, bodies and occluders, unloads, and refuses what it
// cannot read with one ERROR line naming the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/config.h"
#include "physics/collision_space.h"
#include "tests/support/lua_fixture.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/object.h"

namespace {

const std::string kSandbox = "/usr/share/doc/tiled/examples/sticker-knight/map/sandbox.tmx.gz";

class TiledLibraryTest : public vptest::AreaWorldTest {
 protected:
  std::string Env() { return std::to_string(first_); }
  // The lines of the console that start with "ERROR".
  std::string ErrorLines() {
    std::string lines, line;
    std::istringstream in(TakeConsole());
    while (std::getline(in, line)) {
      if (line.rfind("ERROR", 0) == 0) lines += line + "\n";
    }
    return lines;
  }
};

TEST_F(TiledLibraryTest, SandboxObjectsLayersAndBodies) {
  ASSERT_EQ(Run(first_, "map, act = VpLoadTiledMap(" + Env() + ", '" + kSandbox +
                            "', -10, 20, 32)\n"
                            "return map ~= nil"),
            "true\n");
  EXPECT_EQ(ErrorLines(), "");
  // Counts by shape, as the file has them: every object of the sandbox is a picture (a tile
  // object) but the two bounds rectangles.
  EXPECT_EQ(Run(first_, R"(
    local counts = {}
    for _, o in ipairs(VpGetTiledMapObjects(map)) do counts[o.shape] = (counts[o.shape] or 0) + 1 end
    return #VpGetTiledMapObjects(map), counts.tile, counts.rectangle)"),
            "114\n112\n2\n");
  // The hero marker, from its template, placed in the world: (45, 979.5) map pixels at 32 a unit
  // from (-10, 20).
  EXPECT_EQ(Run(first_, R"(
    for _, o in ipairs(VpGetTiledMapObjects(map)) do
      if o.name == 'hero' then return o.type, o.layer, o.x, o.y, o.width, o.height end
    end)"),
            "hero\ngame\n-8.59375\n-10.609375\n4\n5\n");
  // Properties keep their types: numbers and booleans as such.
  EXPECT_EQ(Run(first_, R"(
    for _, o in ipairs(VpGetTiledMapObjects(map)) do
      if o.name == 'block' then return o.properties.bodyType, o.properties.density, type(o.properties.friction) end
    end)"),
            "dynamic\n2\nnumber\n");
  EXPECT_EQ(Run(first_, R"(
    local names = {}
    for _, l in ipairs(VpGetTiledMapLayers(map)) do names[#names + 1] = l.name .. ':' .. l.kind end
    return table.concat(names, ' '))"),
            "parallax:objects background:objects ground:objects castle:objects castledeco:objects "
            "shading:objects game:objects above:objects bounds:objects\n");
  // The eighteen objects whose bodyType is "static" (sixteen ground pieces, the two bounds) are
  // bodies; nothing asks for occluders.
  EXPECT_EQ(
      Run(first_,
          "local info = VpGetTiledMapInfo(map)\n"
          "return info.width, info.height, info.bodies, info.lightOccluders, info.navOccluders"),
      "79\n45\n18\n0\n0\n");
  // One sprite per visible picture (the bounds layer is hidden), bodies on objects of their own,
  // and three pads for each of the 19 images drawn (they keep its texture runs batched).
  AreaC& area = Area(first_);
  const int actor = std::stoi(Run(first_, "return act"));
  EXPECT_EQ(area.GetActorSet()->GetActor(actor, "test")->CountAliveObjects(), 112 + 18 + 3 * 19);
  // The actor set knows every object the map made (events and releases find them by id).
  std::vector<RefC<ObjectC>> objects;
  area.GetActorSet()->GetActor(actor, "test")->GetAliveObjects(objects);
  for (const RefC<ObjectC>& object : objects) {
    EXPECT_TRUE(area.GetActorSet()->GetActorFromObjectUniqueId(object->uniqueId, "test").IsValid());
  }
  EXPECT_EQ(Run(first_, "return VpUnloadTiledMap(map)"), "");
  EXPECT_FALSE(area.GetActorSet()->GetActor(actor, "test").IsValid());
  TakeConsole();
  // A second unload finds nothing.
  EXPECT_EQ(Run(first_, "return VpUnloadTiledMap(map)"), "0\n");
  EXPECT_EQ(ErrorLines(), "ERROR: VpUnloadTiledMap: no map is loaded with handle 1\n");
}

TEST_F(TiledLibraryTest, ShapesBecomeBodiesAndOccluders) {
  const std::filesystem::path map =
      std::filesystem::temp_directory_path() / ("tiled_shapes_" + Env() + ".tmx");
  std::ofstream(map)
      << R"(<map orientation="orthogonal" width="4" height="4" tilewidth="16" tileheight="16">
 <objectgroup name="solid">
  <properties><property name="bodyType" value="static"/><property name="nav" type="bool" value="true"/></properties>
  <object id="1" x="0" y="0" width="32" height="16"/>
  <object id="2" x="0" y="32" width="16" height="16"><ellipse/></object>
  <object id="3" x="32" y="32"><polygon points="0,0 16,0 16,16 8,4 0,16"/></object>
  <object id="4" x="0" y="60"><polyline points="0,0 64,0"/></object>
  <object id="5" x="40" y="8"><properties><property name="bodyType" value="none"/><property name="light" type="bool" value="true"/></properties><point/></object>
 </objectgroup>
 <objectgroup name="decor"><object id="6" x="10" y="10" width="4" height="4"><properties><property name="light" type="bool" value="true"/></properties></object></objectgroup>
</map>)";
  ASSERT_EQ(Run(first_, "map = VpLoadTiledMap(" + Env() + ", '" + map.string() +
                            "', 0, 0, 16)\n"
                            "local info = VpGetTiledMapInfo(map)\n"
                            "return info.bodies, info.lightOccluders, info.navOccluders"),
            "4\n1\n3\n");
  EXPECT_EQ(ErrorLines(), "");
  // A polygon's points come back in world units, y up, relative to its point.
  EXPECT_EQ(Run(first_,
                "local o = VpGetTiledMapObjects(map)[3]\n"
                "return o.shape, o.x, o.y, #o.points, o.points[4][1], o.points[4][2]"),
            "polygon\n2\n-2\n5\n0.5\n-0.25\n");
  std::filesystem::remove(map);
}

// A tile's collision shape turns with the tile: the diagonal flip exchanges x and y before the
// horizontal and vertical flips. The tile's shape is a strip along its top edge.
TEST_F(TiledLibraryTest, TileCollisionShapesFollowTheTilesFlips) {
  const std::filesystem::path map =
      std::filesystem::temp_directory_path() / ("tiled_flips_" + Env() + ".tmx");
  // plain, diagonal, diagonal + horizontal, vertical
  std::ofstream(map)
      << R"(<map orientation="orthogonal" width="4" height="1" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="1" columns="0">
  <tile id="0"><objectgroup draworder="index"><object id="1" x="0" y="0" width="16" height="4"/></objectgroup></tile>
 </tileset>
 <layer name="ground" width="4" height="1">
  <properties><property name="bodyType" value="static"/></properties>
  <data encoding="csv">1,536870913,2684354561,1073741825</data>
 </layer>
</map>)";
  ASSERT_EQ(Run(first_, "map = VpLoadTiledMap(" + Env() + ", '" + map.string() +
                            "', 0, 0, 16)\n"
                            "return VpGetTiledMapInfo(map).bodies"),
            "1\n");
  EXPECT_EQ(ErrorLines(), "");
  // Probes inside each tile (map pixels from its top-left): which of its edges has the strip.
  const struct {
    const char* edge;
    float x, y;
  } probes[] = {{"top", 8, 2}, {"left", 2, 8}, {"right", 14, 8}, {"bottom", 8, 14}};
  const char* const expected[] = {"top", "left", "right", "bottom"};
  RigidCollisionSpaceC& space = *Area(first_).GetCollisionSpace();
  for (int tile = 0; tile < 4; ++tile) {
    std::string found;
    for (const auto& probe : probes) {
      if (space.NearestPointQueryAny({(tile * 16 + probe.x) / 16, -probe.y / 16}, 0.01f))
        found += probe.edge;
    }
    EXPECT_EQ(found, expected[tile]) << "tile " << tile;
  }
  std::filesystem::remove(map);
}

TEST_F(TiledLibraryTest, BadMapsAndArgumentsGiveOneErrorLine) {
  const struct {
    std::string call;   // ENV stands for the area's index
    std::string error;  // the one ERROR line
  } cases[] = {
      {"VpLoadTiledMap(ENV, '/nonexistent/level.tmx', 0, 0, 32)",
       "ERROR: VpLoadTiledMap: /nonexistent/level.tmx: no such file\n"},
      {"VpLoadTiledMap(ENV, '" + std::string("/usr/share/doc/tiled/examples/desert.tsx") +
           "', 0, 0, 32)",
       "ERROR: VpLoadTiledMap: /usr/share/doc/tiled/examples/desert.tsx: the root element is "
       "<tileset>, not <map>\n"},
      {"VpLoadTiledMap(ENV, '" + kSandbox + "', 0, 0, 0)",
       "ERROR: VpLoadTiledMap: the position must be finite and pixelsPerUnit above 0\n"},
      {"VpLoadTiledMap(ENV, '" + kSandbox + "', 0, 0, 32, 7)",
       "ERROR: VpLoadTiledMap: options must be a table\n"},
      {"VpLoadTiledMap(ENV, '" + kSandbox + "', 0, 0, 32, {depth = 'deep'})",
       "ERROR: VpLoadTiledMap: option depth must be a number from -1e+06 to 1e+06\n"},
      {"VpLoadTiledMap(ENV, '" + kSandbox + "', 0, 0, 32, {nav = true})",
       "ERROR: VpLoadTiledMap: option nav must be \"bodies\" or false\n"},
      // (The world's own lookup reports first: its method line, named in the checked build.)
      {"VpLoadTiledMap(49, '" + kSandbox + "', 0, 0, 32)",
       std::string("ERROR: ") + (kChecked ? "WorldC::GetArea" : "") +
           "\nERROR: VpLoadTiledMap: no area with envIndex 49\n"},
      {"VpGetTiledMapObjects(12345)",
       "ERROR: VpGetTiledMapObjects: no map is loaded with handle 12345\n"},
  };
  for (const auto& c : cases) {
    std::string call = c.call;
    if (const std::size_t at = call.find("ENV"); at != std::string::npos)
      call.replace(at, 3, Env());
    SCOPED_TRACE(call);
    TakeConsole();
    EXPECT_EQ(Run(first_, "return " + call + " == nil"), "true\n");
    EXPECT_EQ(ErrorLines(), c.error);
  }
}

}  // namespace
