#pragma once
// What the GPU tests and benchmarks of the scene share: a game window on SDL's offscreen driver
// with the device, the texture database and the shared render resources; sheets of flat
// coloured images; and an area as the frame pipeline sees it. No test framework here, so the
// benchmarks can use it too.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/host_settings.h"
#include "foundation/streams.h"
#include "graphics/graphics_device.h"
#include "graphics/sprite_sheet.h"
#include "graphics/texture_database.h"
#include "platform/os/window.h"
#include "scene/camera.h"
#include "scene/render_area.h"
#include "scene/render_resources.h"
#include "tests/support/png_writer.h"

namespace vptest {

// The engine's own files ("Gpu Programs/", "Scripts/Temp_Resources/") are read from the content
// folder, so this changes the working directory there. False when no window or device opens.
inline bool OpenRenderDevice(const char* name, unsigned width, unsigned height, bool show,
                             os::WindowHandle& window, std::unique_ptr<DX10GraphicsDevC>& device) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  AttachStdoutToConsole();  // reports reach the run's output
  if (chdir(VORPANE_CONTENT_DIR) != 0) return false;
  gHostSettings.screenWidth = width;
  gHostSettings.screenHeight = height;
  os::RegisterWindowClass({name, nullptr, os::SurfaceKind::kGame});
  window = os::CreateWindow({name, name, 0, 0, int(width), int(height)});
  if (window == nullptr) return false;
  if (show) os::ShowWindow(window, os::ShowCommand::kShow);
  device = std::make_unique<DX10GraphicsDevC>(GraphicsDevDescC(window, width, height, 0));
  device->Initialize();
  EnsureTextureDatabase();
  gTextureDatabase->Initialize(kDefaultTextureFile);
  RenderResourceDescC desc;
  desc.screenWidth = width;
  desc.screenHeight = height;
  CreateRenderResources(GetRenderResources(), *device, desc);
  return true;
}

// `count` sheets of one 32 x 32 image each, told apart by their red channel, written to
// `folder` and loaded with their blank normal maps.
inline void LoadFlatSheets(SpriteSheetDatabaseC& sheets, const std::filesystem::path& folder,
                           int count, std::vector<HandleC<SpriteSheetC>>& handles) {
  std::filesystem::create_directories(folder);
  for (int t = 0; t < count; ++t) {
    std::vector<std::uint8_t> rgba(32 * 32 * 4, 255);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = static_cast<std::uint8_t>(t * 30);
    const std::vector<std::uint8_t> png = MakePng(32, 32, rgba);
    const std::string path = (folder / ("sprite" + std::to_string(t) + ".png")).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    handles.push_back(sheets.GetOrLoadSheetFromImage(path, 0.5f, 0.5f, 16.0f));
  }
  sheets.LoadBlankNormalSheet();
  sheets.LoadTextures(*gTextureDatabase);
}

// The camera of the screen pass: orthographic over the unit square.
inline CameraC ScreenCamera() {
  CameraC camera;
  camera.SetPosition(0, 0, -1);
  camera.SetForward(0, 0, 1);
  camera.SetOrthoSize(1, 1);
  camera.SetNearFar(0.01f, 10.0f);
  camera.UpdateView();
  camera.UpdateOrthographicProjection();
  return camera;
}

// The area camera of the GPU benchmarks: perspective, 10 units in front of the plane z = 0,
// where it sees about 8 x 6 units.
inline CameraC AreaCamera(unsigned width, unsigned height) {
  CameraC camera;
  camera.SetPosition(0, 0, -10);
  camera.SetForward(0, 0, 1);
  camera.SetNearFar(0.01f, 1000.0f);
  camera.SetAspect(float(width) / float(height));
  camera.UpdateView();
  camera.UpdatePerspectiveProjection();
  return camera;
}

// The draw list of `sprites` in their order, every twentieth drawn on its own and the rest
// instanced. The entries point into `sprites`, which must outlive the list.
inline void ListSprites(std::vector<SpriteC>& sprites, SpriteDrawListC& list) {
  list.clear();
  for (SpriteC& sprite : sprites) {
    SpriteDrawEntryC entry;
    entry.sprite = RefC<SpriteC>(&sprite);
    entry.instanced = list.size() % 20 != 0;
    entry.textureId = sprite.GetTextureId();
    entry.depth = sprite.GetDepth();
    list.push_back(entry);
  }
}

// An area as the pipeline sees it, filled by each test or benchmark.
class TestRenderAreaC : public RenderAreaC {
 public:
  bool GetRenderEnabled() const override { return renderEnabled; }
  bool GetDrawFrameEnabled() const override { return drawFrame; }
  CameraC& GetCamera() override { return camera; }
  const SpriteDrawListC& GetDrawList() const override { return drawList; }
  std::vector<HandleC<LightC>>& GetVisibleLights() override { return lights; }
  const float* GetAmbientColor() const override { return ambient; }
  SpriteSheetDatabaseC& GetSpriteSheets() override { return sheets; }
  ParticleRendererC* GetParticleRenderer() override { return particles; }
  DebugShapeQueueC& GetDebugShapes() override { return shapes; }
  TextDrawC& GetTextDraw() override { return texts; }
  const PostEffectSettingsC& GetPostEffectSettings() const override { return post; }

  bool renderEnabled = true;
  bool drawFrame = true;
  CameraC camera;
  SpriteDrawListC drawList;
  std::vector<HandleC<LightC>> lights;
  float ambient[4] = {0, 0, 0, 1};
  SpriteSheetDatabaseC sheets;
  DebugShapeQueueC shapes;
  TextDrawC texts;
  PostEffectSettingsC post;
  ParticleRendererC* particles = nullptr;
};

}  // namespace vptest
