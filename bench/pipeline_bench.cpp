// The whole frame at 800 x 600: RenderFrame over 1,000 or 10,000 sprites and 0, 8 or 32
// shadow-casting lights (each with two box occluders in reach), god rays, bloom and eye
// adaptation on, then the screen pass. Sprites use eight textures; every twentieth is drawn one
// by one, the rest in batches of 16, as in the G-buffer benchmark.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/gpu_scene.h"
#include "scene/frame_pipeline.h"
#include "scene/light_space.h"

namespace {

using vpbench::kHeight;
using vpbench::kWidth;

// The benchmark's shared scene: its render area and a screen camera for the final pass.
struct Scene : vpbench::GpuSceneC {
  vptest::TestRenderAreaC area;
  CameraC screenCamera;

  // Returns false when Open fails; otherwise sets grey-blue ambient, the area camera at the
  // benchmark size, and bloom and eye adaptation on.
  bool Create() {
    if (!Open("PipelineBench", area.sheets)) return false;
    area.ambient[0] = area.ambient[1] = 0.2f;
    area.ambient[2] = 0.25f;
    area.camera = vptest::AreaCamera(kWidth, kHeight);
    area.post.bloomEnabled = true;
    area.post.eyeAdjustEnabled = true;
    screenCamera = vptest::ScreenCamera();
    return true;
  }
};

// Arguments are the sprite count (range 0) and the light count (range 1); finish is passed
// straight to TimeFrames.
void Run(benchmark::State& state, bool finish) {
  Scene* scene = vpbench::SharedScene<Scene>(state);
  if (scene == nullptr) return;
  std::vector<SpriteC> sprites;
  vpbench::BuildSpriteField(scene->sheetHandles, static_cast<int>(state.range(0)), 0.0f, -25,
                            sprites, scene->area.drawList);
  const int lightCount = static_cast<int>(state.range(1));
  LightSpaceC space(7);
  space.Initialize(-64, -64, 64, 64);
  space.SetDebugDraw(false);
  std::vector<HandleC<LightC>> lights;
  std::vector<HandleC<LightSpaceObjectC>> objects;
  // Lights are laid out eight to a row: x runs from -3.5 to 3.5, rows are 1.5 apart from y = -2.5.
  // For example, light 9 sits at (-2.5, -1.0), and 32 lights fill four rows.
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
    // Every odd-numbered light also gets an arc range of 0.6.
    if (i % 2 == 1) light.SetArcRange(0.6f);
    // Two 0.3 boxes are placed 0.6 to either side and 0.2 above each light, inside its 2.0 range,
    // so each light has occluders to shadow.
    for (float dx : {-0.6f, 0.6f}) {
      objects.push_back(space.CreateObject(200, 2));
      LightSpaceObjectC& box = *objects.back().operator->();
      box.AddBoxToInternal(0.3f, 0.3f, 0, 0);
      box.SetTransform(Vector2{x + dx, y + 0.2f}, 0, 1, 1);
    }
  }
  // Update receives area.lights; the lights counter later reports that list's size.
  space.Update(scene->area.camera, scene->area.lights);

  vpbench::TimeFrames(state, finish, [&] {
    RenderScreenPass(*scene->device, scene->area, scene->screenCamera);
    RenderFrame(*scene->device, scene->area);
  });
  state.counters["sprites"] = static_cast<double>(state.range(0));
  state.counters["lights"] = static_cast<double>(scene->area.lights.size());

  // The area belongs to the shared scene, so its light list is emptied before the lights are
  // deleted, and the next case starts without them.
  scene->area.lights.clear();
  for (auto& light : lights) space.DeleteLight(light);
  for (auto& object : objects) space.DeleteObject(object);
  space.Release();
  ReleaseFramePipeline();
}

void BM_PipelineCpu(benchmark::State& state) { Run(state, false); }
void BM_PipelineFinished(benchmark::State& state) { Run(state, true); }

// Six cases: 1,000 or 10,000 sprites, each with 0, 8 or 32 lights.
BENCHMARK(BM_PipelineCpu)->ArgsProduct({{1000, 10000}, {0, 8, 32}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineFinished)
    ->ArgsProduct({{1000, 10000}, {0, 8, 32}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
