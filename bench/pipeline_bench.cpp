// The whole frame at 800 x 600: RenderFrame over 1,000 or 10,000 sprites and 0, 8 or 32
// shadow-casting lights (each with two box occluders in reach), god rays, bloom and eye
// adaptation on, then the screen pass. Sprites use eight textures; every twentieth is drawn one
// by one, the rest in batches of 16, as in the G-buffer benchmark.
//
// "Cpu" submits frame after frame without waiting (main-thread time per frame); "Finished"
// waits for the GPU at the end of each frame, so its real time is the frame time.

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
#include "scene/frame_pipeline.h"
#include "scene/light_space.h"
#include "scene/render_resources.h"
#include "scene/sprite.h"
#include "tests/scene/render_device.h"

namespace {

constexpr unsigned kWidth = 800, kHeight = 600;
constexpr int kTextures = 8;

struct Scene {
  os::WindowHandle window = nullptr;
  std::unique_ptr<DX10GraphicsDevC> device;
  vptest::TestRenderAreaC area;
  std::vector<HandleC<SpriteSheetC>> sheetHandles;
  CameraC screenCamera;

  bool Create() {
    if (!vptest::OpenRenderDevice("PipelineBench", kWidth, kHeight, /*show=*/false, window, device))
      return false;
    const auto folder = std::filesystem::temp_directory_path() / "vorpane-pipeline-bench";
    vptest::LoadFlatSheets(area.sheets, folder, kTextures, sheetHandles);
    area.ambient[0] = area.ambient[1] = 0.2f;
    area.ambient[2] = 0.25f;

    area.camera = vptest::AreaCamera(kWidth, kHeight);
    area.post.bloomEnabled = true;
    area.post.eyeAdjustEnabled = true;

    screenCamera = vptest::ScreenCamera();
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

// Sprites over the view (about 8 x 6 units at z = 0), grouped by texture.
void BuildSprites(Scene& scene, int count, std::vector<SpriteC>& sprites) {
  sprites.clear();
  sprites.reserve(count);
  for (int i = 0; i < count; ++i) {
    SpriteC sprite(static_cast<uint32_t>(i + 1));
    sprite.SetClip(scene.sheetHandles[i * kTextures / count]->GetClip("default"));
    sprite.SetPosition(static_cast<float>((i * 37) % 160) / 20.0f - 4.0f,
                       static_cast<float>((i * 53) % 120) / 20.0f - 3.0f);
    sprite.SetScale(0.25f, 0.25f);
    sprite.SetDepth(i % 50 - 25);
    sprites.push_back(sprite);
  }
  vptest::ListSprites(sprites, scene.area.drawList);
}

void Run(benchmark::State& state, bool finish) {
  Scene* scene = GetScene();
  if (scene == nullptr) {
    state.SkipWithError("no video driver");
    return;
  }
  std::vector<SpriteC> sprites;
  BuildSprites(*scene, static_cast<int>(state.range(0)), sprites);
  const int lightCount = static_cast<int>(state.range(1));
  LightSpaceC space(7);
  space.Initialize(-64, -64, 64, 64);
  space.SetDebugDraw(false);
  std::vector<HandleC<LightC>> lights;
  std::vector<HandleC<LightSpaceObjectC>> objects;
  for (int i = 0; i < lightCount; ++i) {
    const float x = static_cast<float>(i % 8) - 3.5f, y = static_cast<float>(i / 8) * 1.5f - 2.5f;
    lights.push_back(space.CreateLight(100, 1));
    LightC& light = *lights.back().operator->();
    light.SetPosition({x, y, 0, 1});
    light.SetRange(2.0f);
    light.SetColor({0.6f, 0.5f, 0.4f, 1});
    light.SetShadowOpacity(0.8f);
    light.SetVolumetricOpacity(0.3f);
    light.SetVolumetricRange(1.0f);
    if (i % 2 == 1) light.SetArcRange(0.6f);
    for (float dx : {-0.6f, 0.6f}) {
      objects.push_back(space.CreateObject(200, 2));
      LightSpaceObjectC& box = *objects.back().operator->();
      box.AddBoxToInternal(0.3f, 0.3f, 0, 0);
      box.SetTransform(Vector2{x + dx, y + 0.2f}, 0, 1, 1);
    }
  }
  space.Update(scene->area.camera, scene->area.lights);

  auto frame = [&] {
    RenderScreenPass(*scene->device, scene->area, scene->screenCamera);
    RenderFrame(*scene->device, scene->area);
  };
  frame();  // first use creates pools, batch buffers and fonts
  glFinish();
  for (auto _ : state) {
    frame();
    if (finish) glFinish();
  }
  if (!finish) glFinish();
  state.counters["sprites"] = static_cast<double>(state.range(0));
  state.counters["lights"] = static_cast<double>(scene->area.lights.size());

  scene->area.lights.clear();
  for (auto& light : lights) space.DeleteLight(light);
  for (auto& object : objects) space.DeleteObject(object);
  space.Release();
  ReleaseFramePipeline();
}

void BM_PipelineCpu(benchmark::State& state) { Run(state, false); }
void BM_PipelineFinished(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_PipelineCpu)->ArgsProduct({{1000, 10000}, {0, 8, 32}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineFinished)->ArgsProduct({{1000, 10000}, {0, 8, 32}})->Unit(benchmark::kMillisecond);

}  // namespace
