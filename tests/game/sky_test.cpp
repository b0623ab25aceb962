// The sky driven from its script class: the cloud run it visits, the one-sided wrap, the sprite
// placement with its offset, and the opacity that is set for all clouds or refused for all.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "tests/game/game_fixture.h"

namespace {

class SkyTest : public vptest::GameWorldTest {
 protected:
  SkyTest() {
    area_ = LoadGameArea();
    sky_ = CreateActor(area_, "SkyCpp");
    const float xs[] = {-250.5f, -250.0f, 0.0f, 100.0f};
    for (int i = 0; i < 4; ++i) AddObject(area_, sky_, kSprite, xs[i], 10.0f * (i + 1));
    TakeConsole();
  }

  // One call of the class table, as a script makes it; its results as text.
  std::string Call(const std::string& method, const std::string& arguments = "") {
    return LuaResults(area_, "lib_SkyCpp.Cpp" + method + "(" + std::to_string(area_) + ", " +
                                 std::to_string(sky_) +
                                 (arguments.empty() ? "" : ", " + arguments) + ")");
  }

  std::vector<float> CloudXs() {
    std::vector<float> xs;
    for (uint32_t i = 0; i < 4; ++i) xs.push_back(Object(area_, sky_, i).x);
    return xs;
  }
  Vector2 SpriteAt(uint32_t i) { return Object(area_, sky_, i).sprite->GetPosition(); }
  float Opacity(uint32_t i) { return Object(area_, sky_, i).sprite->GetOpacity(); }

  static size_t Count(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  }

  uint32_t area_ = 0, sky_ = 0;
};

TEST_F(SkyTest, CloudsScrollWrapOnceTheyPassTheLeftEdgeAndPlaceTheirSprites) {
  // A new sky counts object 0 alone as a cloud; it is past the edge, so it wraps whatever dx is.
  EXPECT_EQ(Call("UpdateClouds", "3, 1, 2"), "");
  EXPECT_EQ(CloudXs(), (std::vector<float>{249.5f, -250.0f, 0.0f, 100.0f}));
  EXPECT_EQ(SpriteAt(0), Vector2(250.5f, 12.0f));
  EXPECT_EQ(SpriteAt(1), Vector2(0.0f, 0.0f));

  // An empty run visits nothing.
  EXPECT_EQ(Call("SetCloudObjectBounds", "5, 2"), "");
  Call("UpdateClouds", "3, 1, 2");
  EXPECT_EQ(CloudXs(), (std::vector<float>{249.5f, -250.0f, 0.0f, 100.0f}));

  // At exactly -250 a cloud still scrolls; the next call finds it past the edge.
  Call("SetCloudObjectBounds", "0, 3");
  Call("UpdateClouds", "3, 1, 2");
  EXPECT_EQ(CloudXs(), (std::vector<float>{246.5f, -253.0f, -3.0f, 97.0f}));
  EXPECT_EQ(SpriteAt(3), Vector2(98.0f, 42.0f));
  Call("UpdateClouds", "0, 0, 0");
  EXPECT_EQ(CloudXs(), (std::vector<float>{246.5f, 247.0f, -3.0f, 97.0f}));
  EXPECT_EQ(SpriteAt(2), Vector2(-3.0f, 30.0f));
  // Clouds moving right never wrap.
  Call("UpdateClouds", "-1000, 0, 0");
  EXPECT_EQ(CloudXs(), (std::vector<float>{1246.5f, 1247.0f, 997.0f, 1097.0f}));

  // A run past the actor's objects moves what exists and stops at the first missing index.
  Call("SetCloudObjectBounds", "2, 6");
  TakeConsole();
  Call("UpdateClouds", "7, 0, 0");
  EXPECT_EQ(CloudXs(), (std::vector<float>{1246.5f, 1247.0f, 990.0f, 1090.0f}));
  if (kChecked) {
    EXPECT_EQ(Count(TakeConsole(), "ActorC::GetObjectA"), 1u);
  }

  EXPECT_EQ(Call("GetPosition"), "7 0");
  EXPECT_EQ(Call("GetOffset"), "-60 0");

  // Indices the checking reader refuses change nothing.
  if (!kChecked) return;
  EXPECT_EQ(Call("SetCloudObjectBounds", "-1, 2"), "0");
  EXPECT_EQ(Call("SetCloudObjectBounds", "0.5, 2"), "0");
  Call("UpdateClouds", "7, 0, 0");
  EXPECT_EQ(CloudXs(), (std::vector<float>{1246.5f, 1247.0f, 983.0f, 1083.0f}));
}

TEST_F(SkyTest, OpacityOutsideZeroToOneIsRefusedPerCloudAndNotANumberIsRefusedToo) {
  Call("SetCloudObjectBounds", "0, 2");
  Call("SetCloudOpacity", "0.25");
  EXPECT_EQ(Opacity(0), 0.25f);
  EXPECT_EQ(Opacity(2), 0.25f);
  EXPECT_EQ(Opacity(3), 1.0f);  // outside the run
  TakeConsole();
  for (const char* refused : {"1.5", "-0.01", "0/0"}) {
    SCOPED_TRACE(refused);
    Call("SetCloudOpacity", refused);
    EXPECT_EQ(Count(TakeConsole(), "ERROR: cannot set sprite opacity below 0 or above 1\n"), 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Opacity(i), 0.25f);
  }
  Call("SetCloudOpacity", "0");
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Opacity(i), 0.0f);
  Call("SetCloudOpacity", "1");
  EXPECT_EQ(Opacity(1), 1.0f);
}

}  // namespace
