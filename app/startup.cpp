#include "app/startup.h"

#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/engine_state.h"
#include "app/extension_config.h"
#include "app/main_loop.h"
#include "app/session_folders.h"
#include "foundation/date_time.h"
#include "foundation/frame_counter.h"
#include "foundation/host_settings.h"
#include "foundation/path.h"
#include "foundation/streams.h"
#include "graphics/effect.h"
#include "graphics/graphics_device.h"
#include "graphics/texture_database.h"
#include "host/editor_manager.h"
#include "host/engine_paths.h"
#include "host/input_driver.h"
#include "host/script_file.h"
#include "platform/os/console.h"
#include "scene/frame_pipeline.h"
#include "scene/render_resources.h"
#include "script_api/area_environment.h"
#include "script_api/environment_library.h"
#include "world/world.h"

namespace {

const char* const kDefaultCaption = "zorvelic engine";
const char* const kDefaultTexture = "Scripts/Temp_Resources/DefaultTex.png";

// Both effects loaded and every technique the frames draw with there (an effect cut short at the
// end of a block still loads). A missing technique is reported by the effect when its program is
// asked for; the programs are kept, so the later look-ups find them and say nothing more. The
// render effect's programs stay linked at their first use, which keeps the start-up short: stages
// that compile but do not link are reported with the driver's log when their pass is first drawn.
bool EffectsUsable(RenderResourcesC& resources) {
  const bool basic = !resources.basicEffect.IsNull() && resources.basicEffect->IsLoaded() &&
                     !resources.renderScreenProgram.IsNull();
  DX10EffectC* render = resources.renderEffect.IsNull() ? nullptr : resources.renderEffect.GetPtr();
  if (render == nullptr || !render->IsLoaded()) return false;
  bool techniques = true;
  for (const char* technique : kRenderTechniques)
    techniques = !render->GetGpuProgram(technique, 0).IsNull() && techniques;
  return basic && techniques;
}

}  // namespace

StartupConfigC ReadStartupConfig(ScriptFileC& config) {
  StartupConfigC result;
  bool editorMode = false;
  unsigned width = gHostSettings.screenWidth;
  unsigned height = gHostSettings.screenHeight;
  // All four reads are made, whatever fails first.
  bool ok = config.GetBool("fullscreen", result.fullscreen);
  ok = config.GetBool("editorMode", editorMode) && ok;
  ok = config.GetUnsigned("screenwidth", width) && ok;
  ok = config.GetUnsigned("screenheight", height) && ok;
  gHostSettings.screenWidth = width;
  gHostSettings.screenHeight = height;
  if (!ok) {
    StreamLockC lock(StreamMutex());
    gWarningStream << "WARNING: could not load necessary parameters from Config file, defauling "
                      "to edit mode"
                   << LineEnd;
    gWarningStream << "fullscreen = false" << LineEnd;
    gWarningStream << "editorMode = true" << LineEnd;
    result.fullscreen = false;
  }
  if (!config.GetString("windowCaption", result.caption)) {
    gWarningStream << (std::string("WARNING: no caption name detected, defaulting to \"") +
                       kDefaultCaption + "\"")
                   << LineEnd;
    result.caption = kDefaultCaption;
  }
  result.godRays = true;
  if (config.HasVariable("godRaysEnabled")) {
    bool godRays = true;
    if (config.GetBool("godRaysEnabled", godRays)) {
      result.godRays = godRays;
    } else {
      result.godRays = true;
      gWarningStream << "WARNING: no god ray option (godRaysEnabled) detected, defaulting to true"
                     << LineEnd;
    }
  }
  return result;
}

void InitializeGame(const GameRegistrationC& game) {
  DateTimeC startTime;
  GetLocalDateTime(startTime);
  EnsureTextureDatabase();
  gTextureDatabase->Initialize(kDefaultTexture);
  std::cout << "Initialize" << std::endl;
  WorldC* world = WorldC::Instance();
  world->Initialize(-1000.0f, -1000.0f, 10, 10, startTime);
  if (world->MakeRecycleDirectory(&ClaimSessionFolder))
    RemoveEmptySessionFolders(world->GetRecycleDirectory());
  gDebugStream << "DEBUG: adding area prototypes to WorldC" << LineEnd;
  if (game.addAreaTypes != nullptr) game.addAreaTypes(*world);
  world->LoadDefaultArea();
}

EngineSessionC::EngineSessionC() = default;
EngineSessionC::~EngineSessionC() = default;

bool EngineSessionC::Start(InstanceHandle instance, os::ShowCommand showCommand,
                           const GameRegistrationC& game) {
  SetEngineFileFallback(EngineContentDirectory());
  AttachStdinToConsole();
  AttachStdoutToConsole();
  RenderResourcesC& resources = GetRenderResources();
  CreateStencilLayerDatabases(resources);
  gHostSettings.screenWidth = 800;
  gHostSettings.screenHeight = 600;

  config_ = std::make_unique<ScriptFileC>("Config.lua");
  if (!config_->IsLoaded()) {
    {
      StreamLockC lock(StreamMutex());
      gErrorStream << "ERROR: cannot load file: Config.lua, make sure this file is in the same "
                      "directory as the engine executable"
                   << LineEnd;
      // A Config.lua that is there but does not run would be sent looking for a file it has.
      std::error_code missing;
      if (std::filesystem::exists("Config.lua", missing))
        gErrorStream << " Config.lua is there but did not run: " << config_->GetLoadError()
                     << LineEnd;
      gErrorStream << "Exiting..." << LineEnd;
    }
    os::PauseForUser();
    return false;
  }
  const StartupConfigC startup = ReadStartupConfig(*config_);
  ApplyExtensionConfig(ReadExtensionConfig(*config_));

  gGameWindow.Create("DxWindow", startup.caption, instance, showCommand, &MainWndProc);
  if (!startup.fullscreen && gGameWindow.handle != nullptr)
    os::SetWindowPos(gGameWindow.handle, 0, 100, static_cast<int>(GetScreenWidth()),
                     static_cast<int>(GetScreenHeight()));
  SetGodRaysEnabled(startup.godRays);

  EditorManagerC* editors = EditorManagerC::Instance();
  if (editors->IsInitialized())
    gErrorStream << "ERROR: performed illegal operation on EditorManagerC was initialized"
                 << LineEnd;
  editors->Initialize(instance, showCommand);
  ResetFrameCounter();
  InitializeScreenCamera();

  device_ = std::make_unique<DX10GraphicsDevC>(GraphicsDevDescC(
      gGameWindow.handle, GetScreenWidth(), GetScreenHeight(), startup.fullscreen ? 1 : 0));
  DX10GraphicsDevC* device = device_.get();
  device->Initialize();

  SetShutdownRequestHook(&RequestGlobalShutdown);
  InstallAreaScriptHooks();
  RenderResourceDescC desc;
  desc.screenWidth = GetScreenWidth();
  desc.screenHeight = GetScreenHeight();
  CreateRenderEffects(resources, *device, desc);
  // Frames drawn without their effects would only ever be black: the start-up ends as it does
  // for a device that cannot be created (after the effect's own report), with everything built so
  // far still held.
  if (!EffectsUsable(resources)) {
    os::PauseForUser();
    std::exit(1);
  }

  InitializeGame(game);
  std::cout << "DEBUG: done initializing game" << std::endl;
  CreateRenderPipelineObjects(resources, *device);

  gHostSettings.minimized = false;
  InputDriverC::Instance().AllocateKeyBuffer();
  return true;
}

GraphicsDevC* EngineSessionC::GetDevice() { return device_.get(); }

void EngineSessionC::Stop() {
  // The areas' workers are released and joined first, so no thread is still running when the
  // process ends.
  RenderResourcesC& resources = GetRenderResources();
  DX10GraphicsDevC* device = device_.get();
  InputDriverC::Instance().FreeKeyBuffer();
  WorldC::Instance()->RemoveAllAreas();
  ReleaseFramePipeline();
  ReleaseRenderResources(resources);
  if (gTextureDatabase != nullptr) gTextureDatabase->Release();
#if defined(__GLIBC__)
  // The graphics driver takes fresh memory while it tears the device down, which made the end
  // of the run the peak of its resident memory: what the areas, the frame pipeline and the
  // textures held goes back to the system first (the C library keeps freed pages otherwise).
  malloc_trim(0);
#endif
  if (!device->GetBackBufferView().IsNull()) device->GetBackBufferView()->Release();
  device->Release();
  config_.reset();
}

int RunEngine(InstanceHandle instance, os::ShowCommand showCommand, const GameRegistrationC& game) {
  EngineSessionC engine;
  if (!engine.Start(instance, showCommand, game)) return 1;
  RunMainLoop(engine.GetDevice());
  // A repeat still running when the loop ends gets its count before the shut-down's own lines.
  FlushRepeatedReports();
  engine.Stop();
  return 0;
}
