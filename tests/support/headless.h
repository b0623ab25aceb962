#pragma once
// A GL device on SDL's offscreen video driver, for tests that need a context but no display,
// and the few helpers those tests share: render targets, read-back and a flat-colour program.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu/gpu.h"
#include "platform/os/sdl_window.h"
#include "platform/os/window.h"

namespace vptest {

// A game window of the os layer on the offscreen driver (no display needed), shown so Present
// sees it. The driver is chosen before the os layer first starts SDL's video.
inline os::WindowHandle MakeHeadlessWindow(int width, int height) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  os::RegisterWindowClass({"HeadlessGpu", nullptr, os::SurfaceKind::kGame});
  os::WindowHandle window = os::CreateWindow({"HeadlessGpu", "vorpane test", 0, 0, width, height});
  if (window != nullptr) os::ShowWindow(window, os::ShowCommand::kShow);
  return window;
}

// Releases a gpu object at the end of a scope.
template <class T>
class GpuRef {
 public:
  GpuRef() = default;
  explicit GpuRef(T* object) : object_(object) {}
  GpuRef(const GpuRef&) = delete;
  GpuRef& operator=(const GpuRef&) = delete;
  GpuRef(GpuRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  GpuRef& operator=(GpuRef&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GpuRef() { Reset(); }
  void Reset() {
    if (object_ != nullptr) object_->Release();
    object_ = nullptr;
  }
  T** Out() {
    Reset();
    return &object_;
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  operator T*() const { return object_; }

 private:
  T* object_ = nullptr;
};

// Copies a texture to a staging texture on `device` and returns its rows, row 0 first, without
// padding (the stand-in maps rows packed); empty after a test failure when it cannot.
inline std::vector<unsigned char> ReadBack(gpu::Device* device, gpu::Texture* texture) {
  gpu::TextureDesc desc = texture->Desc();
  desc.usage = gpu::Usage::kStaging;
  desc.bindFlags = 0;
  GpuRef<gpu::Texture> staging;
  std::vector<unsigned char> out;
  EXPECT_EQ(device->CreateTexture2D(desc, nullptr, staging.Out()), gpu::Result::kOk);
  if (staging == nullptr) return out;
  device->CopyResource(staging, texture);
  gpu::MappedTexture mapped;
  EXPECT_EQ(device->Map(staging, &mapped), gpu::Result::kOk);
  if (mapped.data == nullptr) return out;
  auto* bytes = static_cast<unsigned char*>(mapped.data);
  out.assign(bytes, bytes + mapped.rowPitch * desc.height);
  device->Unmap(staging);
  return out;
}

// A device and swap chain of kSize x kSize on a headless window. A test is skipped only when
// no GL context can be made at all.
class HeadlessGpu {
 public:
  static constexpr int kSize = 8;

  bool Create(bool limitToCore33 = false) {
    window_ = MakeHeadlessWindow(kSize, kSize);
    if (window_ == nullptr) return false;
    gpu::LimitToCore33ForTesting(limitToCore33);
    gpu::SwapChainDesc desc;
    desc.window = window_;
    desc.width = kSize;
    desc.height = kSize;
    gpu::Result result = gpu::CreateDeviceAndSwapChain(desc, device.Out(), swapChain.Out());
    gpu::LimitToCore33ForTesting(false);
    return result == gpu::Result::kOk;
  }
  ~HeadlessGpu() {
    swapChain.Reset();
    device.Reset();
    if (window_ != nullptr) os::DestroyWindow(window_);
  }
  // The SDL window behind it, for tests that change what the window system sees.
  SDL_Window* SdlWindow() const { return os::SdlWindowOf(window_); }
  os::WindowHandle Window() const { return window_; }

  // Copies a texture to a staging texture and returns its rows, row 0 first.
  std::vector<unsigned char> ReadBack(gpu::Texture* texture) {
    return vptest::ReadBack(device, texture);
  }

  // Reads back an RGBA8 texture as one word per pixel (0xAABBGGRR on a little-endian machine).
  std::vector<uint32_t> Pixels(gpu::Texture* texture) {
    std::vector<unsigned char> bytes = ReadBack(texture);
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
  }

  GpuRef<gpu::Device> device;
  GpuRef<gpu::SwapChain> swapChain;

 private:
  os::WindowHandle window_ = nullptr;
};

}  // namespace vptest
