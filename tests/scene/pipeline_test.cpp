// The whole frame on the GPU: a small area (sprites, lights, occluders, water, debug shapes and
// texts) rendered by the pipeline and read back from the frame target and the back buffer.
//
// Reference images: tests/scene/reference/*.png hold frames of the lit scenes, compared with a
// tolerance. After a deliberate change to the lighting, regenerate them with
//   VORPANE_UPDATE_REFERENCES=1 ctest --test-dir build/checked -R scene_pipeline_test
// and look at the new images before committing them.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "platform/fx/image.h"
#include "scene/frame_pipeline.h"
#include "scene/fullscreen_pass.h"
#include "scene/light_passes.h"
#include "scene/light_space.h"
#include "scene/post_effects.h"
#include "scene/render_area.h"
#include "scene/render_values_internal.h"
#include "scene/screen_text.h"
#include "tests/support/render_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/test_support.h"

namespace {

using vptest::Column;
using vptest::ReadBackC;
using vptest::Rgba;
using vptest::Row;

RenderResourcesC& R() { return GetRenderResources(); }
DX10GraphicsDevC& Device() { return *vptest::RenderWorld().device; }

using TestAreaC = vptest::TestRenderAreaC;

using vptest::PlaneCamera;
using vptest::ScreenCamera;

float Brightness(const Rgba& c) { return (c.r + c.g + c.b) / 3.0f; }

// The back buffer's pixels as 8-bit RGBA.
std::vector<uint8_t> ReadBackBuffer() {
  gpu::Texture* back = Device().GetSwapChain()->GetBuffer();
  std::vector<uint8_t> pixels = vptest::ReadBack(GetDx10Device(), back);
  back->Release();
  return pixels;
}

// The frame as 8-bit RGBA, clamped, alpha forced to 1 (PNG viewers show it as seen).
std::vector<uint8_t> FrameBytes() {
  ReadBackC frame(R().frameTarget);
  std::vector<uint8_t> bytes;
  auto to8 = [](float v) {
    return uint8_t(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255));
  };
  for (int row = 0; row < int(vptest::kScreen); ++row)
    for (int column = 0; column < int(vptest::kScreen); ++column) {
      const Rgba c = frame.At(column, row);
      bytes.insert(bytes.end(), {to8(c.r), to8(c.g), to8(c.b), 255});
    }
  return bytes;
}

// Compares the frame with a reference image: at most 1% of the pixels may differ by more than
// 6/255 in a channel. With VORPANE_UPDATE_REFERENCES set, writes the reference instead.
void ExpectFrameMatchesReference(const std::string& name) {
  const std::string path = std::string(VORPANE_REFERENCE_DIR) + "/" + name + ".png";
  const std::vector<uint8_t> frame = FrameBytes();
  const int size = int(vptest::kScreen);
  if (std::getenv("VORPANE_UPDATE_REFERENCES") != nullptr) {
    const std::vector<uint8_t> png = vptest::MakePng(size, size, frame);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return;
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  fx::DecodedImage image;
  ASSERT_TRUE(fx::DecodeImageRgba8(file.data(), file.size(), &image)) << "no reference " << path;
  ASSERT_EQ(image.width, size);
  ASSERT_EQ(image.height, size);
  int differing = 0;
  for (size_t i = 0; i < frame.size(); ++i)
    if (std::abs(int(frame[i]) - int(image.pixels[i])) > 6) ++differing;
  EXPECT_LE(differing, size * size * 4 / 100) << name << ": " << differing << " channels differ";
}

class PipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VP_REQUIRE_DEVICE();
    static const std::string white =
        vptest::WriteImage("white4.png", 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
    sheet_ = area_.sheets.GetOrLoadSheetFromImage(white, 0.5f, 0.5f, 16.0f);
    area_.sheets.LoadBlankNormalSheet();
    area_.sheets.LoadTextures(*gTextureDatabase);
    area_.camera = PlaneCamera();
    lightSpace_.Initialize(-512, -512, 512, 512);
    lightSpace_.SetDebugDraw(false);
  }
  void TearDown() override {
    if (vptest::RenderWorld().device == nullptr) return;
    area_.lights.clear();
    for (auto& light : lights_)
      if (light.IsValid()) lightSpace_.DeleteLight(light);
    for (auto& object : objects_) lightSpace_.DeleteObject(object);
    lightSpace_.Release();
    sprites_.clear();
    sheet_ = HandleC<SpriteSheetC>();
    area_.sheets.Release();
    ClearDebugShapes(area_.shapes);
    ReleaseFramePipeline();
  }

  // A white sprite of width x height world units centred at (x, y), in a pass.
  void AddSprite(float x, float y, float width, float height, int32_t pass = kSpritePassMain) {
    auto sprite = std::make_unique<SpriteC>(uint32_t(sprites_.size() + 1));
    sprite->SetClip(sheet_->GetClip("default"));
    sprite->SetUnitResolution(1, 1);
    sprite->SetScale(width / 4, height / 4);
    sprite->SetPosition(x, y);
    sprite->SetPass(pass);
    SpriteDrawEntryC entry;
    entry.sprite = RefC<SpriteC>(sprite.get());
    entry.pass = pass;
    entry.textureId = sprite->GetTextureId();
    area_.drawList.push_back(entry);
    sprites_.push_back(std::move(sprite));
  }

  LightC& AddLight(float x, float y, float range, float shadowOpacity) {
    lights_.push_back(lightSpace_.CreateLight(100, 1));
    LightC& light = *lights_.back().operator->();
    light.SetPosition({x, y, 0, 1});
    light.SetRange(range);
    light.SetColor({1, 1, 1, 1});
    light.SetShadowOpacity(shadowOpacity);
    return light;
  }
  void AddBox(float x, float y, float size) {
    objects_.push_back(lightSpace_.CreateObject(200, 2));
    LightSpaceObjectC& box = *objects_.back().operator->();
    box.AddBoxToInternal(size, size, 0, 0);
    box.SetTransform(Vector2{x, y}, 0, 1, 1);
  }
  // The light space's frame, then the pipeline's.
  void Render() {
    lightSpace_.Update(area_.camera, area_.lights);
    RenderFrame(Device(), area_);
  }
  Rgba Frame(float x, float y) { return ReadBackC(R().frameTarget).At(Column(x), Row(y)); }

  TestAreaC area_;
  HandleC<SpriteSheetC> sheet_;
  std::vector<std::unique_ptr<SpriteC>> sprites_;
  LightSpaceC lightSpace_{3};
  std::vector<HandleC<LightC>> lights_;
  std::vector<HandleC<LightSpaceObjectC>> objects_;
};

TEST_F(PipelineTest, AmbientOnlySceneShowsLitSpritesOverTheSky) {
  area_.ambient[0] = 0.25f, area_.ambient[1] = 0.5f, area_.ambient[2] = 0.75f;
  area_.post.skyColorTop[2] = area_.post.skyColorBottom[2] = 1.0f;  // blue sky
  AddSprite(-16, 0, 32, 64);                                        // the left half
  Render();
  EXPECT_TRUE(vptest::Near(Frame(-16, 0), {0.25f, 0.5f, 0.75f, 1}));
  EXPECT_TRUE(vptest::Near(Frame(16, 0), {0, 0, 1, 1}));

  // With rendering switched off the frame keeps the last image.
  area_.renderEnabled = false;
  area_.ambient[0] = 1.0f;
  RenderIfEnabled(Device(), &area_);
  EXPECT_TRUE(vptest::Near(Frame(-16, 0), {0.25f, 0.5f, 0.75f, 1}));
}

// The colour plane holds a sprite's colour already weighed by its alpha (it is blended from a
// clear black): the composite over the sky, and the water's over the lit scene, add what lies
// below weighed by one minus that alpha, and do not weigh the colour again.
TEST_F(PipelineTest, ATranslucentSpriteIsWeighedByItsAlphaOnce) {
  area_.ambient[0] = area_.ambient[1] = area_.ambient[2] = 1.0f;
  const struct {
    const char* what;
    float skyBlue;
    int32_t pass;
    Rgba want;
  } cases[] = {
      {"over a black sky", 0, kSpritePassMain, {0.5f, 0.5f, 0.5f, 1}},
      {"over a blue sky", 1, kSpritePassMain, {0.5f, 0.5f, 1, 1}},
      {"water over a blue sky", 1, kSpritePassWater, {0.5f, 0.5f, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    area_.post.skyColorTop[2] = area_.post.skyColorBottom[2] = c.skyBlue;
    area_.drawList.clear();
    AddSprite(0, 0, 64, 64, c.pass);
    sprites_.back()->SetOpacity(0.5f);
    Render();
    EXPECT_TRUE(vptest::Near(Frame(0, 0), c.want, 0.01f));
  }
}

TEST_F(PipelineTest, PointLightLightsTheSceneAndAnOccluderCastsItsShadow) {
  AddSprite(0, 0, 64, 64);
  AddLight(0, 0, 30, 1.0f);
  AddBox(10, 0, 4);  // x 8..12, y -2..2: its shadow at x = 20 spans |y| < 5
  Render();
  const float lit = Brightness(Frame(-20, 0));
  EXPECT_GT(lit, 0.15f);
  EXPECT_GT(Brightness(Frame(-3, 0)), lit) << "brighter nearer the light";
  EXPECT_LT(Brightness(Frame(20, 0)), 0.02f) << "inside the shadow";
  EXPECT_LT(Brightness(Frame(20, 3)), 0.02f) << "inside, near the edge";
  EXPECT_GT(Brightness(Frame(20, 8)), 0.08f) << "outside, across the edge";
  EXPECT_LT(Brightness(Frame(31, 31)), 0.01f) << "beyond the range";
  ExpectFrameMatchesReference("point_light_shadow");

  // Half shadow opacity leaves half the light in the shadow.
  lights_[0]->SetShadowOpacity(0.5f);
  Render();
  EXPECT_NEAR(Brightness(Frame(20, 0)), Brightness(Frame(-20, 0)) * 0.5f, 0.03f);
}

// The particle G-buffer is cleared before a frame only when the frame before drew particles: a
// frame of an area whose particle buffers are all empty leaves it as it is.
TEST_F(PipelineTest, TheParticleTargetsAreClearedOnlyAfterAFrameThatDrewParticles) {
  struct MarkingParticlesC : ParticleRendererC {
    // Stands for drawn particles: the whole depth plane marked.
    bool Render() override {
      if (draw) Device().ClearTarget(R().particleDepthTarget, 1, 1, 1, 1);
      return draw;
    }
    bool draw = true;
  } particles;
  area_.particles = &particles;
  auto marked = [] { return ReadBackC(R().particleDepthTarget).At(3, 5).r; };
  Render();
  EXPECT_EQ(marked(), 1.0f);
  particles.draw = false;
  Render();
  EXPECT_EQ(marked(), 0.0f) << "drawn into last frame: cleared";
  Device().ClearTarget(R().particleDepthTarget, 1, 1, 1, 1);
  Render();
  EXPECT_EQ(marked(), 1.0f) << "nothing drawn last frame: not cleared again";
  area_.particles = nullptr;
}

// The position plane is not cleared between frames: where a sprite was last frame and is no more,
// its old position must not let a light reach the pixel.
TEST_F(PipelineTest, ALightDoesNotReachWhereASpriteWasLastFrame) {
  AddSprite(-16, 0, 32, 64);
  AddSprite(16, 0, 32, 64);
  AddLight(0, 0, 40, 0.0f);
  Render();
  ASSERT_GT(Brightness(Frame(-10, 0)), 0.2f);
  area_.drawList.erase(area_.drawList.begin());
  Render();
  EXPECT_LT(Brightness(Frame(-10, 0)), 0.01f) << "the sky where the left sprite was";
  EXPECT_GT(Brightness(Frame(10, 0)), 0.2f) << "the right sprite still lit";
}

// A light's shadow image is made only inside its box: a light away from the middle must still
// light and shadow its own corner, which a box turned upside down or cut short would leave dark.
TEST_F(PipelineTest, ALightAwayFromTheMiddleLightsAndShadowsItsCorner) {
  AddSprite(0, 0, 64, 64);
  AddLight(-16, 16, 14, 1.0f);
  AddBox(-10, 16, 2);  // its shadow reaches right along y = 16
  Render();
  for (const auto& [x, y] : {std::pair{-24.0f, 16.0f}, {-16.0f, 26.0f}, {-16.0f, 6.0f}})
    EXPECT_GT(Brightness(Frame(x, y)), 0.08f) << "lit at " << x << ", " << y;
  EXPECT_LT(Brightness(Frame(-5, 16)), 0.02f) << "in the shadow";
  EXPECT_LT(Brightness(Frame(16, -16)), 0.01f) << "beyond the range";
}

// The box is the quad as its light pass turns it, two pixels wider each side, cut to the screen.
TEST_F(PipelineTest, ALightsScreenBoxHoldsItsQuadCutToTheScreen) {
  struct Case {
    const char* what;
    float x, y, range, angle, arc;
    gpu::Box want;
  } cases[] = {
      {"omni light", 0, 0, 10, 0, 7, {20, 20, 44, 44}},
      {"cut at the left and top", -30, 20, 10, 0, 7, {0, 0, 14, 24}},
      // Pointing up: the quad from the light to its range, turned a quarter.
      {"spot light", 0, 0, 20, 1.5707964f, 0.4f, {22, 10, 42, 34}},
  };
  for (const Case& c : cases) {
    LightC& light = AddLight(c.x, c.y, c.range, 0.0f);
    light.SetAngle(c.angle);
    light.SetArcRange(c.arc);
    Render();
    const std::optional<gpu::Box> box =
        LightScreenBox(light, area_.camera, vptest::kScreen, vptest::kScreen);
    ASSERT_TRUE(box.has_value()) << c.what;
    EXPECT_NEAR(box->left, c.want.left, 1) << c.what;
    EXPECT_NEAR(box->top, c.want.top, 1) << c.what;
    EXPECT_NEAR(box->right, c.want.right, 1) << c.what;
    EXPECT_NEAR(box->bottom, c.want.bottom, 1) << c.what;
  }
  // An eye looking along the plane cannot place a quad that reaches behind it.
  LightC& first = *lights_[0].operator->();
  CameraC side = area_.camera;
  side.SetForward(1, 0, 0);
  side.UpdateView();
  EXPECT_FALSE(LightScreenBox(first, side, vptest::kScreen, vptest::kScreen).has_value());
  // Off the screen the box is empty. The quad is placed by hand: the light space culls such a
  // light and leaves its quad alone.
  first.SetQuadAutoSync(false);
  first.SetQuadPosition(100, 0);
  first.SetQuadScale(20, 20);
  const std::optional<gpu::Box> away =
      LightScreenBox(first, area_.camera, vptest::kScreen, vptest::kScreen);
  ASSERT_TRUE(away.has_value());
  EXPECT_LE(away->right, away->left);
}

// The first adapted brightness is near black, which the divide lifts to its floor of 0.05: a frame
// at 0.05 comes out at mid grey, and the screen shows that frame, not the one before the divide.
TEST_F(PipelineTest, EyeAdaptationBrightensADimFrameAndTheScreenShowsIt) {
  area_.ambient[0] = area_.ambient[1] = area_.ambient[2] = 0.05f;
  AddSprite(-16, 0, 32, 64);  // the left half
  area_.post.eyeAdjustEnabled = true;
  Render();
  EXPECT_NEAR(Brightness(Frame(-16, 0)), 0.5f, 0.02f);
  EXPECT_LT(Brightness(Frame(16, 0)), 0.01f) << "the black sky stays black";

  for (float& c : area_.post.screenColor) c = 1.0f;
  RenderScreenPass(Device(), area_, ScreenCamera());
  const std::vector<uint8_t> back = ReadBackBuffer();
  ASSERT_FALSE(back.empty());
  EXPECT_NEAR(int(back[(32 * vptest::kScreen + 16) * 4]), 186, 3) << "0.5 through the gamma";
}

// Every float of a target, for comparing two ways of drawing it bit for bit.
std::vector<float> TargetValues(const RefC<PixelBufferC>& target) {
  ReadBackC image(target);
  std::vector<float> values;
  for (int row = 0; row < int(vptest::kScreen); ++row)
    for (int column = 0; column < int(vptest::kScreen); ++column) {
      const Rgba c = image.At(column, row);
      values.insert(values.end(), {c.r, c.g, c.b, c.a});
    }
  return values;
}

bool SameBits(const Rgba& a, const Rgba& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The merged passes store their steps as the software rasteriser stores half floats (cut toward
// zero); a GPU rounds to nearest, one step of the last bit apart, so only there are the bits the
// same.
bool SoftwareRasteriser() {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return renderer != nullptr && std::strstr(renderer, "llvmpipe") != nullptr;
}

// Passes drawn as one stand for the passes they replace only if they give the same bits: the sky
// with the ambient light, over translucent sprites, against the gradient and then the ambient
// pass over the G-buffer the frame left.
TEST_F(PipelineTest, TheSkyWithTheAmbientLightIsTheGradientThenTheAmbientPassBitForBit) {
  if (!SoftwareRasteriser()) GTEST_SKIP() << "bit for bit on the software rasteriser only";
  const float top[4] = {0.3f, 0.5f, 0.9f, 1}, bottom[4] = {0.9f, 0.6f, 0.2f, 1};
  std::copy(top, top + 4, area_.post.skyColorTop);
  std::copy(bottom, bottom + 4, area_.post.skyColorBottom);
  area_.ambient[0] = 0.3f, area_.ambient[1] = 0.45f, area_.ambient[2] = 0.7f;
  for (int i = 0; i < 5; ++i) {
    AddSprite(-24.0f + 12.0f * float(i), 4.0f * float(i) - 8.0f, 20, 30);
    sprites_.back()->SetOpacity(0.17f + 0.19f * float(i));
  }
  Render();
  const std::vector<float> merged = TargetValues(R().frameTarget);

  Device().SetTarget(R().frameTarget, R().sceneDepthStencil);
  Device().SetRasterState(RefC<RasterizerStateC>(R().pipelineRasterState));
  Device().SetDepthStencilState(R().stencilKeepState, 0);
  RenderSkyGradient(Device(), area_.camera, R().GetProgram("Gradient"), top, bottom);
  Device().SetDepthStencilState(R().stencilKeepState, 1);
  RenderAmbientPass(area_.ambient, area_.camera, R().GetProgram("Ambient"), Device(), R().quadMesh,
                    R().sceneColorTarget.Get(), R().sceneDepthTarget.Get());
  const std::vector<float> apart = TargetValues(R().frameTarget);
  ASSERT_EQ(merged.size(), apart.size());
  EXPECT_EQ(std::memcmp(merged.data(), apart.data(), merged.size() * sizeof(float)), 0);
  EXPECT_FALSE(SameBits(Frame(-24, -8), Frame(24, 8))) << "sprites of different opacities";
}

// The adapted brightness worked out in one pass from the 32 x 32 image, against the three
// Downsample steps through the 16 x 16 and 4 x 4 targets, from a frame of uneven brightness.
TEST_F(PipelineTest, TheAdaptedBrightnessInOnePassIsTheThreeDownsampleStepsBitForBit) {
  if (!SoftwareRasteriser()) GTEST_SKIP() << "bit for bit on the software rasteriser only";
  area_.ambient[0] = area_.ambient[1] = area_.ambient[2] = 0.2f;
  for (int i = 0; i < 6; ++i) {
    AddSprite(-30.0f + 11.0f * float(i), 7.0f * float(i) - 18.0f, 9, 40);
    sprites_.back()->SetOpacity(0.3f + 0.13f * float(i));
  }
  AddLight(-6, 3, 40, 0.0f);
  area_.post.eyeAdjustEnabled = true;
  Render();
  const RefC<PixelBufferC> noDepth;
  auto step = [&](const char* technique, const RefC<PixelBufferC>& from, unsigned fromSize,
                  const RefC<PixelBufferC>& to, unsigned toSize, float rate) {
    SetHandle(R().GetProgram(technique)->GetScalarHandle("alphaTransfer"), rate);
    Device().SetTargetAndViewport(to, noDepth);
    RenderResamplePass(Device(), R().quadMesh, area_.camera, R().GetProgram(technique), fromSize,
                       fromSize, toSize, toSize, MakeBufferSourceTexInput(from.Get()));
  };
  auto adapted = [&] { return ReadBackC(R().adaptedLuminanceTarget).At(0, 0); };
  // The last step taken whole (rate 1): the slow adaptation would hide a difference.
  const float start = 0.31f;
  Device().ClearTarget(R().adaptedLuminanceTarget, start, start, start, 1);
  step("AdaptLuminance", R().luminanceTarget32, 32, R().adaptedLuminanceTarget, 1, 1.0f);
  const Rgba merged = adapted();
  Device().ClearTarget(R().adaptedLuminanceTarget, start, start, start, 1);
  for (const RefC<PixelBufferC>& target : {R().luminanceTarget16, R().luminanceTarget4})
    Device().ClearTarget(target, 0, 0, 0, 0);
  step("Downsample", R().luminanceTarget32, 32, R().luminanceTarget16, 16, 1.0f);
  step("Downsample", R().luminanceTarget16, 16, R().luminanceTarget4, 4, 1.0f);
  step("Downsample", R().luminanceTarget4, 4, R().adaptedLuminanceTarget, 1, 1.0f);
  const Rgba apart = adapted();
  EXPECT_TRUE(SameBits(merged, apart)) << merged.r << " against " << apart.r;
  EXPECT_NE(merged.r, start) << "the frame moved the adapted brightness";
}

TEST_F(PipelineTest, SpotLightLightsInsideItsConeOnly) {
  AddSprite(0, 0, 64, 64);
  LightC& spot = AddLight(-20, 0, 50, 0.0f);
  spot.SetAngle(0.0f);
  spot.SetArcRange(0.4f);
  Render();
  EXPECT_GT(Brightness(Frame(0, 0)), 0.2f);
  EXPECT_GT(Brightness(Frame(0, 6)), 0.2f) << "inside the cone (0.29 rad)";
  EXPECT_LT(Brightness(Frame(0, 20)), 0.01f) << "outside the cone (0.79 rad)";
  EXPECT_LT(Brightness(Frame(-28, 0)), 0.01f) << "behind the light";
  ExpectFrameMatchesReference("spot_light");
}

TEST_F(PipelineTest, WaterIsLitByAShadowCastingLight) {
  area_.ambient[0] = area_.ambient[1] = area_.ambient[2] = 0.1f;
  AddSprite(-16, 0, 32, 64);
  AddSprite(16, 0, 32, 64, kSpritePassWater);
  AddLight(16, 0, 30, 1.0f);
  Render();
  EXPECT_GT(Brightness(Frame(16, 0)), 0.6f) << "water near the light";
  EXPECT_LT(Brightness(Frame(16, 0)), 2.0f);
  // Without water nothing of the water passes runs: the right half keeps the (black) sky.
  area_.drawList.pop_back();
  Render();
  EXPECT_LT(Brightness(Frame(16, 20)), 0.01f);
  // Water again, lower down only: none of the first water's image comes back with it.
  AddSprite(16, -24, 32, 16, kSpritePassWater);
  Render();
  EXPECT_GT(Brightness(Frame(16, -24)), 0.1f) << "the new water";
  EXPECT_LT(Brightness(Frame(16, 20)), 0.01f) << "where only the first water was";
  EXPECT_TRUE(vptest::Near(ReadBackC(R().waterColorTarget).At(Column(16), Row(20)), {0, 0, 0, 0}))
      << "the water G-buffer keeps nothing of the first water";
}

TEST_F(PipelineTest, BloomSpreadsOverBrightPixelsAndItsLastImageStaysWhenSwitchedOff) {
  area_.ambient[0] = area_.ambient[1] = area_.ambient[2] = 4.0f;  // far above the threshold
  AddSprite(0, 0, 16, 16);
  Render();
  EXPECT_LT(Brightness(Frame(8.5f, 0)), 0.01f) << "bloom off: no halo";
  area_.post.bloomEnabled = true;
  Render();
  const float halo = Brightness(Frame(8.5f, 0));
  EXPECT_GT(halo, 0.1f) << "just outside the sprite";
  EXPECT_LT(Brightness(Frame(24, 24)), 0.01f) << "far from it";
  area_.post.bloomEnabled = false;
  area_.ambient[0] = area_.ambient[1] = area_.ambient[2] = 0.0f;
  Render();
  EXPECT_NEAR(Brightness(Frame(8.5f, 0)), halo, 0.02f) << "the last bloom image is still blended";
}

// Rays reach the frame only through bloom, and only with the switch on.
TEST_F(PipelineTest, GodRaysGlowAroundAVolumetricLight) {
  LightC& light = AddLight(0, 0, 0, 0.0f);  // no range: it lights nothing
  light.SetVolumetricOpacity(1.0f);
  light.SetVolumetricRange(20.0f);
  struct Case {
    bool rays, bloom, glows;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    area_.post.godRaysEnabled = c.rays;
    area_.post.bloomEnabled = c.bloom;
    Device().ClearTarget(R().bloomTargetC, 0, 0, 0, 0);  // no glow left from the last case
    Render();
    const float centre = Brightness(Frame(0, 0));
    if (c.glows) {
      EXPECT_GT(centre, 0.3f);
      EXPECT_GT(centre, Brightness(Frame(12, 0)) + 0.1f) << "fading outwards";
      EXPECT_LT(Brightness(Frame(30, 30)), 0.02f) << "outside its range";
    } else {
      EXPECT_LT(centre, 0.02f) << c.rays << c.bloom;
    }
  }
}

TEST_F(PipelineTest, VisionSplitRunsWhenEitherComponentIsSet) {
  area_.ambient[0] = area_.ambient[1] = area_.ambient[2] = 1.0f;
  AddSprite(-16, 0, 32, 64);  // the left half
  struct Case {
    float x, y;
    float want;  // brightness at (8, 0), a quarter screen right of the sprite's edge
  } cases[] = {{0, 0, 0.0f}, {0.25f, 0, 0.5f}, {0, 0.01f, 0.0f}};
  for (const Case& c : cases) {
    area_.post.visionSplitX = c.x;
    area_.post.visionSplitY = c.y;
    Render();
    EXPECT_NEAR(Brightness(Frame(8, 0)), c.want, 0.03f) << c.x << ", " << c.y;
    // A vertical split of the left half changes nothing at its middle.
    EXPECT_NEAR(Brightness(Frame(-16, 0)), c.x != 0 ? 0.5f : 1.0f, 0.03f) << c.x << ", " << c.y;
  }
}

TEST_F(PipelineTest, DrawFrameOffClearsToDarkBlueAndDrawsOnlyDebugShapes) {
  area_.drawFrame = false;
  AddSprite(0, 0, 64, 64);
  area_.ambient[0] = area_.ambient[1] = area_.ambient[2] = 1.0f;
  PushDebugFilledCircle(area_.shapes, 10, 10, 5, 1, 0, 0, 1);
  PushDebugLine(area_.shapes, -30, -20, 30, -20, 0, 1, 0, 1);
  Render();
  EXPECT_TRUE(vptest::Near(Frame(10, 10), {1, 0, 0, 1}));
  EXPECT_TRUE(vptest::Near(Frame(-10, 10), {0.09f, 0.09f, 0.2f, 1}));
  EXPECT_TRUE(vptest::Near(Frame(0, 10), {0.09f, 0.09f, 0.2f, 1})) << "the circle ends";
  // The line is one pixel thick: one of the two rows at its height is green.
  const float green = std::fmax(Frame(0, -20.4f).g, Frame(0, -19.6f).g);
  EXPECT_GT(green, 0.9f);
  EXPECT_TRUE(area_.shapes.empty()) << "drawn shapes are released";
}

TEST_F(PipelineTest, ANullDebugShapeEndsThePassAndKeepsTheQueue) {
  PushDebugFilledCircle(area_.shapes, 0, 0, 4, 1, 1, 1, 1);
  area_.shapes.push_back(RefC<DebugShapeC>());
  vptest::StdoutCapture out;
  Render();
  EXPECT_NE(out.Text().find("ERROR while drawing debug shapes, got null pointer to shape"),
            std::string::npos);
  EXPECT_EQ(area_.shapes.size(), 2u);
  area_.shapes.pop_back();
}

TEST_F(PipelineTest, ScreenPassAppliesColourAndGamma) {
  struct Case {
    float frame[3];
    float colour[4];
    int want[3];
    bool gamma = true;
  } cases[] = {
      {{0.25f, 0.5f, 1.0f}, {1, 1, 1, 1}, {136, 186, 255}},
      {{0.25f, 0.5f, 1.0f}, {0.5f, 1, 0, 1}, {99, 186, 0}},
      {{2.0f, 0.0f, 0.0f}, {1, 1, 1, 1}, {255, 0, 0}},  // over-bright clamps on the screen
      // Config.lua's noScreenGamma: the frame's colours as they are.
      {{0.25f, 0.5f, 1.0f}, {1, 1, 1, 1}, {64, 128, 255}, false},
  };
  const CameraC screen = ScreenCamera();
  for (const Case& c : cases) {
    Device().ClearTarget(R().frameTarget, c.frame[0], c.frame[1], c.frame[2], 1);
    for (int i = 0; i < 4; ++i) area_.post.screenColor[i] = c.colour[i];
    SetScreenGammaEnabled(c.gamma);
    RenderScreenPass(Device(), area_, screen);
    SetScreenGammaEnabled(true);
    const std::vector<uint8_t> back = ReadBackBuffer();
    ASSERT_FALSE(back.empty());
    const size_t centre = (32 * vptest::kScreen + 32) * 4;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(int(back[centre + k]), c.want[k], 2) << k;
  }
}

TEST_F(PipelineTest, TextAppearsInsideItsRectangleAndTheQueueEmpties) {
  Device().ClearTarget(R().frameTarget, 0, 0, 0, 1);
  TextEntryC entry;
  entry.fontName = "default";
  entry.text = "HI HI";
  entry.count = 5;
  entry.rect = {4, 20, 60, 60};
  entry.colour[0] = entry.colour[1] = entry.colour[2] = 1;
  area_.texts.PushText(entry);
  TextEntryC silent = entry;
  silent.count = 0;
  silent.rect = {0, 0, 64, 19};
  area_.texts.PushText(silent);
  RenderScreenPass(Device(), area_, ScreenCamera());
  EXPECT_TRUE(area_.texts.IsEmpty());

  const std::vector<uint8_t> back = ReadBackBuffer();
  ASSERT_FALSE(back.empty());
  int inside = 0, outside = 0;
  for (int row = 0; row < int(vptest::kScreen); ++row)
    for (int column = 0; column < int(vptest::kScreen); ++column) {
      const bool lit = back[(row * vptest::kScreen + column) * 4] > 128;
      const bool inRect = column >= 4 && column <= 60 && row >= 20 && row <= 60;
      (inRect ? inside : outside) += lit;
    }
  EXPECT_GT(inside, 30) << "glyph pixels in the rectangle";
  EXPECT_EQ(outside, 0) << "nothing outside it, and the count-0 entry drew nothing";
}

// A rectangle may be placed anywhere an int reaches (scripts pass any number): the lines and
// glyphs past its corner are cut off the screen, not wrapped round to the other side of the int
// range (which is undefined, and what the sanitizers catch).
TEST_F(PipelineTest, TextAtTheEndsOfTheIntRangeIsCutOffNotOverflowed) {
  const struct {
    const char* what;
    TextRectC rect;
  } cases[] = {
      {"at the largest int", {INT_MAX - 8, INT_MAX - 8, INT_MAX, INT_MAX}},
      {"from the smallest to the largest", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextEntryC entry;
    entry.fontName = "default";
    entry.text = "hello wide world\nhello again, and again and again";
    entry.count = int(entry.text.size());
    entry.rect = c.rect;
    entry.colour[0] = entry.colour[1] = entry.colour[2] = entry.colour[3] = 1;
    area_.texts.PushText(entry);
    vptest::StdoutCapture out;
    RenderScreenPass(Device(), area_, ScreenCamera());
    EXPECT_TRUE(area_.texts.IsEmpty());
    EXPECT_EQ(out.Text().find("ERROR RENDERING TEXT"), std::string::npos) << out.Text();
    const std::vector<uint8_t> back = ReadBackBuffer();
    ASSERT_FALSE(back.empty());
    int lit = 0;
    for (size_t i = 0; i < back.size(); i += 4) lit += back[i] > 128;
    EXPECT_EQ(lit, 0) << "every glyph lies off the screen";
  }
}

TEST_F(PipelineTest, AnEntryWithoutAFontIsReportedAndNotDrawn) {
  TextEntryC entry;
  entry.fontName = "small";
  entry.text = "x";
  entry.count = 1;
  vptest::StdoutCapture out;
  EXPECT_EQ(GetScreenText().DrawText(Device(), entry), 0) << "no font reference";
  EXPECT_NE(out.Text().find(" attempting to Get() NULL value in ReferenceC!"), std::string::npos);
}

}  // namespace
