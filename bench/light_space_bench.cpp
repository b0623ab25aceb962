// The light space's frame on the lights-and-events worker: culling, occluder gathering, shadow
// volumes and geometry, occlusion and illumination, with lights and occluders spread over a
// 2000 x 2000 part of an area that the camera sees whole. Every light has range 150 and casts
// shadows; every occluder is a 16 x 16 box with a query circle of radius 8. "static" moves
// nothing (the steady frame); "moving" moves a tenth of the occluders and of the lights each
// frame. Reported: microseconds per frame and the share of a 16.7 ms frame. Figures are
// meaningful from an optimised build (-DCMAKE_BUILD_TYPE=Release -DVORPANE_CHECKED=OFF).

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "scene/light_space.h"

namespace {

constexpr float kHalfWorld = 1000.0f;
constexpr double kFrameMicroseconds = 16700.0;

struct MoverC {
  float vx, vy;
};

struct SceneC {
  LightSpaceC space{1};
  CameraC camera;
  std::vector<HandleC<LightC>> lights;
  std::vector<HandleC<LightSpaceObjectC>> objects;
  std::vector<MoverC> lightMoves, objectMoves;
  std::vector<HandleC<LightC>> visible;
  int frame = 0;

  SceneC(int lightCount, int objectCount) {
    space.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f);
    space.SetDebugDraw(false);
    camera.SetPosition(0.0f, 0.0f, -100.0f);
    camera.SetForward(0.0f, 0.0f, 1.0f);
    camera.SetOrthoSize(2.0f * kHalfWorld + 400.0f, 2.0f * kHalfWorld + 400.0f);
    camera.SetNearFar(1.0f, 1000.0f);
    camera.UpdateView();
    camera.UpdateOrthographicProjection();

    std::mt19937 rng(19);
    std::uniform_real_distribution<float> position(-kHalfWorld, kHalfWorld);
    std::uniform_real_distribution<float> unit(0.2f, 1.0f);
    std::uniform_real_distribution<float> speed(-3.0f, 3.0f);  // units per frame
    for (int i = 0; i < lightCount; ++i) {
      lights.push_back(space.CreateLight(uint32_t(i + 1), uint32_t(i)));
      LightC* light = lights.back().operator->();
      light->SetPosition({position(rng), position(rng), 0.0f, 1.0f});
      light->SetRange(150.0f);
      light->SetColor({unit(rng), unit(rng), unit(rng), 1.0f});
      light->SetShadowOpacity(1.0f);
      lightMoves.push_back({speed(rng), speed(rng)});
    }
    for (int i = 0; i < objectCount; ++i) {
      objects.push_back(space.CreateObject(uint32_t(i + 1), uint32_t(i)));
      LightSpaceObjectC* object = objects.back().operator->();
      object->AddBoxToInternal(16.0f, 16.0f, 0.0f, 0.0f);
      object->SetQueryCircle(8.0f);
      object->SetTransform(Vector2{position(rng), position(rng)}, 0.0f, 1.0f, 1.0f);
      objectMoves.push_back({speed(rng), speed(rng)});
    }
    space.Update(camera, visible);  // the first frame gathers everything
  }

  ~SceneC() {
    visible.clear();
    for (auto& light : lights) space.DeleteLight(light);
    for (auto& object : objects) space.DeleteObject(object);
    space.Release();
  }

  // Movers turn back every 120 frames, so the scene stays where the camera looks.
  void Move() {
    if (++frame % 120 == 0) {
      for (MoverC& m : objectMoves) m = {-m.vx, -m.vy};
      for (MoverC& m : lightMoves) m = {-m.vx, -m.vy};
    }
    for (std::size_t i = 0; i < objects.size(); i += 10) {
      LightSpaceObjectC* object = objects[i].operator->();
      const Vector4& p = object->GetPosition();
      object->SetTransform(Vector2{p.x + objectMoves[i].vx, p.y + objectMoves[i].vy}, 0.0f, 1.0f,
                           1.0f);
    }
    for (std::size_t i = 0; i < lights.size(); i += 10) {
      LightC* light = lights[i].operator->();
      const Vector4& p = light->GetPosition();
      light->SetPosition({p.x + lightMoves[i].vx, p.y + lightMoves[i].vy, 0.0f, 1.0f});
    }
  }
};

// Args: light count, occluder count, 1 to move a tenth of both every frame.
void BM_LightSpaceUpdate(benchmark::State& state) {
  SceneC scene(int(state.range(0)), int(state.range(1)));
  const bool moving = state.range(2) != 0;
  double updateSeconds = 0.0;
  for (auto _ : state) {
    if (moving) scene.Move();
    const auto start = std::chrono::steady_clock::now();
    scene.space.Update(scene.camera, scene.visible);
    updateSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double perFrame = updateSeconds * 1e6 / double(state.iterations());
  state.counters["us_per_frame"] = perFrame;
  state.counters["frame_share_%"] = 100.0 * perFrame / kFrameMicroseconds;
  state.counters["visible"] = double(scene.visible.size());
  double occluders = 0.0;
  for (auto& light : scene.lights) occluders += light.operator->()->GetSpace().GetShapeCount();
  state.counters["occluders_per_light"] = occluders / double(scene.lights.size());
  state.SetLabel(moving ? "moving" : "static");
}
BENCHMARK(BM_LightSpaceUpdate)
    ->Args({50, 500, 0})
    ->Args({50, 500, 1})
    ->Args({200, 2000, 0})
    ->Args({200, 2000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
