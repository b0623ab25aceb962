#pragma once
// One graphics device per test process on a headless 64 x 64 game window, with the frame
// pipeline's render resources, the texture database and an orthographic camera on which one
// world unit is one pixel: pixel (column c, row r) has its centre at (c - 31.5, 31.5 - r).
//
// The device, the textures and the shared batch buffers live for the whole process, as they do
// in the game, so the environment makes them once; each test clears what it draws into.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/host_settings.h"
#include "foundation/streams.h"
#include "graphics/graphics_device.h"
#include "graphics/sprite_sheet.h"
#include "graphics/texture_database.h"
#include "platform/os/window.h"
#include "scene/camera.h"
#include "scene/render_resources.h"
#include "scene/sprite.h"
#include "scene/sprite_draw_list.h"
#include "tests/support/render_device.h"
#include "tests/support/png_writer.h"

namespace vptest {

constexpr unsigned kScreen = 64;

struct RenderWorldC {
  os::WindowHandle window = nullptr;
  std::unique_ptr<DX10GraphicsDevC> device;
  std::filesystem::path scratch;  // where tests write their images
};

inline RenderWorldC& RenderWorld() {
  static RenderWorldC world;
  return world;
}

class RenderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    RenderWorldC& w = RenderWorld();
    w.scratch =
        std::filesystem::temp_directory_path() / ("vorpane_render_" + std::to_string(getpid()));
    std::filesystem::create_directories(w.scratch);
    OpenRenderDevice("RenderTest", kScreen, kScreen, /*show=*/true, w.window, w.device);
  }
  void TearDown() override {
    RenderWorldC& w = RenderWorld();
    if (w.device != nullptr) {
      ReleaseRenderResources(GetRenderResources());
      gTextureDatabase->Release();
      if (!w.device->GetBackBufferView().IsNull()) w.device->GetBackBufferView()->Release();
      w.device->Release();
      w.device.reset();
    }
    if (w.window != nullptr) os::DestroyWindow(w.window);
    std::error_code ignored;
    std::filesystem::remove_all(w.scratch, ignored);
  }
};

inline ::testing::Environment* const kRenderEnvironment =
    ::testing::AddGlobalTestEnvironment(new RenderEnvironment);

inline float HalfToFloat(uint16_t h) {
  const int exponent = (h >> 10) & 0x1F;
  const float mantissa = static_cast<float>(h & 0x3FF);
  float value =
      exponent == 0 ? std::ldexp(mantissa, -24) : std::ldexp(mantissa + 1024.0f, exponent - 25);
  if (exponent == 31) value = INFINITY;
  return (h & 0x8000) ? -value : value;
}

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// A render or depth target read back: colour targets as four floats per pixel (any of the
// formats 2, 3, 4 and 8), depth targets as their 32-bit words (depth low 24 bits, stencil top 8).
class ReadBackC {
 public:
  explicit ReadBackC(const RefC<PixelBufferC>& buffer) {
    auto* dx10 = buffer.CastPtr<DX10PixelBufferC>();
    if (!dx10->HasCpuBuffer()) dx10->CreateCpuBuffer();
    dx10->CopyToCpuBuffer();
    gpu::MappedTexture mapped;
    EXPECT_EQ(GetDx10Device()->Map(dx10->GetCpuBuffer(), &mapped), gpu::Result::kOk);
    desc_ = dx10->GetCpuBuffer()->Desc();
    pitch_ = mapped.rowPitch;
    const auto* bytes = static_cast<const uint8_t*>(mapped.data);
    bytes_.assign(bytes, bytes + size_t(pitch_) * desc_.height);
    GetDx10Device()->Unmap(dx10->GetCpuBuffer());
  }

  Rgba At(int column, int row) const {
    const uint8_t* p =
        bytes_.data() + size_t(row) * pitch_ + size_t(column) * gpu::FormatSize(desc_.format);
    Rgba c;
    switch (desc_.format) {
      case gpu::Format::kRGBA8UNorm:
        c = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
        break;
      case gpu::Format::kR8UNorm: c = {p[0] / 255.0f, 0, 0, 1}; break;
      case gpu::Format::kRGBA16Float: {
        uint16_t h[4];
        std::memcpy(h, p, 8);
        c = {HalfToFloat(h[0]), HalfToFloat(h[1]), HalfToFloat(h[2]), HalfToFloat(h[3])};
        break;
      }
      case gpu::Format::kRGBA32Float: std::memcpy(&c, p, 16); break;
      default: ADD_FAILURE() << "no colour read-back for this format";
    }
    return c;
  }
  uint32_t Word(int column, int row) const {
    uint32_t word;
    std::memcpy(&word, bytes_.data() + size_t(row) * pitch_ + size_t(column) * 4, 4);
    return word;
  }
  uint8_t Stencil(int column, int row) const {
    return static_cast<uint8_t>(Word(column, row) >> 24);
  }
  float Depth(int column, int row) const { return (Word(column, row) & 0xFFFFFF) / 16777215.0f; }

 private:
  gpu::TextureDesc desc_;
  int pitch_ = 0;
  std::vector<uint8_t> bytes_;
};

// Looks along +z from z = -32 with a right-angle field of view: on the plane z = 0 one world
// unit is one pixel, as on the sprite tests' orthographic camera (the debug-shape pass makes
// the area camera perspective).
inline CameraC PlaneCamera() {
  CameraC camera;
  camera.SetPosition(0, 0, -32);
  camera.SetForward(0, 0, 1);
  camera.SetNearFar(1.0f, 100.0f);
  camera.SetFov(1.5707964f);
  camera.SetAspect(1.0f);
  camera.UpdateView();
  camera.UpdatePerspectiveProjection();
  return camera;
}

// The column and row of the pixel whose centre is nearest to a world point.
inline int Column(float x) { return static_cast<int>(std::floor(x + 32.0f)); }
inline int Row(float y) { return static_cast<int>(std::floor(32.0f - y)); }

inline ::testing::AssertionResult Near(const Rgba& got, const Rgba& want, float tolerance = 0.02f) {
  if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
      std::fabs(got.b - want.b) <= tolerance && std::fabs(got.a - want.a) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << "), want ("
         << want.r << ", " << want.g << ", " << want.b << ", " << want.a << ")";
}

// A camera looking along +z from z = -10, one world unit per pixel.
inline CameraC PixelCamera() {
  CameraC camera;
  camera.SetPosition(0, 0, -10);
  camera.SetForward(0, 0, 1);
  camera.SetNearFar(0.01f, 100.0f);
  camera.SetOrthoSize(float(kScreen), float(kScreen));
  camera.SetAspect(1.0f);
  camera.UpdateView();
  camera.UpdateOrthographicProjection();
  return camera;
}

// Writes an RGBA image to the scratch folder and returns its path.
inline std::string WriteImage(const std::string& name, int width, int height,
                              const std::vector<uint32_t>& pixels) {
  std::string path = (RenderWorld().scratch / name).string();
  std::vector<uint8_t> rgba;
  for (uint32_t p : pixels)
    rgba.insert(rgba.end(), {uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  const std::vector<uint8_t> png = MakePng(width, height, rgba);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return path;
}

#define VP_REQUIRE_DEVICE() \
  if (vptest::RenderWorld().device == nullptr) GTEST_SKIP() << "no video driver"

}  // namespace vptest
