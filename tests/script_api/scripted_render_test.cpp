// A frame drawn by the render pipeline from a scene a script built in a real area: a sprite, a
// light and a light object, read back from the frame target.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/light_space.h"
#include "scene/sprite_space.h"
#include "tests/support/area_render.h"

namespace {

float Brightness(const vptest::Rgba& c) { return (c.r + c.g + c.b) / 3.0f; }

using ScriptedRenderTest = vptest::AreaRenderTest;

TEST_F(ScriptedRenderTest, LightObjectPlacedFromLuaShadowsTheLitSprite) {
  VP_REQUIRE_DEVICE();
  const std::string white =
      vptest::WriteImage("white4.png", 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
  // Its normal map, facing the camera everywhere.
  vptest::WriteImage("white4Normal.png", 4, 4, std::vector<uint32_t>(16, 0x8080FFFF));
  Run(first_, "env = " + std::to_string(first_) + " white = '" + white + "'");
  ASSERT_EQ(RunScript(first_, "shadow_scene.lua"), "");

  AreaC& area = Area(first_);
  vptest::AreaSheetsViewC view(area);
  view.camera = vptest::PlaneCamera();
  // What the area's workers do each frame, seen through the test's camera.
  const vptest::ReadBackC frame = vptest::DrawAreaFrame(area, view);
  EXPECT_EQ(view.drawList.size(), 1u);
  EXPECT_EQ(view.lights.size(), 1u);
  auto at = [&](float x, float y) {
    return Brightness(frame.At(vptest::Column(x), vptest::Row(y)));
  };
  const float lit = at(-20, 0);
  EXPECT_GT(lit, 0.1f) << "the side away from the light object is lit";
  EXPECT_LT(at(20, 0), lit * 0.2f) << "behind the light object, as far from the light";
  EXPECT_GT(at(20, 8), at(20, 0) + 0.05f) << "beside the shadow, as far from the light";

  view.lights.clear();
  view.drawList.clear();
}

}  // namespace
