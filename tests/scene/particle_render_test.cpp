// The CPU particles' render policy and the particle render block on a headless device.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/effect.h"
#include "graphics/sprite_sheet.h"
#include "graphics/texture_database.h"
#include "scene/cpu_particle_buffer.h"
#include "scene/particle_space.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_support.h"

namespace {

using vptest::StdoutCapture;

// Each test runs on the headless device from the base fixture: a loaded particle effect, plus a
// sprite sheet made from a 2 by 2 all-white PNG written into a temporary directory.
class ParticleRenderTest : public vptest::GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    // When the base fixture skips, the effect stays null, and TearDown uses that to skip its own
    // release.
    if (IsSkipped()) return;
    StdoutCapture quiet;
    effect = RefC<EffectC>(new DX10EffectC);
    effect->LoadFromFile(VORPANE_PARTICLE_EFFECT);
    dir = std::make_unique<vptest::TempWorkDir>();
    dir->WriteFile("white.png",
                   vptest::AsText(vptest::MakePng(2, 2, std::vector<uint8_t>(16, 255))));
    sheet.handle = assets->sheets.GetOrLoadSheetFromImage("white.png", 0.5f, 0.5f, 16.0f);
    assets->sheets.LoadTextures(assets->textures);
  }
  // The sheet, the databases and the effect are released while the device still exists; the base
  // teardown runs last.
  void TearDown() override {
    if (!effect.IsNull()) {
      StdoutCapture quiet;
      sheet.Release();
      assets->sheets.Release();
      assets->textures.Release();
      assets.reset();  // the databases note the handles the run keeps; beside the point here
      effect->Release();
      effect.Delete();
    }
    GraphicsDeviceTest::TearDown();
  }

  RefC<EffectC> effect;
  std::unique_ptr<vptest::TempWorkDir> dir;
  struct AssetsC {
    TextureDatabaseC textures;
    SpriteSheetDatabaseC sheets;
  };
  // The databases are held by pointer so TearDown can destroy them before the base fixture's
  // device goes.
  std::unique_ptr<AssetsC> assets = std::make_unique<AssetsC>();
  ParticleSheetRefC sheet;
};

// 513 is one more than a batch of 512, so the last particle lands in a second draw. The particles
// left at x 10 must draw nothing visible.
TEST_F(ParticleRenderTest, BatchesOf512DrawEveryLiveParticle) {
  ASSERT_TRUE(sheet.handle->HasTexture());
  StdoutCapture out;
  TestRenderC render(effect, sheet);
  ASSERT_TRUE(render.HasProgram());
  // 513 particles: the first (red) in the top-left quarter, the last (green, in the second
  // draw) in the bottom-right one, the others off the target.
  std::vector<ParticleC> particles(513);
  for (ParticleC& p : particles) p.x = 10.0f;
  particles[0] = {-0.5f, 0.5f, 0, 0, 0, 0, 1.0f, 0.0f, 0, true};
  particles[512] = {0.5f, -0.5f, 0, 0, 0, 0, 0.0f, 1.0f, 0, true};
  RefC<PixelBufferC> target = MakeTarget();
  device->SetTarget(target, RefC<PixelBufferC>());
  device->ClearTarget(target, 0, 0, 0, 1);
  render.Render(particles.data(), particles.data() + particles.size());
  // Two draws: a full batch of 512 and one for the single remaining particle.
  EXPECT_EQ(render.GetDrawCount(), 2u);
  const std::vector<uint32_t> px = ReadBack(*target.CastPtr<DX10PixelBufferC>());
  Drop(target);
  const uint32_t green = 0xFF00FF00;
  for (unsigned y = 0; y < kSize; ++y) {
    for (unsigned x = 0; x < kSize; ++x) {
      const bool top = y < kSize / 2, left = x < kSize / 2;
      // Each quarter of the target holds exactly one colour: red top-left, green bottom-right, and
      // black elsewhere, where only off-target particles would have drawn.
      const uint32_t expected = top && left ? vptest::kRed : !top && !left ? green : vptest::kBlack;
      EXPECT_EQ(px[y * kSize + x], expected) << x << ", " << y;
    }
  }
}

// The mesh, its layout and the constant buffer are the renderer's own, and each platform object
// holds the device: once the renderer is gone the device's references are back where they were.
TEST_F(ParticleRenderTest, TheRendererGivesBackItsGpuObjects) {
  // AddRef followed by Release leaves the device's count unchanged and yields the count Release
  // reports.
  gpu::Device* platform = GetDx10Device();
  auto references = [platform] {
    platform->AddRef();
    return platform->Release();
  };
  StdoutCapture quiet;
  ASSERT_FALSE(effect->GetGpuProgram("CpuParticleRender", 0).IsNull());
  // The count is read with the effect's program already created, so only the renderer's own
  // objects can change it.
  const unsigned before = references();
  {
    TestRenderC render(effect, sheet);
    ASSERT_TRUE(render.HasProgram());
    EXPECT_GT(references(), before);
  }
  // Once the renderer is destroyed, every reference it added to the device is gone.
  EXPECT_EQ(references(), before);
}

// A renderer whose effect has no program, or whose sheet reference is empty, draws nothing.
TEST_F(ParticleRenderTest, NothingIsDrawnWithoutProgramOrTexture) {
  ParticleC particle{0, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0, true};
  {
    StdoutCapture out;
    RefC<EffectC> empty(new DX10EffectC);
    TestRenderC render(empty, sheet);
    EXPECT_FALSE(render.HasProgram());
    EXPECT_NE(out.Text().find("ERROR: cannot create CpuParticleRender effect in TestRenderC()"),
              std::string::npos);
    // Without a program the render call makes no draws at all.
    render.Render(&particle, &particle + 1);
    EXPECT_EQ(render.GetDrawCount(), 0u);
    empty.Delete();
  }
  StdoutCapture quiet;
  TestRenderC render(effect, ParticleSheetRefC());
  render.Render(&particle, &particle + 1);
  EXPECT_EQ(render.GetDrawCount(), 0u);
}

// The render block links to the effect and then creates a 512 by 512 target with a viewport.
// ReleaseRenderTarget nulls the target again.
TEST_F(ParticleRenderTest, RenderBlockCreatesItsHalfFloatTarget) {
  ParticleRenderBlockC block;
  StdoutCapture out;
  block.CreateRenderTarget(effect);
  EXPECT_EQ(out.Text().rfind("DEBUG: linking to effect\n", 0), 0u);
  EXPECT_EQ(block.GetEffect().Get(), effect.Get());
  ASSERT_FALSE(block.GetRenderTarget().IsNull());
  ASSERT_FALSE(block.GetViewport().IsNull());
  auto* target = block.GetRenderTarget().CastPtr<DX10PixelBufferC>();
  ASSERT_NE(target, nullptr);
  ASSERT_NE(target->GetTexture(), nullptr);
  // The target's width and height are read from the texture description of the render target.
  EXPECT_EQ(target->GetTexture()->Desc().width, 512u);
  EXPECT_EQ(target->GetTexture()->Desc().height, 512u);
  block.ReleaseRenderTarget();
  EXPECT_TRUE(block.GetRenderTarget().IsNull());
}

}  // namespace
