// The torch over many frames of a game area: its light's range, colour and lift stay inside the
// flicker's bounds and agree with one flicker factor per frame, the flame follows object 0, and
// the flame's shading receives a quarter of the time played.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "game/torch.h"
#include "graphics/effect.h"
#include "tests/game/game_fixture.h"
#include "tests/support/lua_fixture.h"

namespace {

using vptest::GameWorldTest;

TEST_F(GameWorldTest, TorchFlickersInsideItsBoundsAndFeedsTheFlameItsTime) {
  const uint32_t area = LoadGameArea();
  const uint32_t torch = CreateActor(area, "TorchCpp");
  AddObject(area, torch, kLight, 2.0f, 3.0f);
  AddObject(area, torch, kSprite, 50.0f, 50.0f);
  auto light = [&]() -> LightC& { return *Object(area, torch, 0).light.operator->(); };
  auto flame = [&]() -> SpriteC& { return *Object(area, torch, 1).sprite.operator->(); };
  const float dt = 0.02f;

  // The first frame's phase is 0: a factor of 0.925.
  Frame(dt);
  EXPECT_FLOAT_EQ(light().GetRange(), 6.0125f);
  EXPECT_FLOAT_EQ(light().GetColor().r, 0.4625f);
  EXPECT_EQ(light().GetColor().a, 1.0f);
  EXPECT_FLOAT_EQ(light().GetPosition().y, 3.4625f);
  EXPECT_EQ(flame().GetPosition(), Vector2(2.0f, 7.5f));
  EXPECT_FLOAT_EQ(flame().GetShaderPack().parameters.at("offsetRefrac"), dt * 0.25f);

  lua_State* state = Area(area).GetVm().GetVm();
  const std::string address = std::to_string(area) + ", " + std::to_string(torch);
  vptest::RunLua(state,
                 "math.randomseed(11) lib_TorchCpp.CppSetRGB(" + address + ", 0.8, 0.6, 0.4)");
  Object(area, torch, 0).x = -4.0f;  // object 0 moved: light and flame follow it

  std::set<float> ranges;
  for (int frame = 2; frame <= 600; ++frame) {
    Frame(dt);
    const LightC& l = light();
    const float f = l.GetRange() / (5.0f * 1.3f);
    ASSERT_GE(f, 0.85f - 1e-6f) << frame;
    ASSERT_LE(f, 1.0f + 1e-6f) << frame;
    ASSERT_NEAR(l.GetColor().r, 0.8f * f * 0.5f, 1e-5f) << frame;
    ASSERT_NEAR(l.GetColor().g, 0.6f * f * 0.5f, 1e-5f) << frame;
    ASSERT_NEAR(l.GetColor().b, 0.4f * f * 0.5f, 1e-5f) << frame;
    ASSERT_NEAR(l.GetPosition().y, 3.0f + f * 0.5f, 1e-5f) << frame;
    ASSERT_EQ(l.GetPosition().x, -4.0f);
    ASSERT_EQ(flame().GetPosition(), Vector2(-4.0f, 7.5f));
    ranges.insert(l.GetRange());
  }
  // A flicker, not a constant light.
  EXPECT_GT(ranges.size(), 50u);
  EXPECT_NEAR(flame().GetShaderPack().parameters.at("offsetRefrac"), 600 * dt * 0.25f, 1e-4f);
  TorchC& ext = Extension<TorchC>(area, torch);
  EXPECT_NEAR(ext.GetElapsed(), 600 * dt * 0.5f, 1e-4f);
  EXPECT_LE(ext.GetPhase(), ext.GetElapsed());

  // Paused: the clock and the flicker stand still.
  Area(area).SetPaused(true);
  Frame(dt);
  const float range = light().GetRange();
  const float elapsed = ext.GetElapsed();
  Frame(dt);
  EXPECT_EQ(light().GetRange(), range);
  EXPECT_EQ(ext.GetElapsed(), elapsed);
}

TEST_F(GameWorldTest, TorchWithoutItsObjectsReportsAndGoesOn) {
  const uint32_t area = LoadGameArea();
  const uint32_t none = CreateActor(area, "TorchCpp");
  const uint32_t lightOnly = CreateActor(area, "TorchCpp");
  AddObject(area, lightOnly, kLight, 1.0f, 1.0f);
  const uint32_t noLight = CreateActor(area, "TorchCpp");
  AddObject(area, noLight, 0);
  AddObject(area, noLight, kSprite);
  Frame(0.02);
  Frame(0.02);
  const float range = Object(area, lightOnly, 0).light->GetRange();
  EXPECT_GE(range, 5.525f - 1e-5f);
  EXPECT_LE(range, 6.5f + 1e-5f);
  EXPECT_EQ(Object(area, noLight, 1).sprite->GetPosition(), Vector2(0.0f, 4.5f));
  EXPECT_EQ(Extension<TorchC>(area, none).GetElapsed(), 0.0f);
}

}  // namespace
