#pragma once
// What the GPU benchmarks share: one offscreen 800 x 600 device per process with eight flat
// sprite sheets, the sprite field they draw, and the timing loop of their "Cpu" and "Finished"
// forms ("Cpu" submits frame after frame without waiting; "Finished" waits for the GPU at the
// end of each frame, so its real time is the frame time).

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics_device.h"
#include "platform/os/window.h"
#include "scene/sprite.h"
#include "tests/support/render_device.h"

namespace vpbench {

constexpr unsigned kWidth = 800, kHeight = 600;
constexpr int kTextures = 8;

struct GpuSceneC {
  os::WindowHandle window = nullptr;
  std::unique_ptr<DX10GraphicsDevC> device;
  std::vector<HandleC<SpriteSheetC>> sheetHandles;

  // Opens the device and loads the sheets into `sheets`; false without a video driver.
  bool Open(const char* name, SpriteSheetDatabaseC& sheets) {
    if (!vptest::OpenRenderDevice(name, kWidth, kHeight, /*show=*/false, window, device))
      return false;
    const auto folder = std::filesystem::temp_directory_path() / (std::string("vorpane-") + name);
    vptest::LoadFlatSheets(sheets, folder, kTextures, sheetHandles);
    return true;
  }
};

// The benchmark's one Scene (which has bool Create()), made on first use and kept to process
// exit with its device; null, with the benchmark skipped, when it could not be made.
template <class Scene>
Scene* SharedScene(benchmark::State& state) {
  static Scene* scene = [] {
    auto* s = new Scene;
    return s->Create() ? s : nullptr;
  }();
  if (scene == nullptr) state.SkipWithError("no video driver");
  return scene;
}

// `count` sprites over the view (about 8 x 6 units at z = 0), grouped by texture, sprite i
// turned by i % 16 rotation steps and at depth i % 50 + depthOffset; `list` draws them.
inline void BuildSpriteField(const std::vector<HandleC<SpriteSheetC>>& sheets, int count,
                             float rotationStep, int depthOffset, std::vector<SpriteC>& sprites,
                             SpriteDrawListC& list) {
  sprites.clear();
  sprites.reserve(count);
  for (int i = 0; i < count; ++i) {
    SpriteC sprite(static_cast<uint32_t>(i + 1));
    sprite.SetClip(sheets[i * kTextures / count]->GetClip("default"));
    sprite.SetPosition(static_cast<float>((i * 37) % 160) / 20.0f - 4.0f,
                       static_cast<float>((i * 53) % 120) / 20.0f - 3.0f);
    sprite.SetScale(0.25f, 0.25f);
    if (rotationStep != 0.0f) sprite.SetRotation(static_cast<float>(i % 16) * rotationStep);
    sprite.SetDepth(i % 50 + depthOffset);
    sprites.push_back(sprite);
  }
  vptest::ListSprites(sprites, list);
}

// Times `frame`, after one untimed frame whose first use creates pools, batch buffers and fonts.
template <class Frame>
void TimeFrames(benchmark::State& state, bool finish, Frame frame) {
  frame();
  glFinish();
  for (auto _ : state) {
    frame();
    if (finish) glFinish();
  }
  if (!finish) glFinish();
}

}  // namespace vpbench
