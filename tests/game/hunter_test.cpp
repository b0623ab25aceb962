// The hunter driven from its script class: its goal, and a placement that moves object 0 with
// its light and sound emitter and nothing else, now and in later frames.

#include <gtest/gtest.h>

#include <string>

#include "foundation/config.h"
#include "game/hunter.h"
#include "tests/game/game_fixture.h"
#include "world/object.h"

namespace {

using vptest::GameWorldTest;

TEST_F(GameWorldTest, HunterMovesItsObjectLightAndEmitterTogetherAndNothingByItself) {
  const uint32_t area = LoadGameArea();
  const uint32_t hunter = CreateActor(area, "HunterCpp");
  AddObject(area, hunter, kLight | kSoundEmitter | kSprite, 1.0f, 1.0f);
  const uint32_t bare = CreateActor(area, "HunterCpp");
  AddObject(area, bare, 0);
  const uint32_t crystal = CreateActor(area, "CrystalCpp");
  const std::string setup = "hunter = " + std::to_string(hunter) +
                            " bare = " + std::to_string(bare) +
                            " crystal = " + std::to_string(crystal);
  TakeConsole();
  EXPECT_EQ(RunScript(area, "hunter.lua", setup), "");

  ObjectC& object = Object(area, hunter, 0);
  EXPECT_EQ(object.GetPosition(), Vector2(3.0f, -4.0f));
  EXPECT_EQ(object.light->GetPosition(), (Vector4{3.0f, -4.0f, 0.0f, 1.0f}));
  EXPECT_EQ(object.soundEmitter->GetPosition(), Vector2(3.0f, -4.0f));
  // The sprite is not the hunter's to move.
  EXPECT_EQ(object.sprite->GetPosition(), Vector2(0.0f, 0.0f));
  EXPECT_EQ(object.rotation[2], 1.5f);
  const std::string console = TakeConsole();
  if (kChecked) {
    EXPECT_NE(console.find("HandleC<class LightC>::DebugAssertValid"), std::string::npos)
        << console;
    EXPECT_NE(console.find("HandleC<class SoundEmitterC>::DebugAssertValid"), std::string::npos)
        << console;
  }

  // A goal set, frames run: the hunter stays where its script put it.
  Extension<HunterC>(area, hunter).SetNavGoal(Vector2(50.0f, 50.0f));
  for (int i = 0; i < 3; ++i) Frame(0.02);
  ObjectC& after = Object(area, hunter, 0);
  EXPECT_EQ(after.light->GetPosition(), (Vector4{3.0f, -4.0f, 0.0f, 1.0f}));
  EXPECT_EQ(after.soundEmitter->GetPosition(), Vector2(3.0f, -4.0f));
}

}  // namespace
