#include "app/main_loop.h"

#include <cmath>
#include <ctime>

#include "app/area_render_view.h"
#include "app/engine_state.h"
#include "foundation/vector.h"
#include "graphics/graphics_device.h"
#include "graphics/texture_database.h"
#include "host/frame_counter.h"
#include "host/host_settings.h"
#include "host/input_driver.h"
#include "host/timer.h"
#include "host/window.h"
#include "platform/os/counter.h"
#include "platform/os/input.h"
#include "platform/os/messages.h"
#include "scene/frame_pipeline.h"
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

FramePhaseObserverT gPhaseObserver = nullptr;
FramePhaseCpuC gPhases;

// The main thread's CPU clock, read only while an observer wants the phases.
double ThreadCpuSeconds() {
  if (gPhaseObserver == nullptr) return 0.0;
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

void SetFramePhaseObserver(FramePhaseObserverT observer) { gPhaseObserver = observer; }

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
  double mark = ThreadCpuSeconds();
  const auto lap = [&mark](double& phase) {
    const double now = ThreadCpuSeconds();
    phase += now - mark;
    mark = now;
  };
  RenderMasterArea(device);
  lap(gPhases.render);
  WorldC* world = WorldC::Instance();
  const double dt = FrameTimeFromElapsed(FrameTimer().GetElapsedSeconds(-1));
  if (dt > 0.0) {
    EnsureTextureDatabase();
    world->Update(dt);
  }
  lap(gPhases.script);
  const unsigned syncInterval = world->GetVSyncEnabled() ? 1 : 0;
  world->StartAreaWorkerPhase();
  if (device != nullptr) device->Present(syncInterval, 0);
  world->EndAreaWorkerPhase();
  lap(gPhases.workers);
  EnsureTextureDatabase();
  world->ResolveAreaTextures(*gTextureDatabase);
  FrameTimer().Stop();
  FrameTimer().Start();
}

void RunMainLoop(GraphicsDevC* device) {
  InputDriverC& input = InputDriverC::Instance();
  bool running = true;
  bool f5Latch = false;
  if (input.GetKeyDown(os::vk::kEscape)) return;
  for (;;) {
    if (IsGlobalShutdownRequested()) break;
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
        if (running) {
          if (AreaC* area = MasterArea()) UpdateEditorCamera(area->GetCamera());
          gPhases = FramePhaseCpuC{};
          const double screenStart = ThreadCpuSeconds();
          RenderMasterScreenPass(device);
          gPhases.render = ThreadCpuSeconds() - screenStart;
          StepFrame(device);
          if (gPhaseObserver != nullptr) gPhaseObserver(gPhases);
          ResetFrameCounter();
        }
      }
      input.SetWheel(0.0f);
      os::Sleep(0);
    }
    if (input.GetKeyDown(os::vk::kEscape)) break;
  }
}
