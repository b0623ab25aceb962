// A sprite is where the world meets the renderer: its playback decides which frame is drawn, its
// corners and texture rectangle decide where and how, and its extent decides whether the draw
// list finds it at all. These tests pin those numbers and the refusals that keep bad values out.

#include "scene/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "foundation/config.h"
#include "tests/support/report_text.h"
#include "tests/scene/sprite_fixture.h"
#include "tests/support/test_support.h"

using vptest::CheckedOnly;
using vptest::ErrorText;

namespace {

void ExpectPoints(const std::vector<Vector2>& actual, const std::vector<Vector2>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5f);
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5f);
  }
}

// The left edge of the frame shown, which tells the frames of a strip apart.
float ShownFrameLeft(const SpriteC& sprite) {
  Vector2 uv0, uv1;
  sprite.GetTextureCoords(uv0, uv1);
  return uv0.x;
}

}  // namespace

TEST(Sprite, NewSpriteDefaults) {
  SpriteC sprite(7);
  EXPECT_EQ(sprite.GetUniqueId(), 7u);
  EXPECT_TRUE(sprite.IsAlive());
  EXPECT_EQ(sprite.GetScale(), (Vector2{1.0f, 1.0f}));
  EXPECT_EQ(sprite.GetOpacity(), 1.0f);
  EXPECT_EQ(sprite.GetFps(), 30.0f);
  const SpriteColorC color = sprite.GetColor();
  EXPECT_EQ(color.r + color.g + color.b + color.a, 4.0f);
  EXPECT_EQ(sprite.GetUnitResolutionX(), 16u);
  EXPECT_EQ(sprite.GetUnitResolutionY(), 16u);
  EXPECT_FALSE(sprite.HasValidClip());
  EXPECT_FALSE(sprite.IsReadyToDraw());
  EXPECT_EQ(sprite.GetTextureId(), 0u);
  EXPECT_EQ(sprite.GetStencilLayers(), 0u);
  EXPECT_EQ(sprite.GetPass(), kSpritePassMain);
  sprite.SetCustomCorners({{1, 0}, {0, 2}, {-3, 0}, {0, 0}});
  EXPECT_EQ(sprite.GetCustomTangent(), (Vector2{1.0f, 0.0f}));
}

// Play position advances at fps / 30 of real time and wraps inside the clip: a strip of four
// frames over one second shows frame 0 again past its end.
TEST(Sprite, PlaybackAcrossClipEnds) {
  vptest::SpriteSheetsFixtureC fixture;
  SpriteC sprite;
  sprite.SetClip(fixture.StripClip("walk.png", 8, 8, 4));
  ASSERT_TRUE(sprite.IsReadyToDraw());

  sprite.UpdateAnimation(0.5);  // not playing yet
  EXPECT_EQ(sprite.GetSecondsPlayed(), 0.0);
  sprite.Play();
  sprite.SetFps(60.0f);
  sprite.UpdateAnimation(0.5);
  EXPECT_DOUBLE_EQ(sprite.GetSecondsPlayed(), 1.0);
  EXPECT_FLOAT_EQ(ShownFrameLeft(sprite), 0.0f);  // exactly one clip length: frame 0 again
  sprite.SetFps(30.0f);
  sprite.UpdateAnimation(0.3);
  EXPECT_DOUBLE_EQ(sprite.GetSecondsPlayed(), 1.3);
  EXPECT_FLOAT_EQ(ShownFrameLeft(sprite), 0.25f);  // 1.3 s = 5.2 frames: the second frame
  EXPECT_FLOAT_EQ(sprite.GetNumTimesClipPlayed(), 1.3f);

  sprite.Pause();
  sprite.UpdateAnimation(1.0);
  EXPECT_DOUBLE_EQ(sprite.GetSecondsPlayed(), 1.3);
  sprite.SetAnimationProgress(0.75f);  // moves the position while paused
  EXPECT_FLOAT_EQ(ShownFrameLeft(sprite), 0.75f);
  sprite.Stop();
  EXPECT_EQ(sprite.GetSecondsPlayed(), 0.0);
  EXPECT_FALSE(sprite.IsPlaying());
}

TEST(Sprite, FrameSizeExtentAndHashRadius) {
  vptest::SpriteSheetsFixtureC fixture;
  SpriteC sprite;
  sprite.SetClip(fixture.ImageClip("wide.png", 32, 16));
  sprite.SetScale(2.0f, 1.0f);
  EXPECT_EQ(sprite.GetFrameSizeInUnits(), (Vector2{2.0f, 1.0f}));
  EXPECT_EQ(sprite.GetScaledFrameSize(), (Vector2{4.0f, 1.0f}));
  EXPECT_FLOAT_EQ(sprite.GetExtentSquared(), 17.0f);
  sprite.SetScale(1.0f, 1.0f);
  EXPECT_FLOAT_EQ(sprite.GetExtentSquared(), 5.0f);
  EXPECT_FLOAT_EQ(sprite.GetHashRadius(), std::sqrt(5.0f));
  sprite.SetUnitResolution(32, 8);
  EXPECT_EQ(sprite.GetFrameSizeInUnits(), (Vector2{1.0f, 2.0f}));

  // Custom corners measure from the position, whatever the frame.
  sprite.SetCustomCorners({{1, 0}, {0, 2}, {-3, 0}, {0, 0}});
  EXPECT_FLOAT_EQ(sprite.GetExtentSquared(), 9.0f);
  EXPECT_EQ(sprite.GetCentre(), (Vector2{-0.5f, 0.5f}));
}

TEST(Sprite, StandardCorners) {
  vptest::SpriteSheetsFixtureC fixture;
  SpriteC plain;
  std::vector<Vector2> corners;
  plain.GetStandardCorners(corners);
  ExpectPoints(corners, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});  // no drawable clip: shifted by half

  // Frame pivot (0.25, -0.25) of the centre; the quad is the scale alone, not the frame size.
  SpriteC sprite;
  sprite.SetClip(fixture.ImageClip("pivot.png", 32, 16, 0.25f, 0.25f));
  EXPECT_EQ(sprite.GetFramePivot(), (Vector2{0.25f, -0.25f}));
  sprite.SetScale(2.0f, 1.0f);
  sprite.SetPosition(10.0f, 0.0f);
  sprite.GetCorners(corners);
  ExpectPoints(corners, {{9.5f, 0.25f}, {11.5f, 0.25f}, {11.5f, -0.75f}, {9.5f, -0.75f}});
  sprite.SetHorizontalFlip(true);  // mirrors the frame pivot in x only
  sprite.SetVerticalFlip(true);
  sprite.GetCorners(corners);
  ExpectPoints(corners, {{8.5f, 0.25f}, {10.5f, 0.25f}, {10.5f, -0.75f}, {8.5f, -0.75f}});
  sprite.SetHorizontalFlip(false);
  sprite.SetVerticalFlip(false);
  sprite.SetRotation(static_cast<float>(M_PI / 2));
  sprite.GetCorners(corners);
  ExpectPoints(corners, {{9.75f, -0.5f}, {9.75f, 1.5f}, {10.75f, 1.5f}, {10.75f, -0.5f}});
  EXPECT_NEAR(sprite.LocalToWorld({1.0f, 0.5f}).y, 1.0f, 1e-6f);
}

TEST(Sprite, DrawRectWithRepeatOffsetAndFlips) {
  vptest::SpriteSheetsFixtureC fixture;
  SpriteC sprite;
  sprite.SetClip(fixture.StripClip("strip.png", 16, 16, 2));
  sprite.SetAnimationProgress(0.5f);  // the second frame: u from 0.5 to 1
  sprite.SetTexCoordOffset(0.0f, 0.25f);
  sprite.SetRes(2.0f, 1.0f);
  sprite.SetPivotOffset(1.0f, 2.0f);
  Vector2 origin, extent, pivot;
  sprite.GetDrawRect(origin, extent, pivot);
  EXPECT_EQ(origin, (Vector2{0.5f, 0.25f}));
  EXPECT_EQ(extent, (Vector2{1.0f, 1.0f}));
  EXPECT_EQ(pivot, (Vector2{1.0f, 2.0f}));
  sprite.SetHorizontalFlip(true);
  sprite.SetVerticalFlip(true);
  sprite.GetDrawRect(origin, extent, pivot);
  EXPECT_EQ(origin, (Vector2{1.5f, 1.25f}));
  EXPECT_EQ(extent, (Vector2{-1.0f, -1.0f}));
}

TEST(Sprite, PixelSpaceRoundTrip) {
  vptest::SpriteSheetsFixtureC fixture;
  SpriteC sprite;
  sprite.SetClip(fixture.ImageClip("board.png", 64, 32));
  sprite.SetPosition(5.0f, -2.0f);
  sprite.SetScale(2.0f, 1.0f);  // 8 x 2 units
  const Vector2 pixel = sprite.GetPointInLocalPixelSpace({1.0f + 2.0f, -1.0f - 0.5f});
  EXPECT_FLOAT_EQ(pixel.x, 16.0f);  // a quarter across from the left edge at x = 1
  EXPECT_FLOAT_EQ(pixel.y, 8.0f);   // a quarter down from the top edge at y = -1
  const Vector2 world = sprite.GetPointInWorldSpace(pixel);
  EXPECT_FLOAT_EQ(world.x, 3.0f);
  EXPECT_FLOAT_EQ(world.y, -1.5f);
}

TEST(Sprite, CustomCornerMode) {
  SpriteC sprite;
  EXPECT_FALSE(sprite.HasCustomCorners());
  const std::vector<Vector2> uv = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  sprite.SetCustomTexCoords(uv);
  ASSERT_TRUE(sprite.HasCustomCorners());
  std::vector<Vector2> out;
  sprite.GetCustomCorners(out);
  ExpectPoints(out, {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
  sprite.GetCustomTexCoords(out);
  ExpectPoints(out, uv);
  // Entering the mode again only reports; corners and coordinates stay.
  vptest::StdoutCapture capture;
  sprite.PrepCustomCorners();
  EXPECT_EQ(capture.Text(),
            "INTERNAL ERROR: prepping corners on custom sprites that were already prepped!\n");
  sprite.GetCustomTexCoords(out);
  ExpectPoints(out, uv);
}

// Every refusal reports and leaves the sprite as it was.
TEST(Sprite, RefusedValuesKeepTheSprite) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string notFinite = " was not a finite number: ";
  struct CaseC {
    const char* name;
    std::function<void(SpriteC&)> act;
    std::string report;
  };
  const std::vector<CaseC> cases = {
      {"opacity", [](SpriteC& s) { s.SetOpacity(1.5f); },
       "ERROR: cannot set sprite opacity below 0 or above 1\n"},
      {"opacity nan", [nan](SpriteC& s) { s.SetOpacity(nan); },
       "ERROR: cannot set sprite opacity below 0 or above 1\n"},
      {"resolution", [](SpriteC& s) { s.SetUnitResolution(0, 8); },
       ErrorText("SpriteC::SetUnitResolution",
                 " SpriteC::SetUnitResolution(), either res passed in cannot be 0: (0, 8)")},
      {"position", [inf](SpriteC& s) { s.SetPosition(inf, 1.0f); },
       ErrorText("SpriteC::SetPosition",
                 " value passed to SpriteC::SetPosition()" + notFinite + "(inf, 1)")},
      {"scale", [nan](SpriteC& s) { s.SetScale(1.0f, nan); },
       ErrorText("SpriteC::SetScale",
                 " value passed to SpriteC::SetScale()" + notFinite + "(1, nan)")},
      {"rotation", [inf](SpriteC& s) { s.SetRotation(-inf); },
       ErrorText("SpriteC::SetRotation",
                 " value passed to SpriteC::SetRotation()" + notFinite + "-inf")},
      {"time", [nan](SpriteC& s) { s.UpdateAnimation(nan); },
       ErrorText("SpriteC::UpdateAnimation",
                 " value passed to SpriteC::UpdateAnimation()" + notFinite + "nan")},
      {"corners",
       [](SpriteC& s) {
         s.SetCustomCorners({{1, 1}});
       },
       ErrorText("SpriteC::SetCustomCorners",
                 " vector passed to SetCustomCorners() must have 4 members, vector had: 1")},
      {"tangent", [](SpriteC& s) { s.GetCustomTangent(); },
       ErrorText("SpriteC::GetCustomTangent",
                 " called SpriteC::GetCustomTangent() on a sprite without custom corners enabled")},
      {"progress", [](SpriteC& s) { s.SetAnimationProgress(0.5f); },
       ErrorText("SpriteC::SetAnimationProgress",
                 " cannot call SpriteC::SetAnimationProgress() when sprite had no clip!")},
      {"times played", [](SpriteC& s) { s.GetNumTimesClipPlayed(); },
       ErrorText("SpriteC::GetNumTimesClipPlayed",
                 " cannot call SpriteC::GetNumTimesClipPlayed() on a sprite with no clip!")},
  };
  for (const CaseC& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteC sprite;
    sprite.Play();
    const SpriteC before = sprite;
    vptest::StdoutCapture capture;
    c.act(sprite);
    EXPECT_EQ(capture.Text(), c.report);
    EXPECT_EQ(sprite.GetOpacity(), before.GetOpacity());
    EXPECT_EQ(sprite.GetUnitResolutionX(), 16u);
    EXPECT_EQ(sprite.GetPosition(), before.GetPosition());
    EXPECT_EQ(sprite.GetScale(), before.GetScale());
    EXPECT_EQ(sprite.GetRotation(), 0.0f);
    EXPECT_EQ(sprite.GetSecondsPlayed(), 0.0);
    EXPECT_FALSE(sprite.HasCustomCorners());
  }
}

// A clip handle that names no clip, or a clip without frames, never replaces the sprite's clip:
// every frame query would otherwise fail from then on.
TEST(Sprite, BadClipKeepsThePreviousOne) {
  vptest::SpriteSheetsFixtureC fixture;
  const HandleC<SpriteClipC> good = fixture.ImageClip("good.png", 16, 16);
  const HandleC<SpriteSheetC> sheet = fixture.Sheet("good.png");
  SpriteC sprite;
  sprite.SetClip(good);
  HandleC<SpriteClipC> outside(5, 0, good.counts, good.slots);  // past the sheet's one clip
  vptest::StdoutCapture capture;
  sprite.SetClip(outside);
  EXPECT_EQ(capture.Text(), ErrorText("SpriteC::SetClip",
                                      " clip passed to SpriteC::SetClip() was not a clip with "
                                      "frames of its sheet; the sprite keeps its clip"));
  EXPECT_EQ(sprite.GetClip().index, good.index);
  EXPECT_TRUE(sprite.IsReadyToDraw());
  sprite.SetClip(HandleC<SpriteClipC>());  // null clears
  EXPECT_FALSE(sprite.HasValidClip());
}

TEST(Sprite, TexturesAndReadiness) {
  vptest::SpriteSheetsFixtureC fixture;
  SpriteC a, b;
  a.SetClip(fixture.ImageClip("a.png", 8, 8));
  b.SetClip(fixture.ImageClip("b.png", 8, 8));
  EXPECT_TRUE(a.IsDrawable());
  EXPECT_TRUE(a.HasColorTexture());
  EXPECT_FALSE(a.HasNormalMap());
  EXPECT_NE(a.GetPixelBuffer(), nullptr);
  EXPECT_EQ(a.GetNormalBuffer(), nullptr);
  EXPECT_NE(a.GetTextureId(), 0u);
  EXPECT_NE(a.GetTextureId(), b.GetTextureId());
  EXPECT_FALSE(a.SharesBatchWith(b));
  b.SetClip(a.GetClip());
  EXPECT_TRUE(a.SharesBatchWith(b));
  b.EnableStencilLayer(3);
  EXPECT_FALSE(a.SharesBatchWith(b));
  EXPECT_EQ(b.GetStencilLayers(), 8u);
  EXPECT_THROW(b.EnableStencilLayer(8), std::out_of_range);
  EXPECT_EQ(b.GetStencilLayers(), 8u);
  a.SetOpacity(0.0f);
  EXPECT_FALSE(a.IsReadyToDraw());

  SpriteC lit;
  lit.SetClip(fixture.NormalMappedClip("lit.png", 8, 8));
  EXPECT_TRUE(lit.IsReadyToDraw());
  EXPECT_TRUE(lit.HasNormalMap());
  ASSERT_NE(lit.GetNormalBuffer(), nullptr);
  EXPECT_NE(lit.GetNormalBuffer(), lit.GetPixelBuffer());

  SpriteC none;
  vptest::StdoutCapture capture;
  EXPECT_EQ(none.GetPixelBuffer(), nullptr);
  EXPECT_EQ(none.GetClipImageSizeX(), 1.0f);
  Vector2 uv0, uv1;
  none.GetTextureCoords(uv0, uv1);
  EXPECT_EQ(uv1, (Vector2{1.0f, 1.0f}));
  EXPECT_EQ(capture.Text(),
            ErrorText("SpriteC::GetPixelBuffer",
                      " when calling SpriteC::GetPixelBuffer(), sprites clip and geometry was "
                      "invalid!") +
                ErrorText("SpriteC::GetClipImageSizeX",
                          " when calling SpriteC::GetClipImageSizeX(), sprites clip and texture "
                          "coordinates was invalid!") +
                ErrorText("SpriteC::GetTextureCoords",
                          " when calling SpriteC::GetTextureCoords(), sprites clip and texture "
                          "coordinates was invalid!"));
}

TEST(Sprite, ShaderPackIsCreatedOnceAndFreedByRelease) {
  SpriteC sprite;
  EXPECT_FALSE(sprite.HasShaderPack());
  sprite.GetShaderPack().technique = "Glow";
  EXPECT_EQ(sprite.GetShaderPack().technique, "Glow");
  EXPECT_TRUE(sprite.HasShaderPack());
  sprite.Release();
  EXPECT_FALSE(sprite.HasShaderPack());
  EXPECT_FALSE(sprite.IsAlive());
}

// The sphere test compares s * |s| with -r^2: touching from behind is inside, a hair further out.
TEST(Sprite, FrustumSphereTest) {
  vptest::SpriteSheetsFixtureC fixture;
  SpriteC sprite;
  sprite.SetClip(fixture.ImageClip("unit.png", 48, 64));  // 3 x 4 units: radius 5
  FrustumPlanes planes;
  for (Plane& plane : planes) plane = {0.0f, 0.0f, 1.0f, 1000.0f};  // everything is inside
  planes[0] = {1.0f, 0.0f, 0.0f, 0.0f};                             // x >= 0 is inside
  sprite.SetPosition(-5.0f, 0.0f);
  EXPECT_FALSE(sprite.IsOutsideFrustum(planes));
  sprite.SetPosition(-5.01f, 0.0f);
  EXPECT_TRUE(sprite.IsOutsideFrustum(planes));
  sprite.SetZ(-2000.0f);  // behind the sixth plane as well
  sprite.SetPosition(1.0f, 0.0f);
  EXPECT_TRUE(sprite.IsOutsideFrustum(planes));
}
