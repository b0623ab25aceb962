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
#include "tests/support/png_writer.h"

namespace {

constexpr unsigned kWidth = 800, kHeight = 600;
constexpr int kTextures = 8;

class BenchAreaC : public RenderAreaC {
 public:
  bool GetRenderEnabled() const override { return true; }
  bool GetDrawFrameEnabled() const override { return true; }
  CameraC& GetCamera() override { return camera; }
  const SpriteDrawListC& GetDrawList() const override { return drawList; }
  std::vector<HandleC<LightC>>& GetVisibleLights() override { return visible; }
  const float* GetAmbientColor() const override { return ambient; }
  SpriteSheetDatabaseC& GetSpriteSheets() override { return sheets; }
  ParticleRendererC* GetParticleRenderer() override { return nullptr; }
  DebugShapeQueueC& GetDebugShapes() override { return shapes; }
  TextDrawC& GetTextDraw() override { return texts; }
  const PostEffectSettingsC& GetPostEffectSettings() const override { return post; }

  CameraC camera;
  SpriteDrawListC drawList;
  std::vector<HandleC<LightC>> visible;
  float ambient[4] = {0.2f, 0.2f, 0.25f, 1.0f};
  SpriteSheetDatabaseC sheets;
  DebugShapeQueueC shapes;
  TextDrawC texts;
  PostEffectSettingsC post;
};

struct Scene {
  os::WindowHandle window = nullptr;
  std::unique_ptr<DX10GraphicsDevC> device;
  BenchAreaC area;
  std::vector<HandleC<SpriteSheetC>> sheetHandles;
  CameraC screenCamera;

  bool Create() {
    AttachStdoutToConsole();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (chdir(VORPANE_CONTENT_DIR) != 0) return false;
    gHostSettings.screenWidth = kWidth;
    gHostSettings.screenHeight = kHeight;
    os::RegisterWindowClass({"PipelineBench", nullptr, os::SurfaceKind::kGame});
    window = os::CreateWindow({"PipelineBench", "pipeline bench", 0, 0, int(kWidth), int(kHeight)});
    if (window == nullptr) return false;
    device = std::make_unique<DX10GraphicsDevC>(GraphicsDevDescC(window, kWidth, kHeight, 0));
    device->Initialize();
    EnsureTextureDatabase();
    gTextureDatabase->Initialize(kDefaultTextureFile);
    RenderResourceDescC desc;
    desc.screenWidth = kWidth;
    desc.screenHeight = kHeight;
    CreateRenderResources(GetRenderResources(), *device, desc);

    const auto folder = std::filesystem::temp_directory_path() / "vorpane-pipeline-bench";
    std::filesystem::create_directories(folder);
    for (int t = 0; t < kTextures; ++t) {
      std::vector<std::uint8_t> rgba(32 * 32 * 4, 255);
      for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = static_cast<std::uint8_t>(t * 30);
      const std::vector<std::uint8_t> png = vptest::MakePng(32, 32, rgba);
      const std::string path = (folder / ("sprite" + std::to_string(t) + ".png")).string();
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
      sheetHandles.push_back(area.sheets.GetOrLoadSheetFromImage(path, 0.5f, 0.5f, 16.0f));
    }
    area.sheets.LoadBlankNormalSheet();
    area.sheets.LoadTextures(*gTextureDatabase);

    area.camera.SetPosition(0, 0, -10);
    area.camera.SetForward(0, 0, 1);
    area.camera.SetNearFar(0.01f, 1000.0f);
    area.camera.SetAspect(float(kWidth) / float(kHeight));
    area.camera.UpdateView();
    area.camera.UpdatePerspectiveProjection();
    area.post.bloomEnabled = true;
    area.post.eyeAdjustEnabled = true;

    screenCamera.SetPosition(0, 0, -1);
    screenCamera.SetForward(0, 0, 1);
    screenCamera.SetOrthoSize(1, 1);
    screenCamera.SetNearFar(0.01f, 10.0f);
    screenCamera.UpdateView();
    screenCamera.UpdateOrthographicProjection();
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
  SpriteDrawListC& list = scene.area.drawList;
  list.clear();
  for (int i = 0; i < count; ++i) {
    SpriteDrawEntryC entry;
    entry.sprite = RefC<SpriteC>(&sprites[i]);
    entry.instanced = i % 20 != 0;
    entry.textureId = sprites[i].GetTextureId();
    entry.depth = sprites[i].GetDepth();
    list.push_back(entry);
  }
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
  space.Update(scene->area.camera, scene->area.visible);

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
  state.counters["lights"] = static_cast<double>(scene->area.visible.size());

  scene->area.visible.clear();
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
