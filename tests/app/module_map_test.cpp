// The vorpane module's map helper (vp.map, vp.load_map) as a game uses it: a small map in the
// editor's format, loaded, searched and spawned from by a Lua area script run by the executable.
// The script checks and prints; the test reads what it printed.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/engine_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vptest::Contains;

// 20 x 10 tiles of 16 pixels: a static floor along the bottom, a layer of markers (the hero, two
// coins, one of them a picture, an exit door and a nameless spot), properties on the map, a layer
// and an object.
std::string SmallMap() {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.4" orientation="orthogonal" renderorder="right-down" width="20" height="10" tilewidth="16" tileheight="16" infinite="0" nextlayerid="3" nextobjectid="7">
 <properties>
  <property name="gravity" type="float" value="-9.5"/>
 </properties>
 <tileset firstgid="1" name="things" tilewidth="64" tileheight="32" tilecount="1" columns="0">
  <tile id="0">
   <image width="64" height="32" source=")" +
         std::string(VORPANE_DEMO_MEDIA) + R"(/ground.png"/>
  </tile>
 </tileset>
 <objectgroup id="1" name="ground">
  <object id="1" name="floor" x="0" y="144" width="320" height="16">
   <properties>
    <property name="bodyType" value="static"/>
   </properties>
  </object>
 </objectgroup>
 <objectgroup id="2" name="markers">
  <properties>
   <property name="music" value="calm"/>
  </properties>
  <object id="2" type="hero" x="32" y="144"><point/></object>
  <object id="3" name="exit" type="door" x="272" y="112" width="32" height="32"/>
  <object id="4" type="coin" x="80" y="128"><point/></object>
  <object id="5" type="coin" gid="1" x="240" y="128" width="16" height="16"/>
  <object id="6" name="spot" x="16" y="16"><point/></object>
 </objectgroup>
</map>
)";
}

// 4 x 2 isometric cells of 32 x 16 pixels: the editor draws the diamond 96 x 48 pixels, not the
// 128 x 32 of width x tile width.
std::string DiamondMap() {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.4" orientation="isometric" renderorder="right-down" width="4" height="2" tilewidth="32" tileheight="16" infinite="0" nextlayerid="2" nextobjectid="1">
 <layer id="1" name="cells" width="4" height="2">
  <data encoding="csv">0,0,0,0,0,0,0,0</data>
 </layer>
</map>
)";
}

class ModuleMapTest : public vptest::EngineRunTest {
 protected:
  void SetUp() override {
    EngineRunTest::SetUp();
    // The module must come from the engine, not from a copy beside the project.
    fs::remove_all(dir_.Path() / "lua");
    dir_.WriteFile("Scripts/Area_Sample.lua",
                   vptest::ReadFile(std::string(VORPANE_MODULE_TEST_LUA) + "/module_map.lua"));
    dir_.WriteFile("Scripts/module_check.lua",
                   vptest::ReadFile(std::string(VORPANE_MODULE_TEST_LUA) + "/module_check.lua"));
    dir_.WriteFile("Maps/small.tmx", SmallMap());
    dir_.WriteFile("Maps/diamond.tmx", DiamondMap());
  }
};

TEST_F(ModuleMapTest, LoadsFindsSpawnsAndUnloadsAMap) {
  vptest::EngineProcessC engine;
  ASSERT_TRUE(engine.Start({}));
  const vptest::RunResult run = engine.Wait(300s);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Contains(run.output, "vp map done, 0 failed")) << run.output;
  EXPECT_FALSE(Contains(run.output, "vp check failed")) << run.output;
  EXPECT_FALSE(Contains(run.output, "LUA")) << run.output;
  // The reports expected: the missing map's, naming the file, and the agent's made before its
  // ground map.
  EXPECT_TRUE(Contains(run.output, "ERROR: VpLoadTiledMap: Maps\\missing.tmx")) << run.output;
  EXPECT_TRUE(Contains(run.output, "cannot create agent of type: small")) << run.output;
}

}  // namespace
