// The sprite space decides what the renderer sees each frame: which sprites are gathered near
// the camera, in which order the passes meet them, which ones may be batched, and that sprites
// created and deleted around the workers' walks never leave a stale entry behind.

#include "scene/sprite_space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "tests/support/report_text.h"
#include "tests/scene/sprite_fixture.h"
#include "tests/support/test_support.h"

using vptest::CheckedOnly;
using vptest::ErrorText;

namespace {

// A box view: |x| <= 10, |y| <= 10, 0 <= z <= 100, gathered from a circle of radius 15.
SpriteViewC BoxView() {
  SpriteViewC view;
  view.centre = {0.0f, 0.0f};
  view.radius = 15.0f;
  view.planes = {Plane{1, 0, 0, 10}, Plane{-1, 0, 0, 10}, Plane{0, -1, 0, 10},
                 Plane{0, 1, 0, 10}, Plane{0, 0, 1, 0},   Plane{0, 0, -1, 100}};
  return view;
}

class SpriteSpaceTest : public ::testing::Test {
 protected:
  SpriteSpaceTest() { space.Initialize({-2048.0f, -2048.0f}, {2048.0f, 2048.0f}, 30.0f); }
  ~SpriteSpaceTest() override {
    for (HandleC<SpriteC>& sprite : made) {
      if (sprite.IsValid()) space.DeleteSprite(sprite);
    }
    space.Update(0.0);  // joints go with their sprites
  }

  // A ready-to-draw sprite of the named 16 x 16 image (one unit) at (x, y).
  HandleC<SpriteC>& Make(const std::string& image, float x, float y, int32_t pass = 0,
                         int32_t depth = 0) {
    made.push_back(space.CreateSprite());
    HandleC<SpriteC>& sprite = made.back();
    sprite->SetClip(fixture.ImageClip(image, 16, 16));
    sprite->SetPosition(x, y);
    sprite->SetPass(pass);
    sprite->SetDepth(depth);
    return sprite;
  }

  SpriteDrawListC Build() {
    space.Update(1.0 / 60.0);
    SpriteDrawListC list;
    space.BuildDrawList(list, BoxView());
    return list;
  }

  // The list as (unique id) in order.
  static std::vector<uint32_t> Ids(const SpriteDrawListC& list) {
    std::vector<uint32_t> ids;
    for (const SpriteDrawEntryC& e : list) ids.push_back(e.sprite->GetUniqueId());
    return ids;
  }

  vptest::SpriteSheetsFixtureC fixture;
  SpriteSpaceC space{3};
  std::deque<HandleC<SpriteC>> made;
};

}  // namespace

TEST_F(SpriteSpaceTest, EmptySpaceGivesEmptyListQuietly) {
  vptest::StdoutCapture capture;
  EXPECT_TRUE(Build().empty());
  EXPECT_EQ(capture.Text(), "");
  EXPECT_EQ(space.GetNumSprites(), 0);
}

// Pass key first; within a pass texture id descending, then depth: back to front for the main,
// refraction and reflection groups, front to back for the additive and water groups.
TEST_F(SpriteSpaceTest, DrawListOrder) {
  const uint32_t additiveNear = Make("a.png", 0, 0, kSpritePassAdditive, 1)->GetUniqueId();
  const uint32_t mainNear = Make("a.png", 1, 0, kSpritePassMain, 1)->GetUniqueId();
  const uint32_t reflection = Make("a.png", 2, 0, kSpritePassReflection, 0)->GetUniqueId();
  const uint32_t mainFar = Make("a.png", 3, 0, kSpritePassMain, 4)->GetUniqueId();
  const uint32_t additiveFar = Make("a.png", 4, 0, kSpritePassAdditive, 4)->GetUniqueId();
  const uint32_t mainOther = Make("b.png", 5, 0, kSpritePassMain, -7)->GetUniqueId();
  const uint32_t water = Make("b.png", 6, 0, kSpritePassWater, 0)->GetUniqueId();
  const uint32_t mask = Make("b.png", 7, 0, kSpritePassMask, 0)->GetUniqueId();

  const SpriteDrawListC list = Build();
  // b.png's texture was registered after a.png's, so its id is the larger.
  EXPECT_EQ(Ids(list), (std::vector<uint32_t>{mainOther, mainFar, mainNear, reflection,
                                              additiveNear, additiveFar, water, mask}));
  EXPECT_EQ(GetSpritePassRange(list, kSpritePassMain), (std::pair<std::size_t, std::size_t>{0, 3}));
  EXPECT_EQ(GetSpritePassRange(list, kSpritePassRefraction),
            (std::pair<std::size_t, std::size_t>{3, 3}));
  EXPECT_EQ(GetSpritePassRange(list, kSpritePassAdditive),
            (std::pair<std::size_t, std::size_t>{4, 6}));
  for (const SpriteDrawEntryC& e : list) {
    EXPECT_EQ(e.textureId, e.sprite->GetTextureId());
    EXPECT_FALSE(e.instanced);
  }
}

// Sprites of one pass, depth and texture draw in the order they were made, whatever order the
// gather meets them in: a tile map's overlapping tiles of one layer must keep the map's order.
// Here the gather meets them backwards: sprites beyond z = 5 are walked before the hash's, in
// slot order, and the last sprite takes the slot a deleted one freed.
TEST_F(SpriteSpaceTest, TiesDrawInTheOrderTheSpritesWereMade) {
  HandleC<SpriteC>& freed = Make("a.png", 0, 0);
  const uint32_t first = Make("a.png", 0, 0)->GetUniqueId();
  HandleC<SpriteC>& second = Make("a.png", 0.5f, 0);
  second->SetZ(10);
  space.DeleteSprite(freed);
  HandleC<SpriteC>& third = Make("a.png", 0.25f, 0);
  third->SetZ(10);
  const uint32_t other = Make("b.png", 0, 0)->GetUniqueId();
  EXPECT_EQ(Ids(Build()),
            (std::vector<uint32_t>{other, first, second->GetUniqueId(), third->GetUniqueId()}));
}

// Near sprites come from the hash and the frustum; sprites beyond z = 5 are always taken.
TEST_F(SpriteSpaceTest, GatherCullsAgainstTheView) {
  const uint32_t inside = Make("a.png", 9, -9)->GetUniqueId();
  Make("a.png", 40, 0);  // outside the query circle
  Make("a.png", 12, 0);  // in the circle, outside the frustum
  const uint32_t straddling = Make("a.png", 10.5f, 0)->GetUniqueId();  // radius sqrt 2 reaches in
  HandleC<SpriteC>& far = Make("a.png", 500, 0);
  far->SetZ(6.0f);
  HandleC<SpriteC>& atFive = Make("a.png", 500, 10);
  atFive->SetZ(5.0f);  // not beyond 5, and nowhere near the view
  HandleC<SpriteC>& hidden = Make("a.png", 0, 0);
  hidden->SetOpacity(0.0f);
  HandleC<SpriteC>& faded = Make("a.png", 1, 1, kSpritePassMain, 101);
  made.push_back(space.CreateSprite());  // no clip: never ready
  made.back()->SetPosition(0, 0);

  SpriteDrawListC list = Build();
  std::vector<uint32_t> ids = Ids(list);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids,
            (std::vector<uint32_t>{inside, straddling, far->GetUniqueId(), faded->GetUniqueId()}));
  for (const SpriteDrawEntryC& e : list) {
    EXPECT_EQ(e.inDepthWindow, e.sprite->GetUniqueId() != faded->GetUniqueId());
  }

  // Moving a sprite re-files it in the hash at the next update.
  far->SetZ(0.0f);
  far->SetPosition(0.0f, 5.0f);
  atFive->SetPosition(-3.0f, 3.0f);
  ids = Ids(Build());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), far->GetUniqueId()), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), atFive->GetUniqueId()), 1);
}

// The hash entry grows with the sprite, so a large sprite centred outside the query circle is
// still found when it reaches into the view.
TEST_F(SpriteSpaceTest, HashEntryFollowsSizeAndCorners) {
  HandleC<SpriteC>& big = Make("a.png", 30, 0);
  EXPECT_TRUE(Build().empty());
  big->SetScale(30.0f, 30.0f);
  EXPECT_FLOAT_EQ(big->GetHashEntity()->radius, big->GetHashRadius());
  EXPECT_EQ(Build().size(), 1u);

  HandleC<SpriteC>& rope = Make("a.png", 100, 100);
  rope->SetCustomCorners({{0, 0}, {1, 0}, {1, 1}, {0, 1}});  // drawn inside the view
  ASSERT_EQ(Build().size(), 2u);
}

// Runs of four or more neighbours with equal texture, stencil layers and pass are instanced;
// refraction and reflection sprites and custom-shaded sprites never are, on either side of a pair.
TEST_F(SpriteSpaceTest, Instancing) {
  struct CaseC {
    const char* name;
    int count;
    int32_t pass;
    int shadedAt;   // index of the sprite given a shader pack, -1 for none
    int layeredAt;  // index of the sprite given stencil layer 2, -1 for none
    std::vector<bool> expected;
  };
  const std::vector<CaseC> cases = {
      {"three", 3, 0, -1, -1, {false, false, false}},
      {"four", 4, 0, -1, -1, {true, true, true, true}},
      {"refraction", 5, 1, -1, -1, {false, false, false, false, false}},
      {"water", 4, 4, -1, -1, {true, true, true, true}},
      {"shaded last", 5, 0, 4, -1, {true, true, true, true, false}},
      {"shaded first", 5, 0, 0, -1, {false, true, true, true, true}},
      {"layer splits", 5, 0, -1, 2, {false, false, false, false, false}},
  };
  for (const CaseC& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> order;
    for (int i = 0; i < c.count; ++i) {
      // Depths place the sprites in creation order within their pass.
      const int32_t depth = c.pass == kSpritePassWater ? i : -i;
      HandleC<SpriteC>& sprite = Make("same.png", static_cast<float>(i), 0, c.pass, depth);
      if (i == c.shadedAt) sprite->GetShaderPack();
      if (i == c.layeredAt) sprite->EnableStencilLayer(2);
      order.push_back(sprite->GetUniqueId());
    }
    const SpriteDrawListC list = Build();
    ASSERT_EQ(list.size(), order.size());
    std::vector<bool> instanced;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (c.layeredAt < 0) {
        EXPECT_EQ(list[i].sprite->GetUniqueId(), order[i]);
      }
      instanced.push_back(list[i].instanced);
    }
    if (c.layeredAt >= 0) {
      EXPECT_EQ(std::count(instanced.begin(), instanced.end(), true), 0);
    } else {
      EXPECT_EQ(instanced, c.expected);
    }
    for (HandleC<SpriteC>& sprite : made) space.DeleteSprite(sprite);
    made.clear();
  }
}

// A pass boundary ends a run even between sprites of one texture.
TEST_F(SpriteSpaceTest, RunsDoNotCrossPasses) {
  for (int i = 0; i < 2; ++i) Make("same.png", static_cast<float>(i), 0, kSpritePassMain);
  for (int i = 0; i < 2; ++i) Make("same.png", static_cast<float>(i), 2, kSpritePassAdditive);
  for (const SpriteDrawEntryC& e : Build()) EXPECT_FALSE(e.instanced);
}

// While the walk holds the cache, creation is refused and deletion is reported but carried out:
// the object layer's deferred deletion has no second chance.
TEST_F(SpriteSpaceTest, LockedCacheRefusesCreationButStillDeletes) {
  HandleC<SpriteC> kept = space.CreateSprite();
  HandleC<SpriteC> doomed = space.CreateSprite();
  const HostIdC doomedId = doomed.GetHostId();
  HandleC<SpriteC> stale = doomed;
  const std::string cacheName = "VorurozezObjectCacheC<class SpriteC>::";

  vptest::StdoutCapture capture;
  space.GetSpriteCache()._Lock();
  HandleC<SpriteC> refused = space.CreateSprite();
  stale.Invalidate();
  space.DeleteSprite(doomed);
  space.GetSpriteCache()._Unlock();
  EXPECT_EQ(refused.IsValid(), !kChecked);
  EXPECT_FALSE(doomed.IsValid());
  EXPECT_FALSE(space.GetSpriteCache().IsValidHostId(doomedId));
  EXPECT_EQ(capture.Text(),
            CheckedOnly(ErrorText(cacheName + "CreateObject",
                                  " cannot create object while protected container is locked") +
                        ErrorText(cacheName + "DeleteAndReleaseObject",
                                  " cannot delete object while protected container SpriteCache is "
                                  "locked in: GraphicalSpaceC::DeleteSprite")));
  if (refused.IsValid()) space.DeleteSprite(refused);
  EXPECT_EQ(space.GetNumSprites(), 1);
  EXPECT_EQ(
      space.GetHash().GetEntities().size() -
          std::count_if(space.GetHash().GetEntities().begin(), space.GetHash().GetEntities().end(),
                        [](const SpatialEntityC& e) { return !e.alive; }),
      1u);
  space.DeleteSprite(kept);
}

// A handle kept past deletion never reaches the sprite that takes over its slot.
TEST_F(SpriteSpaceTest, StaleHandleAfterDeletion) {
  HandleC<SpriteC> sprite = space.CreateSprite();
  HandleC<SpriteC> kept = sprite;
  const HostIdC host = sprite.GetHostId();
  {
    vptest::StdoutCapture capture;  // deleting with a second handle alive is warned about
    space.DeleteSprite(sprite);
  }
  EXPECT_FALSE(kept.IsValid());
  HandleC<SpriteC> heir = space.CreateSprite();
  ASSERT_EQ(heir.index, host.index);
  EXPECT_FALSE(kept.IsValid());
  {
    vptest::StdoutCapture capture;
    EXPECT_EQ(kept.operator->(), nullptr);
  }
  EXPECT_FALSE(space.GetSpriteCache().IsValidHostId(host));
  EXPECT_EQ(heir.GetNumHandlesExist(), 1u);
  space.DeleteSprite(heir);
  EXPECT_EQ(space.GetNumSprites(), 0);
}

// A joint pins a custom corner to a point of the anchor sprite, and goes with either sprite.
TEST_F(SpriteSpaceTest, JointsFollowAndDieWithTheirSprites) {
  HandleC<SpriteC>& rope = Make("a.png", 0, 0);
  rope->SetCustomCorners({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  HandleC<SpriteC>& anchor = Make("a.png", 5, 5);
  anchor->SetScale(2.0f, 2.0f);
  space.CreateSpriteJoint(rope, anchor, 2, {1.0f, 1.0f});
  space.Update(0.0);
  std::vector<Vector2> corners;
  rope->GetCustomCorners(corners);
  EXPECT_EQ(corners[2], (Vector2{6.0f, 6.0f}));
  EXPECT_EQ(corners[0], (Vector2{0.0f, 0.0f}));
  EXPECT_EQ(space.GetJointCache().GetNumAlive(), 1u);

  space.DeleteSprite(anchor);
  space.Update(0.0);
  EXPECT_EQ(space.GetJointCache().GetNumAlive(), 0u);
}

TEST_F(SpriteSpaceTest, JointWithCornerPastFourOnlyReports) {
  HandleC<SpriteC>& rope = Make("a.png", 0, 0);
  rope->SetCustomCorners({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  HandleC<SpriteC>& anchor = Make("a.png", 5, 5);
  vptest::StdoutCapture capture;
  space.CreateSpriteJoint(rope, anchor, 4, {0.5f, 0.5f});
  EXPECT_EQ(capture.Text(), ErrorText("SpriteJointC::SpriteJointC",
                                      " cannot create SpriteJointC with corner index of: 4"));
  space.Update(0.0);
  std::vector<Vector2> corners;
  rope->GetCustomCorners(corners);
  EXPECT_EQ(corners.size(), 4u);
  EXPECT_EQ(corners[3], (Vector2{0.0f, 1.0f}));
}

// The area camera's gather: the query circle spans the screen corners on z = 0 around the eye,
// the frustum trims it, and the camera's opacity depth range sets the fade flag.
TEST_F(SpriteSpaceTest, GatherFromTheAreaCamera) {
  CameraC camera;
  camera.SetPosition(0.0f, 0.0f, -20.0f);  // sees about 11 units either side, 8 up and down
  camera.SetForward(0.0f, 0.0f, 1.0f);
  camera.SetNearFar(0.01f, 1000.0f);
  camera.SetAspect(800.0f / 600.0f);
  camera.UpdateView();
  ASSERT_TRUE(camera.UpdatePerspectiveProjection());
  camera.SetOpacityDepthRange(-5, 5);

  const uint32_t edge = Make("a.png", 10.5f, 0)->GetUniqueId();
  Make("a.png", 13.0f, 0);  // beyond the right plane
  Make("a.png", 0, 20.0f);  // outside the query circle
  HandleC<SpriteC>& deep = Make("a.png", 0, 0, kSpritePassMain, 6);
  space.Update(0.0);
  SpriteDrawListC list;
  space.BuildDrawList(list, camera);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].sprite->GetUniqueId(), deep->GetUniqueId());  // larger depth first
  EXPECT_FALSE(list[0].inDepthWindow);
  EXPECT_EQ(list[1].sprite->GetUniqueId(), edge);
  EXPECT_TRUE(list[1].inDepthWindow);
}

// With the space's debug drawing on, flagged sprites queue their outline and joints of flagged
// sprites their anchor point.
TEST_F(SpriteSpaceTest, DebugDrawing) {
  HandleC<SpriteC>& rope = Make("a.png", 0, 0);
  rope->SetCustomCorners({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  HandleC<SpriteC>& anchor = Make("a.png", 5, 5);
  space.CreateSpriteJoint(rope, anchor, 0, {0.5f, 0.5f});
  space.Update(0.0);
  EXPECT_TRUE(space.debugShapes.empty());  // no sprite asked for it

  rope->debugDraw = 1;
  space.Update(0.0);
  ASSERT_EQ(space.debugShapes.size(), 5u);
  const auto* circle = dynamic_cast<const DebugCircleC*>(space.debugShapes[0].GetPtr());
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->x, 5.0f);
  EXPECT_EQ(circle->radius, 0.3f);
  const auto* last = dynamic_cast<const DebugLineC*>(space.debugShapes[4].GetPtr());
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->a, 0.35f);
  EXPECT_EQ(last->x0, 0.0f);  // the fourth corner back to the first: closed
  EXPECT_EQ(last->y0, 1.0f);
  EXPECT_EQ(last->x1, 5.0f);  // the first corner follows the anchor's centre
  ClearDebugShapes(space.debugShapes);
  space.debugDraw = false;
  space.Update(0.0);
  EXPECT_TRUE(space.debugShapes.empty());
}

TEST(SpriteSpace, InitializeLaysTheGridOrRefuses) {
  SpriteSpaceC space(0);
  space.Initialize({-2048.0f, -2048.0f}, {2048.0f, 2048.0f}, 30.0f);
  EXPECT_EQ(space.GetHash().GetGrid().totalCells, 136 * 136);

  SpriteSpaceC refused(0);
  vptest::StdoutCapture capture;
  refused.Initialize({-10.0f, -10.0f}, {10.0f, 10.0f}, 0.0f);
  EXPECT_EQ(capture.Text(),
            ErrorText("GraphicalSpaceC::Initialize", "ERROR: spriteSize passed was negative or 0"));
  EXPECT_EQ(refused.GetHash().GetGrid().totalCells, 0);
}
