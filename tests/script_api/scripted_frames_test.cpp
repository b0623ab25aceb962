// Scripts seen through real frames of a world whose area runs its workers: what a script set up
// is advanced by the frame steps, not by the test.

#include <gtest/gtest.h>

#include <string>

#include "scene/sprite.h"
#include "tests/support/lua_fixture.h"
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

}  // namespace
