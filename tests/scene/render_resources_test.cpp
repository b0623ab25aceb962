// The pipeline's render resources, the full-screen passes and the screen pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/fullscreen_pass.h"
#include "tests/support/render_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/test_support.h"

namespace {

using vptest::kScreen;
using vptest::Near;
using vptest::ReadBackC;

// One row per render target: a pointer-to-member into RenderResourcesC plus the expected size and
// pixel format.
struct TargetCaseC {
  const char* name;
  RefC<PixelBufferC> RenderResourcesC::*member;
  int width;  // 0: the screen's
  int height;
  int format;
};

const TargetCaseC kTargets[] = {
    {"sceneColorTarget", &RenderResourcesC::sceneColorTarget, 0, 0, 3},
    {"sceneDepthTarget", &RenderResourcesC::sceneDepthTarget, 0, 0, 3},
    {"scenePositionTarget", &RenderResourcesC::scenePositionTarget, 0, 0, 4},
    {"frameTarget", &RenderResourcesC::frameTarget, 0, 0, 3},
    {"frameCopyTarget", &RenderResourcesC::frameCopyTarget, 0, 0, 3},
    {"raysTarget", &RenderResourcesC::raysTarget, 256, 256, 2},
    {"luminanceTarget32", &RenderResourcesC::luminanceTarget32, 32, 32, 3},
    {"luminanceTarget16", &RenderResourcesC::luminanceTarget16, 16, 16, 3},
    {"luminanceTarget4", &RenderResourcesC::luminanceTarget4, 4, 4, 3},
    {"adaptedLuminanceTarget", &RenderResourcesC::adaptedLuminanceTarget, 1, 1, 3},
    {"waterColorTarget", &RenderResourcesC::waterColorTarget, 0, 0, 3},
    {"waterDepthTarget", &RenderResourcesC::waterDepthTarget, 0, 0, 3},
    {"waterPositionTarget", &RenderResourcesC::waterPositionTarget, 0, 0, 3},
    {"particleColorTarget", &RenderResourcesC::particleColorTarget, 0, 0, 3},
    {"particleDepthTarget", &RenderResourcesC::particleDepthTarget, 0, 0, 3},
    {"particlePositionTarget", &RenderResourcesC::particlePositionTarget, 0, 0, 4},
    {"bloomTargetA", &RenderResourcesC::bloomTargetA, 256, 256, 3},
    {"bloomTargetB", &RenderResourcesC::bloomTargetB, 256, 256, 3},
    {"bloomTargetC", &RenderResourcesC::bloomTargetC, 256, 256, 3},
    {"occlusionMaskTarget", &RenderResourcesC::occlusionMaskTarget, 0, 0, 8},
    {"spareMaskTarget", &RenderResourcesC::spareMaskTarget, 0, 0, 8},
};

TEST(RenderResources, TargetsHaveTheirSizesAndFormats) {
  VP_REQUIRE_DEVICE();
  const RenderResourcesC& r = GetRenderResources();
  for (const TargetCaseC& c : kTargets) {
    SCOPED_TRACE(c.name);
    // Each member pointer is applied to the shared resources, so one loop checks every target in
    // the table.
    const PixelBufferC* target = (r.*c.member).Get();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->bufferKind, kRenderTarget);
    // A zero in the table stands for the screen size, kScreen.
    EXPECT_EQ(target->width, c.width ? c.width : int(kScreen));
    EXPECT_EQ(target->height, c.height ? c.height : int(kScreen));
    EXPECT_EQ(target->pixelFormat, c.format);
    // The downcast expects every table entry to be a DX10 render target with a render view.
    EXPECT_NE(dynamic_cast<const DX10RenderTargetC*>(target)->GetRenderView(), nullptr);
  }
  // Both depth-stencil buffers are checked separately because they are depth targets rather than
  // render targets, again at screen size.
  for (const RefC<PixelBufferC>* depth : {&r.sceneDepthStencil, &r.waterDepthStencil}) {
    EXPECT_EQ((*depth)->bufferKind, kDepthTarget);
    EXPECT_EQ((*depth)->width, int(kScreen));
    EXPECT_EQ((*depth)->height, int(kScreen));
  }
  auto* rays = dynamic_cast<DX10ViewportC*>(r.raysViewport.Get());
  // The rays viewport matches the 256-wide rays target, while the screen viewport matches kScreen
  // in both directions.
  EXPECT_EQ(rays->GetApiViewport()->width, 256u);
  auto* screen = dynamic_cast<DX10ViewportC*>(r.screenViewport.Get());
  EXPECT_EQ(screen->GetApiViewport()->width, kScreen);
  EXPECT_EQ(screen->GetApiViewport()->height, kScreen);
}

// Expected settings per depth-stencil state; depthFunc is not listed because every state is
// expected to use kLessEqual.
struct StateCaseC {
  const char* name;
  RefC<DX10DepthStencilStateC> RenderResourcesC::*member;
  bool depth, depthWrite, stencil;
  gpu::Comparison func;
  gpu::StencilOp pass;
};

TEST(RenderResources, StatesAreDescribedAndCommitted) {
  VP_REQUIRE_DEVICE();
  using gpu::Comparison;
  using gpu::StencilOp;
  const StateCaseC cases[] = {
      {"depthWriteState", &RenderResourcesC::depthWriteState, true, true, false,
       Comparison::kAlways, StencilOp::kKeep},
      {"stencilKeepState", &RenderResourcesC::stencilKeepState, false, true, true,
       Comparison::kAlways, StencilOp::kKeep},
      {"depthReadState", &RenderResourcesC::depthReadState, true, false, false, Comparison::kAlways,
       StencilOp::kKeep},
      {"stencilReplaceState", &RenderResourcesC::stencilReplaceState, false, true, true,
       Comparison::kAlways, StencilOp::kReplace},
      {"stencilEqualState", &RenderResourcesC::stencilEqualState, false, true, true,
       Comparison::kEqual, StencilOp::kKeep},
      {"stencilNotEqualReplaceState", &RenderResourcesC::stencilNotEqualReplaceState, false, false,
       true, Comparison::kNotEqual, StencilOp::kReplace},
      {"stencilEqualNoDepthState", &RenderResourcesC::stencilEqualNoDepthState, false, true, true,
       Comparison::kEqual, StencilOp::kKeep},
      {"noDepthState", &RenderResourcesC::noDepthState, false, true, false, Comparison::kAlways,
       StencilOp::kKeep},
  };
  const RenderResourcesC& r = GetRenderResources();
  for (const StateCaseC& c : cases) {
    SCOPED_TRACE(c.name);
    const DX10DepthStencilStateC& state = *(r.*c.member);
    // Each state must already be committed to the API, not only described.
    EXPECT_TRUE(state.IsCommitted());
    const gpu::DepthStencilDesc& d = state.GetApiState()->Desc();
    EXPECT_EQ(d.depthEnable, c.depth);
    EXPECT_EQ(d.depthWriteAll, c.depthWrite);
    EXPECT_EQ(d.depthFunc, Comparison::kLessEqual);
    EXPECT_EQ(d.stencilEnable, c.stencil);
    // Front and back faces are expected to share one compare function and pass op, so two-sided
    // stencil never diverges.
    EXPECT_EQ(d.frontFace.func, c.func);
    EXPECT_EQ(d.backFace.func, c.func);
    EXPECT_EQ(d.frontFace.passOp, c.pass);
    EXPECT_EQ(d.backFace.passOp, c.pass);
  }
  EXPECT_FALSE(r.pipelineRasterState->GetApiState().IsNull());
  // The pipeline's rasterizer state must exist and disable culling.
  EXPECT_EQ(r.pipelineRasterState->GetDesc()->cullMode, gpu::CullMode::kNone);
}

TEST(RenderResources, StencilDatabasesDeriveFromTheirPrototypes) {
  VP_REQUIRE_DEVICE();
  using gpu::Comparison;
  using gpu::StencilOp;
  struct {
    const char* name;
    RefC<StencilLayerDatabaseC> RenderResourcesC::*member;
    bool depth, depthWrite;
    Comparison func;
    StencilOp pass;
  } const cases[] = {
      {"write", &RenderResourcesC::writeStencilDatabase, false, false, Comparison::kAlways,
       StencilOp::kReplace},
      {"equal-test", &RenderResourcesC::equalStencilDatabase, false, false, Comparison::kEqual,
       StencilOp::kKeep},
      {"depth-write", &RenderResourcesC::depthWriteStencilDatabase, true, true, Comparison::kEqual,
       StencilOp::kKeep},
      {"depth-read", &RenderResourcesC::depthReadStencilDatabase, true, false, Comparison::kEqual,
       StencilOp::kKeep},
  };
  // Output printed while the per-layer states are built is captured and discarded; no text is
  // checked here.
  vptest::StdoutCapture quiet;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HandleC<DX10DepthStencilStateC> state =
        (GetRenderResources().*c.member)->GetStateForLayerBits(0x24);
    ASSERT_TRUE(state.IsValid());
    const gpu::DepthStencilDesc& d = state->GetApiState()->Desc();
    EXPECT_EQ(d.depthEnable, c.depth);
    EXPECT_EQ(d.depthWriteAll, c.depthWrite);
    EXPECT_TRUE(d.stencilEnable);
    EXPECT_EQ(d.frontFace.func, c.func);
    EXPECT_EQ(d.frontFace.passOp, c.pass);
    // The layer bits passed in become both the stencil read mask and the write mask.
    EXPECT_EQ(d.stencilReadMask, 0x24);
    EXPECT_EQ(d.stencilWriteMask, 0x24);
  }
}

TEST(RenderResources, ProgramsMeshesAndLayouts) {
  VP_REQUIRE_DEVICE();
  const RenderResourcesC& r = GetRenderResources();
  // The number of programs must equal kRenderTechniqueCount, and each named technique must resolve
  // to a loaded program.
  EXPECT_EQ(r.programs.size(), size_t(kRenderTechniqueCount));
  for (const char* technique :
       {"Default5", "Custom", "CustomRefraction", "CustomEffect", "CustomWater", "WaterDefault",
        "DefaultInstance", "WaterInstance", "CustomInstance", "WaterCustomInstance", "Reflection",
        "AdditivePass", "AdditiveInstance", "Refraction"}) {
    SCOPED_TRACE(technique);
    EXPECT_FALSE(r.programs.at(technique).IsNull());
  }
  EXPECT_FALSE(r.renderScreenProgram.IsNull());
  EXPECT_TRUE(r.spriteLayout->HasInputLayout());
  EXPECT_TRUE(r.screenLayout->HasInputLayout());
  EXPECT_EQ(r.quadMesh->instanceCount, kSpriteBatchCopies);
  // Six indices per quad, two triangles, for each of kSpriteBatchCopies batched copies.
  EXPECT_EQ(r.quadMesh->indices.size(), 6u * kSpriteBatchCopies);
  EXPECT_EQ(r.debugQuadMesh->instanceCount, 11u);
  EXPECT_EQ(r.screenMesh->instanceCount, 8u);
  EXPECT_EQ(r.circleMesh->indices.size(), 30u);
  EXPECT_EQ(r.lineMesh->indices.size(), 2u);
}

// ---- Full-screen passes

class FullScreenPassTest : public ::testing::Test {
 protected:
  // Every fixture test needs a device and the probe effect; the assertion stops the test if the
  // effect fails to load.
  void SetUp() override {
    VP_REQUIRE_DEVICE();
    effect_.LoadFromFile(VORPANE_PROBE_EFFECT);
    ASSERT_FALSE(effect_.GetApiEffect().IsNull());
    // A four-float target keeps written values such as 320 and 200 as they are for read-back.
    target_ = GetRenderResources().scenePositionTarget;  // four 32-bit floats per pixel
  }
  void TearDown() override {
    // Releases the effect only when SetUp got as far as loading it.
    if (!effect_.GetApiEffect().IsNull()) effect_.Release();
  }
  static DX10GraphicsDevC& Device() { return *vptest::RenderWorld().device; }

  DX10EffectC effect_;
  RefC<PixelBufferC> target_;
};

TEST_F(FullScreenPassTest, ConstantsCoverTheScreenAndCarryTheSizes) {
  // The pipeline draws with a perspective area camera; the quad one unit in front must fill it.
  CameraC camera;
  // An off-axis camera position checks that the full-screen quad is placed relative to the camera
  // rather than at the world origin.
  camera.SetPosition(5, -3, -10);
  camera.SetForward(0, 0, 1);
  camera.SetNearFar(0.01f, 1000.0f);
  camera.SetAspect(4.0f / 3.0f);
  camera.UpdateView();
  camera.UpdatePerspectiveProjection();
  Device().ClearTarget(target_, 0, 0, 0, 0);
  Device().SetTarget(target_, RefC<PixelBufferC>());
  Device().SetDepthStencilState(GetRenderResources().noDepthState, 0);
  // The last four arguments are sizes that the probe program writes into every pixel.
  RenderFullScreenPass(Device(), GetRenderResources().quadMesh, camera,
                       effect_.GetGpuProgram("Sizes", 0), {}, {}, 320, 200, 64, 48);
  ReadBackC planes(target_);
  // Corners and centre are sampled; every sampled pixel must carry all four sizes, so the quad
  // covers the whole target.
  for (auto [column, row] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {31, 31}})
    EXPECT_TRUE(Near(planes.At(column, row), {320, 200, 64, 48})) << column << ", " << row;
}

TEST_F(FullScreenPassTest, FilterSamplesTheSourceAtItsOwnSize) {
  const CameraC camera = vptest::PixelCamera();
  RefC<PixelBufferC> source = GetRenderResources().adaptedLuminanceTarget;  // 1 x 1
  // The 1 x 1 source is cleared to a known colour that the second pass reads back.
  Device().ClearTarget(source, 0.25f, 0.5f, 0.75f, 1);
  Device().ClearTarget(target_, 0, 0, 0, 0);
  Device().SetTarget(target_, RefC<PixelBufferC>());
  RefC<GpuProgramC> sizes = effect_.GetGpuProgram("Sizes", 0);
  // One pixel of source and destination: every size reads 1 (the quad covers the pixel camera's
  // middle pixels only, where the sizes are written).
  RenderFilterPass(Device(), GetRenderResources().quadMesh, vptest::PixelCamera(), sizes,
                   MakeBufferSourceTexInput(source.GetPtr()));
  EXPECT_TRUE(Near(ReadBackC(target_).At(32, 32), {1, 1, 1, 1}));

  RenderFullScreenPass(
      Device(), GetRenderResources().quadMesh, camera, effect_.GetGpuProgram("Source", 0),
      {MakeBufferSourceTexInput(source.GetPtr())}, {{"extra", 2.0f}}, 1, 1, kScreen, kScreen);
  // Pixel (10, 50) lies away from the middle, so the full-screen pass, unlike the filter pass,
  // covers it.
  EXPECT_TRUE(Near(ReadBackC(target_).At(10, 50), {2.25f, 0.5f, 0.75f, 1}));
}

TEST_F(FullScreenPassTest, UnknownInputsAreReportedAndSkipped) {
  vptest::StdoutCapture out;
  Device().SetTarget(target_, RefC<PixelBufferC>());
  // Neither the unknown texture name nor the unknown scalar name exists in the program, yet the
  // pass must still run.
  RenderFullScreenPass(Device(), GetRenderResources().quadMesh, vptest::PixelCamera(),
                       effect_.GetGpuProgram("Source", 0), {{"nosuchTex", nullptr}},
                       {{"nosuchScalar", 1.0f}}, 1, 1, 1, 1);
  const std::string text = out.Text();
  // The NULL-handle reports appear only in checked builds, so other builds check only that the
  // call returns.
  if (kChecked) {
    EXPECT_NE(
        text.find(
            "RefC<class GpuSamplerHandleC>::Get\n attempting to Get() NULL value in ReferenceC!"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find(
            "RefC<class GpuScalarHandleC>::Get\n attempting to Get() NULL value in ReferenceC!"),
        std::string::npos)
        << text;
  }
}

// ---- The screen pass's technique

TEST(ScreenPass, RenderScreenShowsTheFrameTintedAndGammaCorrected) {
  VP_REQUIRE_DEVICE();
  RenderResourcesC& r = GetRenderResources();
  DX10GraphicsDevC& device = *vptest::RenderWorld().device;
  CameraC screenCamera;
  screenCamera.SetPosition(0, 0, -1);
  screenCamera.SetForward(0, 0, 1);
  screenCamera.SetNearFar(0.01f, 1000.0f);
  // An orthographic 1 x 1 view facing +z frames the screen mesh.
  screenCamera.SetOrthoSize(1, 1);
  screenCamera.SetAspect(1.0f);
  screenCamera.UpdateView();
  screenCamera.UpdateOrthographicProjection();
  // Left half bright, right half dark: the image must not come out mirrored.
  device.ClearTarget(r.frameTarget, 0.25f, 0.25f, 0.25f, 1);
  device.SetTarget(r.frameTarget, RefC<PixelBufferC>());
  device.ClearTarget(r.frameCopyTarget, 1, 1, 1, 1);
  // Copies a 32 x 64 region of the white copy target to the frame target's origin, which makes the
  // left half bright.
  r.frameCopyTarget.CastPtr<DX10PixelBufferC>()->CopyRegionTo(r.frameTarget, 0, 0, 0, 0, 32, 64);

  GpuProgramC& program = *r.renderScreenProgram;
  // colMul halves green, and InvGamma (about 1/2.2) raises each channel to that power on output.
  program.GetVector4Handle("colMul")->Set(Vector4{1, 0.5f, 1, 1});
  program.GetSamplerHandle("tex2D")->Set(r.frameTarget);
  program.GetScalarHandle("InvGamma")->Set(0.45454544f);
  program.GetMatrixHandle("View")->Set(screenCamera.GetView());
  program.GetMatrixHandle("Projection")->Set(screenCamera.GetProjection());
  device.ClearBackBuffer(0, 0, 0, 1);
  device.SetBackBufferTarget();
  device.SetDepthStencilState(r.noDepthState, 0);
  device.Draw(DrawCallC(r.screenMesh, r.renderScreenProgram));

  gpu::Texture* back = device.GetBackBufferView()->GetTexture();
  const int width = back->Desc().width;
  const std::vector<unsigned char> pixels = vptest::ReadBack(GetDx10Device(), back);
  ASSERT_FALSE(pixels.empty());
  auto pixel = [&](int column, int row) {
    // Four bytes per pixel in rows of width pixels, read from the back buffer copy.
    const unsigned char* p = pixels.data() + (row * width + column) * 4;
    return vptest::Rgba{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  };
  // Expected right half: 0.25 raised to InvGamma for red, blue and alpha base, and 0.25 * 0.5 =
  // 0.125 raised to InvGamma for green; the left half gives 1 and 0.5 raised to InvGamma.
  const float dark = std::pow(0.25f, 0.45454544f), half = std::pow(0.5f, 0.45454544f);
  const float darkHalf = std::pow(0.125f, 0.45454544f);
  // The bright pixel on the left and the dark one on the right show the image is not mirrored
  // horizontally.
  EXPECT_TRUE(Near(pixel(8, 8), {1, half, 1, 1}));
  EXPECT_TRUE(Near(pixel(56, 56), {dark, darkHalf, dark, 1}));
}

}  // namespace
