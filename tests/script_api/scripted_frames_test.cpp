// Scripts seen through real frames of a world whose area runs its workers: what a script set up
// is advanced by the frame steps, not by the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene/sprite.h"
#include "tests/support/lua_fixture.h"
#include "tests/support/png_writer.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

class ScriptedFramesTest : public vptest::AreaWorldTest {
 protected:
  ScriptedFramesTest() {
    Run(first_, "env = " + std::to_string(first_));
    AreaC::StartWorkers(Area(first_));
  }
  // One frame of the world: the script phase, then the workers' phase.
  void Frame(double dt) {
    world_->Update(dt);
    world_->StartAreaWorkerPhase();
    world_->EndAreaWorkerPhase();
  }
  double Number(const std::string& expression) {
    return std::stod(Run(first_, "return " + expression));
  }
};

TEST_F(ScriptedFramesTest, SpriteClipPlayedFromLuaAdvancesOneFramePerFrameStep) {
  ASSERT_EQ(RunScript(first_, "clip_frames.lua"), "");
  ActorC& actor =
      *Area(first_).GetActorSet()->GetActor(static_cast<int>(Number("act")), "test").operator->();
  const SpriteC& sprite =
      *actor.GetObjectA(static_cast<int64_t>(Number("ob")))->sprite.operator->();
  ASSERT_TRUE(sprite.HasValidClip());
  ASSERT_EQ(sprite.GetClip()->GetNumFrames(), 4u);
  const double frameTime = sprite.GetClip()->GetDuration() / 4;

  // The frames lie side by side on the strip: the left edge of each tells which one is shown.
  auto shownFrame = [&] {
    Vector2 uv0, uv1;
    sprite.GetTextureCoords(uv0, uv1);
    return static_cast<int>(uv0.x / (uv1.x - uv0.x) + 0.5f);
  };
  EXPECT_EQ(shownFrame(), 0);
  for (int step = 1; step <= 6; ++step) {
    Frame(frameTime);
    EXPECT_EQ(shownFrame(), step % 4) << "after frame step " << step;
  }
  EXPECT_EQ(Number("steps"), 6);
  EXPECT_DOUBLE_EQ(Number("CppGetNumTimesAnimationPlayedSprite(env, act, ob)"), 6.5 / 4);

  // Paused from Lua, further frame steps leave the frame where it is.
  Run(first_, "CppPauseSprite(env, act, ob)");
  Frame(frameTime);
  Frame(frameTime);
  EXPECT_EQ(shownFrame(), 2);
}

// A map's animated tiles play and its dynamic bodies fall from the frame it loads in. An area
// paused from its script (CppSetDomainDeltaPause) gives them steps of nothing while its scripts
// run on, so a map loaded paused stands as the editor drew it until it is let go.
TEST_F(ScriptedFramesTest, AMapLoadedInAPausedAreaStandsStillUntilLetGo) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("frames_map_" + std::to_string(first_));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "two.png", std::ios::binary) << vptest::WhitePng(32, 16);
  // A tile that plays, and a block in the air that falls.
  std::ofstream(folder / "map.tmx")
      << R"(<map orientation="orthogonal" width="8" height="8" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="2" columns="2">
  <image source="two.png" width="32" height="16"/>
  <tile id="0"><animation><frame tileid="0" duration="100"/><frame tileid="1" duration="100"/></animation></tile>
 </tileset>
 <objectgroup name="things">
  <object id="1" name="torch" gid="1" x="0" y="16" width="16" height="16"/>
  <object id="2" name="block" gid="2" x="64" y="16" width="16" height="16"><properties><property name="bodyType" value="dynamic"/></properties></object>
 </objectgroup>
</map>)";
  ASSERT_EQ(Run(first_,
                "CppSetDomainDeltaPause(env, true)\n"
                "map, act = VpLoadTiledMap(env, '" +
                    (folder / "map.tmx").string() +
                    "', 0, 0, 16)\n"
                    "for _, o in ipairs(VpGetTiledMapObjects(map)) do\n"
                    "  if o.name == 'torch' then torch = o.obIndex end\n"
                    "  if o.name == 'block' then block = o.obIndex end\n"
                    "end\n"
                    "return torch ~= nil and block ~= nil"),
            "true\n");
  const double startY = Number("select(2, CppGetObjectPosition(env, act, block))");
  for (int frame = 0; frame < 30; ++frame) Frame(1.0 / 60);
  EXPECT_EQ(Number("CppGetNumTimesAnimationPlayedSprite(env, act, torch)"), 0);
  EXPECT_EQ(Number("select(2, CppGetObjectPosition(env, act, block))"), startY);
  Run(first_, "CppSetDomainDeltaPause(env, false)");
  for (int frame = 0; frame < 30; ++frame) Frame(1.0 / 60);
  EXPECT_GT(Number("CppGetNumTimesAnimationPlayedSprite(env, act, torch)"), 2);
  EXPECT_LT(Number("select(2, CppGetObjectPosition(env, act, block))"), startY - 0.5);
  Run(first_, "VpUnloadTiledMap(map)");
  std::filesystem::remove_all(folder);
}

}  // namespace
