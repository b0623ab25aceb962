// Sprites through the scene G-buffer pass at 800 x 600: the one-by-one pass and the instanced
// batches over one draw list, as the pipeline runs them for the main group. Sprites use eight
// textures, sorted by texture as the sprite space sorts them; every twentieth sprite is drawn one
// by one (as a custom-shader or short-run sprite would be), the rest in batches of 16.
//
// "Cpu" submits frame after frame without waiting; "Finished" waits for the GPU at the end of
// each frame, so its real time is the frame time and its CPU time the main thread's own work
// (building the batches and submitting the draws), without the time a driver spends throttling a
// queue that runs ahead. Counters: draws per frame.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/streams.h"
#include "graphics/graphics_device.h"
#include "graphics/texture_database.h"
#include "host/host_settings.h"
#include "platform/os/window.h"
#include "scene/camera.h"
#include "scene/render_resources.h"
#include "scene/sprite.h"
#include "scene/sprite_batch.h"
#include "scene/sprite_gbuffer.h"
#include "tests/scene/render_device.h"

namespace {

constexpr unsigned kWidth = 800, kHeight = 600;
constexpr int kTextures = 8;

struct Scene {
  os::WindowHandle window = nullptr;
  std::unique_ptr<DX10GraphicsDevC> device;
  SpriteSheetDatabaseC sheets;
  std::vector<HandleC<SpriteSheetC>> sheetHandles;
  CameraC camera;

  bool Create() {
    if (!vptest::OpenRenderDevice("SpriteBench", kWidth, kHeight, /*show=*/false, window, device))
      return false;
    const auto folder = std::filesystem::temp_directory_path() / "vorpane-sprite-bench";
    vptest::LoadFlatSheets(sheets, folder, kTextures, sheetHandles);
    camera = vptest::AreaCamera(kWidth, kHeight);
    return true;
  }
};

Scene* GetScene() {
  static Scene* scene = [] {
    auto* s = new Scene;  // kept to process exit with the device
    return s->Create() ? s : nullptr;
  }();
  return scene;
}

struct Frame {
  std::vector<SpriteC> sprites;
  SpriteDrawListC list;
};

// Sprites over the view (about 8 x 6 units at z = 0), grouped by texture.
void BuildFrame(Scene& scene, int count, Frame& frame) {
  frame.sprites.clear();
  frame.sprites.reserve(count);
  for (int i = 0; i < count; ++i) {
    SpriteC sprite(static_cast<uint32_t>(i + 1));
    sprite.SetClip(scene.sheetHandles[i * kTextures / count]->GetClip("default"));
    sprite.SetPosition(static_cast<float>((i * 37) % 160) / 20.0f - 4.0f,
                       static_cast<float>((i * 53) % 120) / 20.0f - 3.0f);
    sprite.SetScale(0.25f, 0.25f);
    sprite.SetRotation(static_cast<float>(i % 16) * 0.1f);
    sprite.SetDepth(i % 50);
    frame.sprites.push_back(sprite);
  }
  vptest::ListSprites(frame.sprites, frame.list);
}

int DrawFrame(Scene& scene, const Frame& frame) {
  RenderResourcesC& r = GetRenderResources();
  scene.device->SetTargets({r.sceneColorTarget, r.sceneDepthTarget, r.scenePositionTarget},
                           r.sceneDepthStencil);
  scene.device->SetDepthStencilState(r.depthWriteState, 0);
  int draws = RenderSpritesGBuffer(*scene.device, RefC<EffectC>(r.renderEffect), r.quadMesh,
                                   frame.list, scene.sheets, scene.camera, r.GetProgram("Default5"),
                                   r.GetProgram("Custom"), -100, 74, 0, r.depthWriteStencilDatabase, 0);
  draws += RenderInstancedSprites(scene.camera, frame.list, scene.sheets,
                                  r.GetProgram("DefaultInstance"), r.GetProgram("CustomInstance"), 0,
                                  r.depthWriteStencilDatabase, 0);
  return draws;
}

void Run(benchmark::State& state, bool finish) {
  Scene* scene = GetScene();
  if (scene == nullptr) {
    state.SkipWithError("no video driver");
    return;
  }
  Frame frame;
  BuildFrame(*scene, static_cast<int>(state.range(0)), frame);
  int draws = 0;
  DrawFrame(*scene, frame);  // first use creates the batch buffers and states
  glFinish();
  for (auto _ : state) {
    draws = DrawFrame(*scene, frame);
    if (finish) glFinish();
  }
  if (!finish) glFinish();
  state.counters["draws"] = draws;
  state.counters["sprites"] = static_cast<double>(state.range(0));
}

void BM_SpriteGBufferCpu(benchmark::State& state) { Run(state, false); }
void BM_SpriteGBufferFinished(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_SpriteGBufferCpu)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteGBufferFinished)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
