#pragma once
// A graphics device on a headless game window (SDL's offscreen driver), for tests of the device,
// its resources and the render passes, with read-back of targets and a flat-colour program.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/host_settings.h"
#include "graphics/gpu_program.h"
#include "graphics/graphics_device.h"
#include "graphics/mesh.h"
#include "platform/os/sdl_window.h"
#include "platform/os/window.h"
#include "tests/support/report_text.h"

namespace vptest {

// RGBA8 pixels as read back in one word.
constexpr uint32_t kRed = 0xFF0000FF, kBlack = 0xFF000000;

// A program that draws every pixel in one colour (set through `colour`), transformed by nothing.
class FlatProgramC : public GpuProgramC {
 public:
  FlatProgramC() {
    gpu::Device* device = GetDx10Device();
    std::string log;
    EXPECT_EQ(device->CreateProgram(
                  "in vec4 POSITION0; void main() { gl_Position = POSITION0; }\n",
                  "uniform vec4 colour; out vec4 result; void main() { result = colour; }\n",
                  &program, &log),
              gpu::Result::kOk)
        << log;
  }
  ~FlatProgramC() override {
    if (program != nullptr) program->Release();
  }
  // Only drawing is exercised here: no variables or buffers.
  void SetConstantBuffer(const std::string&, const RefC<ConstantBufferC>&) override {}
  RefC<GpuMatrixHandleC> GetMatrixHandle(const std::string&) override { return {}; }
  RefC<GpuVector4HandleC> GetVector4Handle(const std::string&) override { return {}; }
  RefC<GpuVector3HandleC> GetVector3Handle(const std::string&) override { return {}; }
  RefC<GpuSamplerHandleC> GetSamplerHandle(const std::string&) override { return {}; }
  RefC<GpuScalarHandleC> GetScalarHandle(const std::string&) override { return {}; }
  void ApplyProgram() override {
    ++applied;
    GetDx10Device()->SetProgram(program);
    glUniform4fv(glGetUniformLocation(program->GlName(), "colour"), 1, colour);
  }

  gpu::Program* program = nullptr;
  float colour[4] = {1, 0, 0, 1};
  int applied = 0;
};

// A mesh of quads in clip space (left, top, right, bottom), one copy per quad, committed with
// a layout for `program`.
class QuadsMeshC : public DX10MeshC {
 public:
  struct Quad {
    float left, top, right, bottom;
  };
  QuadsMeshC(const std::vector<Quad>& quads, gpu::Program* program) {
    instanceCount = static_cast<unsigned>(quads.size());
    std::vector<float> vertices;
    for (uint32_t i = 0; i < quads.size(); ++i) {
      const Quad& q = quads[i];
      const float corners[4][2] = {
          {q.left, q.top}, {q.right, q.top}, {q.left, q.bottom}, {q.right, q.bottom}};
      for (const auto& c : corners) vertices.insert(vertices.end(), {c[0], c[1], 0.5f, 1.0f});
      for (uint32_t k : {0u, 1u, 2u, 1u, 3u, 2u}) indices.push_back(4 * i + k);
    }
    gpu::Device* device = GetDx10Device();
    device->CreateBuffer({vertices.size() * 4, gpu::Usage::kImmutable, gpu::kBindVertexBuffer},
                         vertices.data(), &vertexBuffer);
    std::vector<uint16_t> narrow(indices.begin(), indices.end());
    device->CreateBuffer({narrow.size() * 2, gpu::Usage::kImmutable, gpu::kBindIndexBuffer},
                         narrow.data(), &indexBuffer);
    auto* dx10Layout = new DX10LayoutC;
    dx10Layout->vertexSize = 16;
    dx10Layout->indexSize = 2;
    device->CreateInputLayout({{"POSITION", 0, gpu::ElementFormat::kFloat4, 0}}, program,
                              &dx10Layout->inputLayout);
    layout = RefC<LayoutC>(dx10Layout);
  }
  // Copy i covers column strip i of `copies` equal strips.
  static std::vector<Quad> Strips(unsigned copies) {
    std::vector<Quad> quads;
    for (unsigned i = 0; i < copies; ++i)
      quads.push_back({-1 + 2.0f * i / copies, 1, -1 + 2.0f * (i + 1) / copies, -1});
    return quads;
  }
  ~QuadsMeshC() override {
    vertexBuffer->Release();
    indexBuffer->Release();
    auto* dx10Layout = dynamic_cast<DX10LayoutC*>(layout.GetPtr());
    if (dx10Layout->inputLayout != nullptr) dx10Layout->inputLayout->Release();
    layout.Delete();
  }
};

class GraphicsDeviceTest : public ::testing::Test {
 protected:
  static constexpr unsigned kSize = 8;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gHostSettings.screenWidth = kSize;
    gHostSettings.screenHeight = kSize;
    os::RegisterWindowClass({"GraphicsTest", nullptr, os::SurfaceKind::kGame});
    window_ = os::CreateWindow({"GraphicsTest", "graphics test", 0, 0, int(kSize), int(kSize)});
    if (window_ == nullptr) GTEST_SKIP() << "no video driver";
    os::ShowWindow(window_, os::ShowCommand::kShow);
    device = std::make_unique<DX10GraphicsDevC>(GraphicsDevDescC(window_, kSize, kSize, 0));
    device->Initialize();
    viewport = RefC<ViewportC>(new DX10ViewportC(kSize, kSize, 0.0f, 1.0f));
    device->SetViewport(viewport);
  }

  void TearDown() override {
    if (device != nullptr) {
      viewport->Release();
      viewport.Delete();
      if (!device->GetBackBufferView().IsNull()) device->GetBackBufferView()->Release();
      device->Release();
    }
    if (window_ != nullptr) os::DestroyWindow(window_);
  }

  // A pixel buffer's texture as words of 4 bytes (an RGBA8 pixel reads 0xAABBGGRR), row 0
  // first, through its CPU copy.
  static std::vector<uint32_t> ReadBack(DX10PixelBufferC& buffer) {
    if (!buffer.HasCpuBuffer()) buffer.CreateCpuBuffer();
    buffer.CopyToCpuBuffer();
    gpu::MappedTexture mapped;
    EXPECT_EQ(GetDx10Device()->Map(buffer.GetCpuBuffer(), &mapped), gpu::Result::kOk);
    const gpu::TextureDesc& desc = buffer.GetCpuBuffer()->Desc();
    std::vector<uint32_t> words(size_t(desc.width) * desc.height * gpu::FormatSize(desc.format) /
                                4);
    std::memcpy(words.data(), mapped.data, words.size() * 4);
    GetDx10Device()->Unmap(buffer.GetCpuBuffer());
    return words;
  }

  static RefC<PixelBufferC> MakeTarget(int formatCode = 2) {
    auto* target = new DX10RenderTargetC(1000);
    target->Create(kSize, kSize, formatCode);
    return RefC<PixelBufferC>(target);
  }
  static RefC<PixelBufferC> MakeDepth() {
    auto* target = new DX10DepthStencilTargetC(1001);
    target->Create(kSize, kSize);
    return RefC<PixelBufferC>(target);
  }
  // Release and delete, as an owner does.
  static void Drop(RefC<PixelBufferC>& buffer) {
    buffer->Release();
    buffer.Delete();
  }

  std::unique_ptr<DX10GraphicsDevC> device;
  RefC<ViewportC> viewport;

 private:
  os::WindowHandle window_ = nullptr;
};

}  // namespace vptest
