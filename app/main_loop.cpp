#include "app/main_loop.h"

#include <cmath>
#include <optional>

#include "app/area_render_view.h"
#include "app/engine_state.h"
#include "app/error_overlay.h"
#include "app/frame_profiler.h"
#include "app/reload_on_save.h"
#include "foundation/frame_counter.h"
#include "foundation/frame_phases.h"
#include "foundation/host_settings.h"
#include "foundation/streams.h"
#include "foundation/vector.h"
#include "graphics/graphics_device.h"
#include "graphics/texture_database.h"
#include "host/input_driver.h"
#include "host/timer.h"
#include "host/window.h"
#include "platform/os/counter.h"
#include "platform/os/input.h"
#include "platform/os/messages.h"
#include "scene/frame_pipeline.h"
#include "scene/screen_text.h"
#include "space/text_draw.h"
#include "world/world.h"

namespace {

// Area 0 if it exists, without the world's report: a run whose default area failed to load
// goes on presenting empty frames rather than reporting every pass.
AreaC* MasterArea() {
  WorldC* world = WorldC::Instance();
  return world->HasArea(0) ? world->GetArea(0).GetPtr() : nullptr;
}

void RenderMasterArea(GraphicsDevC* device) {
  AreaC* area = MasterArea();
  if (area == nullptr || device == nullptr) return;
  AreaRenderViewC view(*area, *WorldC::Instance(), GetGodRaysEnabled());
  RenderIfEnabled(*device, &view);
}

void RenderMasterScreenPass(GraphicsDevC* device) {
  AreaC* area = MasterArea();
  if (area == nullptr || device == nullptr) return;
  AreaRenderViewC view(*area, *WorldC::Instance(), GetGodRaysEnabled());
  RenderScreenPass(*device, view, GetScreenCamera());
}

// Without area 0 there is no screen pass; open errors (the area's script failed to load) are
// still drawn, on a black back buffer, until a save brings the area back.
void RenderErrorsAlone(GraphicsDevC* device) {
  if (device == nullptr || !GetErrorOverlayEnabled() || !GetErrorOverlay().IsOpen()) return;
  static TextDrawC texts;
  GetErrorOverlay().QueueTexts(texts, static_cast<int>(GetScreenWidth()),
                               static_cast<int>(GetScreenHeight()));
  device->ClearBackBuffer(0, 0, 0, 1);
  device->SetBackBufferTarget();
  GetScreenText().DrawQueue(*device, texts);
}

}  // namespace

double FrameTimeFromElapsed(double elapsed) {
  if (!(elapsed <= 0.9)) return 0.0;  // NaN too
  return elapsed;
}

void UpdateEditorCamera(CameraC& camera) {
  camera.SetForward(0.0f, 0.0f, 1.0f);
  camera.SetNearFar(1.0f, 100000.0f);
  camera.UpdateView();
  InputDriverC& input = InputDriverC::Instance();
  Vector3 d;
  camera.ScreenToWorldDirection(&d, input.GetMousePosition(), static_cast<float>(GetScreenWidth()),
                                static_cast<float>(GetScreenHeight()));
  const Vector3 o = camera.GetPosition();
  // Plane z = 0 with normal (0, 0, -1).
  const float t = -(-o.z) / (-d.z);
  if (t < 0.0f) {
    input.SetWorldMousePosition(Vector3(0.0f, 0.0f, 0.0f));
  } else {
    input.SetWorldMousePosition(Vector3(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z));
  }
}

void StepFrame(GraphicsDevC* device) {
  {
    FramePhaseScopeC phase(FramePhaseE::kRender);
    RenderMasterArea(device);
  }
  WorldC* world = WorldC::Instance();
  const double dt = FrameTimeFromElapsed(FrameTimer().GetElapsedSeconds(-1));
  if (dt > 0.0) {
    FramePhaseScopeC phase(FramePhaseE::kScript);
    EnsureTextureDatabase();
    world->Update(dt);
    CountAdvancedFrame();
  }
  const unsigned syncInterval = world->GetVSyncEnabled() ? 1 : 0;
  {
    FramePhaseScopeC phase(FramePhaseE::kWorkers);
    world->StartAreaWorkerPhase();
  }
  if (device != nullptr) {
    FramePhaseScopeC phase(FramePhaseE::kPresent);
    device->Present(syncInterval, 0);
  }
  {
    FramePhaseScopeC phase(FramePhaseE::kWorkers);
    world->EndAreaWorkerPhase();
  }
  EnsureTextureDatabase();
  world->ResolveAreaTextures(*gTextureDatabase);
  FrameTimer().Stop();
  FrameTimer().Start();
}

namespace {

FramePhaseObserverT gPhaseObserver = nullptr;
// The one reader of the frame phases, for the profiler and a benchmark's observer alike; it runs
// only while one of them wants the figures.
FramePhaseSamplerC gFrameSampler;

bool FramePhasesWanted() { return gPhaseObserver != nullptr || GetFrameProfilerShown(); }

// The main thread's part of a frame, in seconds; only the main thread adds to these four.
FramePhaseCpuC MainThreadPhases(const FramePhaseSpanC& frame) {
  const auto seconds = [&](FramePhaseE phase) {
    return static_cast<double>(frame.Of(phase)) * 1e-9;
  };
  return {seconds(FramePhaseE::kRender), seconds(FramePhaseE::kScript),
          seconds(FramePhaseE::kWorkers), seconds(FramePhaseE::kPresent)};
}

}  // namespace

void SetFramePhaseObserver(FramePhaseObserverT observer) { gPhaseObserver = observer; }

void RunFrame(GraphicsDevC* device) {
  if (FramePhasesWanted() && !gFrameSampler.IsStarted()) gFrameSampler.Start();
  RunReloadOnSave(InputDriverC::Instance());
  AreaC* master = MasterArea();
  if (master != nullptr) UpdateEditorCamera(master->GetCamera());
  RunErrorOverlay(InputDriverC::Instance(), master != nullptr ? &master->GetTextDraw() : nullptr,
                  static_cast<int>(GetScreenWidth()), static_cast<int>(GetScreenHeight()));
  {
    FramePhaseScopeC phase(FramePhaseE::kRender);
    if (master != nullptr) {
      RenderMasterScreenPass(device);
    } else {
      RenderErrorsAlone(device);
    }
  }
  // Outside the render phase, so the profiler's own drawing is not taken for the game's.
  if (GetFrameProfilerShown() && device != nullptr)
    DrawFrameProfiler(*device, static_cast<int>(GetScreenWidth()),
                      static_cast<int>(GetScreenHeight()));
  StepFrame(device);
  ResetFrameCounter();
  EndReportFrame();
  std::optional<FramePhaseSpanC> phases;
  if (gFrameSampler.IsStarted()) phases = gFrameSampler.Take();
  EndProfiledFrame(InputDriverC::Instance(), phases ? &*phases : nullptr);
  if (gPhaseObserver != nullptr && phases) gPhaseObserver(MainThreadPhases(*phases));
  // A profiler shown by this frame's key is measured from here.
  if (!FramePhasesWanted()) {
    gFrameSampler.Stop();
  } else if (!gFrameSampler.IsStarted()) {
    gFrameSampler.Start();
  }
}

void RunMainLoop(GraphicsDevC* device) {
  InputDriverC& input = InputDriverC::Instance();
  bool running = true;
  bool f5Latch = false;
  if (input.GetKeyDown(os::vk::kEscape)) return;
  for (;;) {
    if (IsGlobalShutdownRequested() || IsFrameLimitReached()) break;
    os::MessageC message;
    if (os::PeekMessage(message)) {
      os::TranslateMessage(message);
      os::DispatchMessage(message);
      if (message.code == os::kMsgQuit) break;
    } else {
      if (!gHostSettings.minimized) {
        input.SetActive(os::GetFocus() == gGameWindow.handle);
        input.RunDevices(gGameWindow.handle);
        if (input.GetKeyDown(os::vk::kF5) && !f5Latch) {
          f5Latch = true;
          running = !running;
        }
        if (!input.GetKeyDown(os::vk::kF5)) f5Latch = false;
        if (running) RunFrame(device);
      }
      input.SetWheel(0.0f);
      os::Sleep(0);
    }
    if (input.GetKeyDown(os::vk::kEscape)) break;
  }
}
