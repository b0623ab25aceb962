// A game window closed while its device lives: shut-down still releases GPU objects after the
// close, so the GL context (and the SDL window it draws on) must outlive the window.

#include "tests/support/headless.h"

namespace {

using vptest::GpuRef;
using vptest::HeadlessGpu;

TEST(ClosedGameWindow, KeepsTheContextUntilTheDeviceGoes) {
  HeadlessGpu gpu;
  if (!gpu.Create()) GTEST_SKIP() << "no GL context can be made here";
  const Uint32 sdlId = SDL_GetWindowID(gpu.SdlWindow());
  ASSERT_TRUE(os::DestroyWindow(gpu.Window()));
  EXPECT_FALSE(os::IsWindow(gpu.Window()));
  SDL_Window* kept = SDL_GetWindowFromID(sdlId);
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(SDL_GetWindowFlags(kept) & SDL_WINDOW_HIDDEN, 0u);
  EXPECT_EQ(SDL_GL_GetCurrentWindow(), kept);

  // Objects are still made, used and released on the context.
  gpu::TextureDesc desc;
  desc.width = HeadlessGpu::kSize;
  desc.height = HeadlessGpu::kSize;
  desc.format = gpu::Format::kRGBA8UNorm;
  desc.bindFlags = gpu::kBindRenderTarget;
  GpuRef<gpu::Texture> texture;
  ASSERT_EQ(gpu.device->CreateTexture2D(desc, nullptr, texture.Out()), gpu::Result::kOk);
  EXPECT_EQ(gpu.ReadBack(texture).size(), 4u * HeadlessGpu::kSize * HeadlessGpu::kSize);
  texture.Reset();
  EXPECT_EQ(gpu.swapChain->Present(0, 0), gpu::Result::kOccluded);

  gpu.swapChain.Reset();
  gpu.device.Reset();
  EXPECT_EQ(SDL_GetWindowFromID(sdlId), nullptr);
}

}  // namespace
