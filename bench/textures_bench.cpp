// The main thread's worst frame while 200 PNG files arrive through the texture database: each
// frame requests every texture once (as the sprite sheets do at the end of a frame) and then
// waits out the rest of a 60 Hz frame, while the loader threads read files. Decoding and upload
// happen on the main thread, in the frame after a file's bytes arrived.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/host_settings.h"
#include "foundation/streams.h"
#include "graphics/graphics_device.h"
#include "platform/os/window.h"
#include "graphics/texture_database.h"
#include "tests/support/png_writer.h"

namespace {

// Each benchmark iteration loads all 200 files, each a 128 x 128 image.
constexpr int kFiles = 200;
constexpr int kImageSize = 128;
// One 60 Hz frame: 1/60 s is about 16667 microseconds.
constexpr auto kFrame = std::chrono::microseconds(16667);

struct Scene {
  std::filesystem::path folder;
  std::vector<std::string> names;
  os::WindowHandle window = nullptr;
  std::unique_ptr<DX10GraphicsDevC> graphics;

  bool Create() {
    AttachStdoutToConsole();
    // SDL's offscreen video driver lets the window and device be made without a display; it must
    // be set before the window is created.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gHostSettings.screenWidth = 64;
    gHostSettings.screenHeight = 64;
    os::RegisterWindowClass({"TexturesBench", nullptr, os::SurfaceKind::kGame});
    window = os::CreateWindow({"TexturesBench", "textures bench", 0, 0, 64, 64});
    if (window == nullptr) return false;
    graphics = std::make_unique<DX10GraphicsDevC>(GraphicsDevDescC(window, 64, 64, 0));
    graphics->Initialize();

    folder = std::filesystem::temp_directory_path() / "vorpane-textures-bench";
    std::filesystem::create_directories(folder);
    std::vector<std::uint8_t> rgba(kImageSize * kImageSize * 4);
    for (int i = 0; i < kFiles; ++i) {
      // Byte p of file i is (p * 7 + i) mod 256, so each file differs; for file 3, byte 2 is 17.
      for (std::size_t p = 0; p < rgba.size(); ++p) rgba[p] = static_cast<std::uint8_t>(p * 7 + i);
      const std::string name = (folder / ("tex" + std::to_string(i) + ".png")).string();
      std::ofstream(name, std::ios::binary)
          << vptest::AsText(vptest::MakePng(kImageSize, kImageSize, rgba));
      names.push_back(name);
    }
    return true;
  }

  ~Scene() {
    if (graphics != nullptr) {
      // The back buffer view is released before the device that made it.
      if (!graphics->GetBackBufferView().IsNull()) graphics->GetBackBufferView()->Release();
      graphics->Release();
    }
    if (window != nullptr) os::DestroyWindow(window);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing in a destructor.
    std::filesystem::remove_all(folder, ignored);
  }
};

void BM_WorstFrameWhileTexturesArrive(benchmark::State& state) {
  // Static, so the window, device and files are made once per process and shared by every run of
  // this benchmark.
  static Scene scene;
  static const bool ready = scene.Create();
  if (!ready) {
    state.SkipWithError("no GL context");
    return;
  }
  double worst = 0.0, total = 0.0;
  long frames = 0;
  for (auto _ : state) {
    // A new database each iteration, so every file is read and decoded again rather than found
    // loaded.
    TextureDatabaseC textures;
    int arrived = 0;
    while (arrived < kFiles) {
      const auto start = std::chrono::steady_clock::now();
      // Reset each frame: it counts the handles valid after this frame's requests, and the loop
      // ends once all 200 are.
      arrived = 0;
      for (const std::string& name : scene.names)
        arrived += textures.RequestTexture(name).IsValid();
      // Only the request calls are timed; the sleep below is excluded.
      const auto busy = std::chrono::steady_clock::now() - start;
      const double ms = std::chrono::duration<double, std::milli>(busy).count();
      worst = std::max(worst, ms);
      total += ms;
      ++frames;
      // A frame over budget is not slept, so the next one starts at once.
      if (busy < kFrame) std::this_thread::sleep_for(kFrame - busy);
    }
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["mean_frame_ms"] = total / static_cast<double>(frames);
  state.counters["frames_per_run"] =
      static_cast<double>(frames) / static_cast<double>(state.iterations());
}
// Each iteration is a whole arrival of 200 files, so five runs are fixed.
BENCHMARK(BM_WorstFrameWhileTexturesArrive)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
