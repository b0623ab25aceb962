// Sprites through the scene G-buffer pass at 800 x 600: the one-by-one pass and the instanced
// batches over one draw list, as the pipeline runs them for the main group. Sprites use eight
// textures, sorted by texture as the sprite space sorts them; every twentieth sprite is drawn one
// by one (as a custom-shader or short-run sprite would be), the rest in batches of 16.
//
// The CPU time of "Finished" is the main thread's own work (building the batches and submitting
// the draws), without the time a driver spends throttling a queue that runs ahead. Counters:
// draws per frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/gpu_scene.h"
#include "scene/render_resources.h"
#include "scene/sprite_batch.h"
#include "scene/sprite_gbuffer.h"

namespace {

struct Scene : vpbench::GpuSceneC {
  SpriteSheetDatabaseC sheets;
  CameraC camera;

  bool Create() {
    if (!Open("SpriteBench", sheets)) return false;
    camera = vptest::AreaCamera(vpbench::kWidth, vpbench::kHeight);
    return true;
  }
};

struct Frame {
  std::vector<SpriteC> sprites;
  SpriteDrawListC list;
};

int DrawFrame(Scene& scene, const Frame& frame) {
  RenderResourcesC& r = GetRenderResources();
  scene.device->SetTargets({r.sceneColorTarget, r.sceneDepthTarget, r.scenePositionTarget},
                           r.sceneDepthStencil);
  scene.device->SetDepthStencilState(r.depthWriteState, 0);
  SpriteGroupDrawC group;
  group.program = r.GetProgram("Default5");
  group.customProgram = r.GetProgram("Custom");
  group.stencilDatabase = r.depthWriteStencilDatabase;
  int draws = RenderSpritesGBuffer(*scene.device, frame.list, scene.sheets, scene.camera, group);
  draws += RenderInstancedSprites(scene.camera, frame.list, scene.sheets,
                                  r.GetProgram("DefaultInstance"), r.GetProgram("CustomInstance"),
                                  0, r.depthWriteStencilDatabase, 0);
  return draws;
}

void Run(benchmark::State& state, bool finish) {
  Scene* scene = vpbench::SharedScene<Scene>(state);
  if (scene == nullptr) return;
  Frame frame;
  vpbench::BuildSpriteField(scene->sheetHandles, static_cast<int>(state.range(0)), 0.1f, 0,
                            frame.sprites, frame.list);
  int draws = 0;
  vpbench::TimeFrames(state, finish, [&] { draws = DrawFrame(*scene, frame); });
  state.counters["draws"] = draws;
  state.counters["sprites"] = static_cast<double>(state.range(0));
}

void BM_SpriteGBufferCpu(benchmark::State& state) { Run(state, false); }
void BM_SpriteGBufferFinished(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_SpriteGBufferCpu)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteGBufferFinished)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
