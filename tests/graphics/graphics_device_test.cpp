// The graphics device on a headless window: draw validation, target binding and clears,
// Present's results and the fatal creation failure.

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <utility>

#include "foundation/frame_counter.h"
#include "foundation/streams.h"
#include "platform/os/console.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/test_support.h"

namespace {

using vptest::ErrorText;
using vptest::FlatProgramC;
using vptest::GraphicsDeviceTest;
using vptest::kBlack;
using vptest::kRed;
using vptest::QuadsMeshC;
using vptest::StdoutCapture;

TEST_F(GraphicsDeviceTest, InitializeMakesTheBackBufferTargetAndPresents) {
  EXPECT_NE(GetDx10Device(), nullptr);
  ASSERT_TRUE(device->SetBackBufferTarget());
  ASSERT_TRUE(device->ClearBackBuffer(0, 0, 1, 1));
  gpu::Texture* back = device->GetSwapChain()->GetBuffer();
  EXPECT_EQ(back->Desc().width, int(kSize));
  const std::vector<unsigned char> pixels = vptest::ReadBack(GetDx10Device(), back);
  back->Release();
  ASSERT_GE(pixels.size(), 4u);
  uint32_t first = 0;
  std::memcpy(&first, pixels.data(), 4);
  EXPECT_EQ(first, 0xFFFF0000u);
  StdoutCapture out;
  device->Present(0, 0);
  EXPECT_EQ(out.Text(), "");
}

// Each row: what the pass asks for, what Draw answers, what it prints and how many strips of a
// four-copy mesh end up drawn.
TEST_F(GraphicsDeviceTest, DrawValidatesTheCallAndDrawsTheFirstCopies) {
  struct Case {
    unsigned instances;
    unsigned topology;
    bool result;
    std::string printed;
    int stripsDrawn;
  } cases[] = {
      {0, 1, true, "WARNING: did you really mean to draw 0 geometry instances\n", 0},
      {1, 4, false, "ERROR: unrecognized topology: 4\n", 0},
      {5, 1, false,
       ErrorText("DX10GraphicsDevC::Draw",
                 " call to DX10GraphicsDevC::Draw() passed number of instances that was too "
                 "damn high! Max: 4   Passed: 5"),
       0},
      {4, 1, true, "", 4},
      {2, 1, true, "", 2},
  };
  auto program = std::make_shared<FlatProgramC>();
  auto* mesh = new QuadsMeshC(QuadsMeshC::Strips(4), program->program);
  RefC<MeshC> meshRef(mesh);
  for (const Case& c : cases) {
    RefC<PixelBufferC> target = MakeTarget();
    ASSERT_TRUE(device->SetTarget(target, RefC<PixelBufferC>()));
    ASSERT_TRUE(device->ClearTarget(target, 0, 0, 0, 1));
    DrawCallC call(meshRef, RefC<GpuProgramC>(program.get()));
    call.instanceCount = c.instances;
    call.topology = c.topology;
    ResetFrameCounter();
    StdoutCapture out;
    EXPECT_EQ(device->Draw(call), c.result) << c.instances << " instances";
    EXPECT_EQ(out.Text(), c.printed);
    EXPECT_EQ(GetFrameCounter(), c.stripsDrawn > 0 ? 1u : 0u);
    std::vector<uint32_t> px = ReadBack(*target.CastPtr<DX10PixelBufferC>());
    for (unsigned col = 0; col < kSize; ++col)
      EXPECT_EQ(px[kSize + col], int(col / 2) < c.stripsDrawn ? kRed : kBlack)
          << c.instances << " instances, column " << col;
    Drop(target);
  }
  // The program is applied before anything else is checked, as passes rely on.
  EXPECT_EQ(program->applied, 3);

  // A mesh whose layout was never validated for a program has nothing to feed the draw.
  auto* dx10Layout = dynamic_cast<DX10LayoutC*>(mesh->layout.GetPtr());
  gpu::InputLayout* saved = std::exchange(dx10Layout->inputLayout, nullptr);
  StdoutCapture out;
  EXPECT_FALSE(device->Draw(DrawCallC(meshRef, RefC<GpuProgramC>())));
  EXPECT_EQ(out.Text(), "ERROR: layout API object was NULL\n");
  dx10Layout->inputLayout = saved;
  meshRef.Delete();
}

TEST_F(GraphicsDeviceTest, TargetBindingRefusesWhatCannotBeBound) {
  RefC<PixelBufferC> colour = MakeTarget(), depth = MakeDepth();
  struct Case {
    std::function<bool()> call;
    bool result;
    std::string printed;
  } cases[] = {
      {[&] { return device->SetTargets(PixelBufferListC(9, colour), depth); }, false,
       "ERROR: cannot set more than 8 render targets for DX10 device\n"},
      {[&] { return device->SetTargets(PixelBufferListC(8, colour), depth); }, true, ""},
      {[&] { return device->SetTargets({}, depth); }, true, ""},
      {[&] {
         return device->SetTargets({colour, depth}, depth);
       },
       false, "ERROR: cannot set target to pixel buffer with name: dx10 depth target: \n"},
      // A depth buffer that is no depth target is left out; the colour target still binds.
      {[&] { return device->SetTarget(colour, colour); }, true,
       "ERROR: cannot set depth parget to pixel buffer: dx10 target: \n"},
      {[&] { return device->SetTargetAndViewport(colour, depth); }, true, ""},
      {[&] {
         return device->ClearTargets({colour, depth, colour}, 1, 0, 0, 1);
       },
       false, "ERROR: cannot render target clear pixel buffer with name: dx10 depth target: \n"},
      {[&] { return device->ClearDepthTarget(depth, 3, 1.0f, 256); }, false,
       "ERROR: cannot set reference passed 255\n"},
      {[&] { return device->ClearDepthTarget(colour, 3, 1.0f, 0); }, false,
       ErrorText("DX10GraphicsDevC::ClearDepthTarget",
                 " cannot cast pixel buffer to DX10DepthStencilTargetC")},
      {[&] { return device->ClearDepthTarget(depth, 3, 0.25f, 255); }, true, ""},
      {[&] { return device->SetViewport(RefC<ViewportC>()); }, false,
       "ERROR: cannot cast viewport to DX10ViewportC\n"},
      {[&] { return device->SetDepthStencilState(RefC<DepthStencilStateC>(), 0); }, false,
       "ERROR: cannot cast depth stencil state to DX10 state\n"},
      {[&] { return device->SetRasterState(RefC<RasterizerStateC>()); }, false,
       "ERROR: failed to set raster state\n"},
  };
  int row = 0;
  for (const Case& c : cases) {
    StdoutCapture out;
    EXPECT_EQ(c.call(), c.result) << "row " << row;
    EXPECT_EQ(out.Text(), c.printed) << "row " << row;
    ++row;
  }
  // Every clear was attempted: the colour target after the refused depth buffer is red too.
  EXPECT_EQ(ReadBack(*colour.CastPtr<DX10PixelBufferC>())[0], kRed);
  uint32_t word = ReadBack(*depth.CastPtr<DX10PixelBufferC>())[0];
  EXPECT_EQ(word >> 24, 255u);
  EXPECT_NEAR((word & 0xFFFFFF) / double(0xFFFFFF), 0.25, 1e-6);
  Drop(colour);
  Drop(depth);
}

TEST_F(GraphicsDeviceTest, PresentWarnsAndWaitsOutOcclusion) {
  gpu::SwapChain* chain = device->GetSwapChain().GetPtr();
  struct Step {
    gpu::Result result;
    std::string printed;
  } steps[] = {
      {gpu::Result::kDeviceRemoved, "WARNING: present returned device removed\n"},
      {gpu::Result::kDeviceReset, "WARNING: present returned device reset\n"},
      {gpu::Result::kOk, ""},
  };
  for (const Step& step : steps) {
    chain->ForceNextPresentResult(step.result);
    StdoutCapture out;
    device->Present(1, 0);
    EXPECT_EQ(out.Text(), step.printed);
    EXPECT_FALSE(IsPresentOccluded());
  }
  // Occluded: warned once, then only test presents until the window shows again; the first
  // good test comes out of hibernation without presenting, the next present is normal.
  chain->ForceNextPresentResult(gpu::Result::kOccluded);
  {
    StdoutCapture out;
    device->Present(1, 0);
    EXPECT_EQ(out.Text(), "WARNING: status occluded, duck and cover!\n");
  }
  EXPECT_TRUE(IsPresentOccluded());
  chain->ForceNextPresentResult(gpu::Result::kOccluded);
  {
    StdoutCapture out;
    device->Present(1, 0);
    EXPECT_EQ(out.Text(), "");
  }
  EXPECT_TRUE(IsPresentOccluded());
  {
    StdoutCapture out;
    device->Present(1, 0);
    EXPECT_EQ(out.Text(), "coming out of hibernation\n");
  }
  EXPECT_FALSE(IsPresentOccluded());
}

TEST_F(GraphicsDeviceTest, ReleasingTwiceIsReported) {
  device->GetBackBufferView()->Release();
  device->Release();
  EXPECT_EQ(GetDx10Device(), nullptr);
  StdoutCapture out;
  device->Release();
  EXPECT_EQ(out.Text(), "ERROR: attempted to twice-release dx10 graphics device\n");
  device.reset();
  viewport->Release();
  viewport.Delete();
}

// Every platform object keeps its device alive, the device's own default state included: once
// the owner has released the back buffer view and the device, the platform device must go with
// the last outside reference, or its context stays until exit.
TEST_F(GraphicsDeviceTest, ReleaseLetsThePlatformDeviceGo) {
  gpu::Device* platform = GetDx10Device();
  ASSERT_NE(platform, nullptr);
  platform->AddRef();
  device->GetBackBufferView()->Release();
  device->Release();
  EXPECT_EQ(platform->Release(), 0u);
  device.reset();
  viewport->Release();
  viewport.Delete();
}

// A device may be handed the platform objects of another; it then leaves them alone.
TEST_F(GraphicsDeviceTest, SuppliedPlatformObjectsAreUsedAndLeftAlone) {
  GraphicsDevDescC desc(nullptr, kSize, kSize, 0);
  desc.device = RefC<gpu::Device>(GetDx10Device());
  desc.swapChain = device->GetSwapChain();
  {
    DX10GraphicsDevC borrower(desc);
    StdoutCapture out;
    borrower.Initialize();
    EXPECT_EQ(out.Text(),
              "WARNING: provided DX10 device without an existing back buffer, this might be an "
              "error\n");
    EXPECT_FALSE(borrower.GetBackBufferView().IsNull());
    EXPECT_TRUE(borrower.ClearBackBuffer(1, 0, 0, 1));
    borrower.GetBackBufferView()->Release();
    out.Clear();
    borrower.Release();
    borrower.Release();  // the supplied objects stay held: nothing was released twice
    EXPECT_EQ(out.Text(), "");
  }
  desc.backBufferView = device->GetBackBufferView();
  DX10GraphicsDevC sharer(desc);
  StdoutCapture out;
  sharer.Initialize();
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(sharer.GetBackBufferView().GetPtr(), device->GetBackBufferView().GetPtr());
  // The owner's device still presents.
  EXPECT_TRUE(device->SetBackBufferTarget());
  device->Present(0, 0);
  EXPECT_EQ(out.Text(), "");
}

// Every creation failure prints its text, asks for the pause and ends the process with 1.
TEST(GraphicsDeviceCreation, FailuresAreFatalWithTheirMessage) {
  struct Case {
    bool supplyDevice;
    const char* printed;
  } cases[] = {
      {false, "DX10 device and swap chain creation failed"},
      // A supplied device without its swap chain has no back buffer to give.
      {true, "ERROR: failed to get backbuffer, aborting"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          std::cout.rdbuf(std::cerr.rdbuf());  // the console, where the report goes
          AttachStdoutToConsole();
          std::atexit([] { std::cerr << "pauses: " << os::PauseCount() << std::endl; });
          GraphicsDevDescC desc(nullptr, 8, 8, 0);
          vptest::HeadlessGpu gpu;
          if (c.supplyDevice && gpu.Create()) desc.device = RefC<gpu::Device>(gpu.device.get());
          DX10GraphicsDevC device(desc);
          device.Initialize();
        },
        ::testing::ExitedWithCode(1), std::string(c.printed) + "(.|\n)*pauses: 1");
  }
}

TEST(GraphicsDeviceText, HresultToTextNamesThreeResults) {
  EXPECT_STREQ(HresultToText(gpu::Result::kFileNotFound), "file not found \n");
  EXPECT_STREQ(HresultToText(gpu::Result::kInvalidArg), "invalid argument \n");
  EXPECT_STREQ(HresultToText(gpu::Result::kInvalidCall), "invalid call \n");
  EXPECT_STREQ(HresultToText(gpu::Result::kOutOfMemory), "");
  EXPECT_STREQ(HresultToText(gpu::Result::kOk), "");
}

}  // namespace
