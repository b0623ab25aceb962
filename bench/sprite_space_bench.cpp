// The sprites worker's frame: half the sprites moved by the scripts, then the sprite space's
// Update (animation of every sprite, hash re-filing) and BuildDrawList for the area camera.
// Two layouts: every sprite in view (the draw list holds them all), and sprites spread over
// 200 x 200 units of which the camera sees about 22 x 16. Sixteen sheets of four-frame clips,
// every sprite playing; passes mostly main, some additive and water.
//
// Figures are meaningful from an optimised build (-DCMAKE_BUILD_TYPE=Release
// -DVORPANE_CHECKED=OFF). Counters: the draw-list length and the frame time as a share of a
// 60 Hz frame (16.7 ms).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/sprite_sheet.h"
#include "graphics/texture_database.h"
#include "scene/camera.h"
#include "scene/sprite_space.h"
#include "tests/support/png_writer.h"

namespace {

constexpr int kSheets = 16;

// Sheets of header-only images in a scratch folder: sizes are known, no device is needed.
struct SheetsC {
  SheetsC() {
    folder = std::filesystem::temp_directory_path() / "vorpane_sprite_bench";
    std::filesystem::create_directories(folder);
    std::ostringstream quiet;
    std::streambuf* saved = std::cout.rdbuf(quiet.rdbuf());
    for (int i = 0; i < kSheets; ++i) {
      const std::string path = (folder / ("sheet" + std::to_string(i) + ".png")).string();
      std::ofstream(path, std::ios::binary) << vptest::AsText(vptest::MakePng(64, 16, {}, true));
      clips.push_back(
          sheets.GetOrLoadSheetFromSegmentedImage(path, 16, 16, 4, 4, 0.5f, 0.5f, 16.0f)
              ->GetClip("default"));
    }
    sheets.LoadTextures(textures);
    std::cout.rdbuf(saved);
  }

  std::filesystem::path folder;
  TextureDatabaseC textures;
  SpriteSheetDatabaseC sheets;
  std::vector<HandleC<SpriteClipC>> clips;
};

SheetsC& Sheets() {
  static SheetsC* sheets = new SheetsC();  // kept for the run, as the game keeps its sheets
  return *sheets;
}

struct SceneC {
  SceneC(int count, float halfWidth, float halfHeight) : space(1) {
    space.Initialize({-2048.0f, -2048.0f}, {2048.0f, 2048.0f}, 30.0f);
    camera.SetPosition(0.0f, 0.0f, -20.0f);
    camera.SetForward(0.0f, 0.0f, 1.0f);
    camera.SetNearFar(0.01f, 1000.0f);
    camera.SetAspect(800.0f / 600.0f);
    camera.UpdateView();
    camera.UpdatePerspectiveProjection();

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(-halfWidth, halfWidth), y(-halfHeight, halfHeight);
    std::uniform_int_distribution<int> sheet(0, kSheets - 1), depth(-10, 10), pass(0, 9);
    std::uniform_real_distribution<float> phase(0.0f, 6.2831853f);
    for (int i = 0; i < count; ++i) {
      HandleC<SpriteC> sprite = space.CreateSprite();
      sprite->SetClip(Sheets().clips[std::size_t(sheet(rng))]);
      sprite->SetPosition(x(rng), y(rng));
      sprite->SetDepth(depth(rng));
      const int p = pass(rng);
      sprite->SetPass(p < 8 ? kSpritePassMain : p == 8 ? kSpritePassAdditive : kSpritePassWater);
      sprite->SetAnimationProgress(phase(rng) / 6.2831853f);
      sprite->Play();
      if (i % 2 == 0) movers.push_back({sprite, sprite->GetPosition(), phase(rng)});
      sprites.push_back(sprite);
    }
    space.Update(0.0);
  }

  ~SceneC() {
    movers.clear();
    for (HandleC<SpriteC>& sprite : sprites) space.DeleteSprite(sprite);
  }

  // One frame: the scripts move half the sprites in small circles, then the worker's part.
  void Frame() {
    time += 1.0f / 60.0f;
    for (MoverC& m : movers) {
      m.sprite->SetPosition(m.home.x + std::cos(time + m.phase),
                            m.home.y + std::sin(time + m.phase));
    }
    space.Update(1.0 / 60.0);
    space.BuildDrawList(list, camera);
  }

  struct MoverC {
    HandleC<SpriteC> sprite;
    Vector2 home;
    float phase;
  };
  SpriteSpaceC space;
  CameraC camera;
  std::vector<HandleC<SpriteC>> sprites;
  std::vector<MoverC> movers;
  SpriteDrawListC list;
  float time = 0.0f;
};

// Args: sprite count, layout (0: all in view, 1: spread over 200 x 200 units).
void BM_SpriteFrame(benchmark::State& state) {
  const bool spread = state.range(1) != 0;
  SceneC scene(static_cast<int>(state.range(0)), spread ? 100.0f : 10.0f, spread ? 100.0f : 7.0f);
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    scene.Frame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(scene.list.data());
  }
  const double perFrame = seconds / static_cast<double>(state.iterations());
  state.counters["us_per_frame"] = perFrame * 1e6;
  state.counters["share_of_16.7ms_%"] = perFrame / (1.0 / 60.0) * 100.0;
  state.counters["drawn"] = static_cast<double>(scene.list.size());
}

BENCHMARK(BM_SpriteFrame)
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}})
    ->ArgNames({"sprites", "spread"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
