// Foliage bent by its influencers, on a host actor in a real area. The sprites and their clips
// are made natively here, each foliage sprite with a clip of its own length.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "scene/sprite.h"
#include "tests/support/lua_fixture.h"
#include "tests/support/png_writer.h"
#include "tests/support/report_text.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"

namespace {

// A quarter turn in radians, as a float. The update turns a foliage sprite back by it: an object
// turned by exactly this gets rotation 0, and one turned by 1.0 gets 1.0 − 1.5707964 ≈ −0.5707964.
constexpr float kQuarterTurn = 1.5707964f;

class FoliageTest : public vptest::AreaWorldTest {
 protected:
  // Writes only a PNG header for a 64×16 image as Leaf.png, so that the clips below have a file to
  // load. It then makes the host actor every object belongs to.
  FoliageTest() {
    std::ofstream("Leaf.png", std::ios::binary)
        << vptest::AsText(vptest::MakePng(64, 16, {}, /*headerOnly=*/true));
    actor_ = Area(first_).CreateActor("");
  }

  ActorC& Host() { return *Area(first_).GetActorSet()->GetActor(actor_, "test").operator->(); }

  // A new object at (x, y) turned by `angle`; with a sprite (and a clip, when `clip`).
  uint32_t AddObject(float x, float y, float angle, bool sprite, bool clip = true) {
    // Objects are made one after another in the host. The update pairs them in creation order, so
    // each foliage object must be followed by its influencer.
    const uint32_t index = Area(first_).GetActorSet()->CreateObject(
        Area(first_).GetActorSet()->GetActor(actor_, "test"));
    ObjectC& object = *Host().GetObjectA(index);
    object.x = x;
    object.y = y;
    object.rotation[2] = angle;
    if (sprite) {
      object.CreateSprite(*Area(first_).GetObjectSpaces().sprites);
      if (clip) {
        // Each foliage sprite gets its own new clip handle rather than a shared one. Progress and
        // seconds played are therefore per sprite.
        const uint32_t number = Host().CreateClipHandleFromSegmentedImage(
            "Leaf.png", 16, 16, 4, 4, 0.5f, 0.5f, 16.0f, Area(first_).SpriteSheets());
        Host().SetClipOfSpriteComponent(index, number, kSpriteSlot);
      }
    }
    return index;
  }

  SpriteC& Sprite(uint32_t object) { return *Host().GetObjectA(object)->sprite.operator->(); }

  // The sprite's progress through its clip, 0 to 1.
  float Progress(uint32_t object) {
    // Progress is seconds played divided by the clip's duration. A sprite set to the middle of its
    // clip reads 0.5, whatever the clip's length.
    SpriteC& sprite = Sprite(object);
    return static_cast<float>(sprite.GetSecondsPlayed() / sprite.GetClip()->GetDuration());
  }

  std::string Update() {
    // Calls the binding directly with the area and actor indices. The printed answer is "" when
    // the call returns nothing and "0\n" when it returns 0.
    return Run(first_, "return CppUpdateFoliageHostInfluence(" + std::to_string(first_) + ", " +
                           std::to_string(actor_) + ")");
  }

  uint32_t actor_ = 0;
};

TEST_F(FoliageTest, InfluencerDirectionBecomesClipProgressAndTheSpriteTurns) {
  struct Case {
    const char* what;
    float qx, qy;
    float progress;
  };
  const Case cases[] = {
      {"straight ahead", 3.0f, 0.0f, 1.0f},
      {"behind", -3.0f, 0.0f, 0.0f},
      {"on the foliage itself", 0.0f, 0.0f, 0.5f},
      {"across", 0.0f, 2.0f, 0.5f},
  };
  // Four pairs in one host: each foliage faces along +x once turned back a quarter.
  std::vector<uint32_t> foliage;
  // Foliage and influencer alternate, so case i's foliage pairs with the object made right after
  // it. The foliage at the origin, turned a quarter, faces +x once turned back. An influencer at
  // (3, 0) is ahead and gives 1, at (−3, 0) it is behind and gives 0, and on it or across it gives
  // 0.5.
  for (const Case& c : cases) {
    foliage.push_back(AddObject(0.0f, 0.0f, kQuarterTurn, true));
    AddObject(c.qx, c.qy, 0.0f, false);
  }
  // Progress divides by this duration, so it has to be positive.
  ASSERT_GT(Sprite(foliage[0]).GetClip()->GetDuration(), 0.0);
  EXPECT_EQ(Update(), "");
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_NEAR(Progress(foliage[i]), cases[i].progress, 1e-6f);
    EXPECT_EQ(Sprite(foliage[i]).GetRotation(), 0.0f);
  }
}

TEST_F(FoliageTest, PairsAreFormedFromAliveObjectsOnly) {
  const uint32_t first = AddObject(0.0f, 0.0f, kQuarterTurn, true);
  const uint32_t dead = AddObject(-5.0f, 0.0f, 0.0f, false);
  AddObject(5.0f, 0.0f, 0.0f, false);
  // The released influencer at (−5, 0) must be skipped. The foliage then pairs with (5, 0),
  // straight ahead, and reads 1; pairing with the released one behind it would read 0.
  ASSERT_TRUE(Host().ReleaseObject(dead, Area(first_).GetObjectSpaces()));
  EXPECT_EQ(Update(), "");
  EXPECT_NEAR(Progress(first), 1.0f, 1e-6f);
}

TEST_F(FoliageTest, OddObjectCountIsReportedAndChangesNothing) {
  const uint32_t first = AddObject(0.0f, 0.0f, kQuarterTurn, true);
  AddObject(5.0f, 0.0f, 0.0f, false);
  AddObject(1.0f, 1.0f, 0.0f, false);
  TakeConsole();
  // Three alive objects cannot form pairs. The call returns 0, reports, and leaves every sprite as
  // it was, so seconds played stay 0.
  EXPECT_EQ(Update(), "0\n");
  EXPECT_EQ(TakeConsole(),
            vptest::ErrorText("LuaUpdateFoliageHostInfluence",
                              " number of objects in foliage host was an odd number, meaning "
                              "that pairs are not balanced"));
  EXPECT_EQ(Sprite(first).GetSecondsPlayed(), 0.0);
}

TEST_F(FoliageTest, MissingSpriteOrClipIsReportedAndTheRestGoesOn) {
  // Three pairs: one with no sprite, one with a sprite but no clip, and a full leaf with its
  // influencer behind. The failures of the first two must not keep the third from its 0 progress.
  AddObject(0.0f, 0.0f, kQuarterTurn, false);  // no sprite: skipped after the handle's report
  AddObject(5.0f, 0.0f, 0.0f, false);
  const uint32_t noClip = AddObject(0.0f, 0.0f, 1.0f, true, false);
  AddObject(5.0f, 0.0f, 0.0f, false);
  const uint32_t leaf = AddObject(0.0f, 0.0f, kQuarterTurn, true);
  AddObject(-5.0f, 0.0f, 0.0f, false);
  TakeConsole();
  EXPECT_EQ(Update(), "");
  const std::string console = TakeConsole();
  if (kChecked) {
    EXPECT_NE(console.find(" cannot call SpriteC::SetAnimationProgress() when sprite had no clip!"),
              std::string::npos)
        << console;
  }
  // The sprite without a clip is still turned: its object's angle 1.0 minus the quarter turn.
  EXPECT_FLOAT_EQ(Sprite(noClip).GetRotation(), static_cast<float>(1.0 - kQuarterTurn));
  EXPECT_NEAR(Progress(leaf), 0.0f, 1e-6f);
}

TEST_F(FoliageTest, WrapperPassesTheStatesEnvIndexAndTheHostsActorIndex) {
  const uint32_t leaf = AddObject(0.0f, 0.0f, kQuarterTurn, true);
  AddObject(5.0f, 0.0f, 0.0f, false);
  const std::string host = "{actorIndex = " + std::to_string(actor_) + "}";
  // The Lua wrapper (spelled as it stands) reads the global envIndex and the host table's
  // actorIndex. It hands both to the Cpp binding.
  EXPECT_EQ(Run(first_, "envIndex = " + std::to_string(first_) +
                            " return UpdateFoluageHostInfluence(" + host + ")"),
            "");
  EXPECT_NEAR(Progress(leaf), 1.0f, 1e-6f);
  // Without envIndex the reader reports nil and the look-up goes on with area 0.
  ASSERT_EQ(first_, 0u);
  // Resetting to 0 first means a return to 1 proves the second call did the work.
  Sprite(leaf).SetAnimationProgress(0.0f);
  TakeConsole();
  Run(first_, "envIndex = nil UpdateFoluageHostInfluence(" + host + ")");
  EXPECT_NEAR(Progress(leaf), 1.0f, 1e-6f);
  if (kChecked) {
    EXPECT_NE(TakeConsole().find("LuaUpdateFoliageHostInfluence"), std::string::npos);
  }
}

TEST_F(FoliageTest, HostWithoutObjectsOrThatIsGoneAnswersByFamily) {
  EXPECT_EQ(Update(), "");
  // A host with no objects is an even count and returns nothing. An actor index that does not
  // exist answers 0.
  EXPECT_EQ(Run(first_, "return CppUpdateFoliageHostInfluence(" + std::to_string(first_) + ", 77)"),
            "0\n");
}

}  // namespace
