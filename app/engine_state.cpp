/*
 * Holds the run's process-wide switches and the screen-pass camera in file-local globals, which
 * are read and written only through these functions.
 */
#include "app/engine_state.h"

#include "foundation/host_settings.h"
#include "scene/camera.h"

namespace {

bool gGodRays = true;
bool gShutdown = false;
std::optional<std::uint64_t> gFrameLimit;
std::uint64_t gAdvancedFrames = 0;
CameraC gScreenCamera;

}  // namespace

void SetGodRaysEnabled(bool enabled) { gGodRays = enabled; }
bool GetGodRaysEnabled() { return gGodRays; }
void RequestGlobalShutdown() { gShutdown = true; }
bool IsGlobalShutdownRequested() { return gShutdown; }
void SetFrameLimit(std::optional<std::uint64_t> frames) { gFrameLimit = frames; }
void CountAdvancedFrame() { ++gAdvancedFrames; }
// With no limit the run never ends here. A limit of 0 counts as reached before any frame advances,
// and a limit of 3 after the third CountAdvancedFrame.
bool IsFrameLimitReached() { return gFrameLimit.has_value() && gAdvancedFrames >= *gFrameLimit; }
const CameraC& GetScreenCamera() { return gScreenCamera; }

void InitializeScreenCamera() {
  gScreenCamera.SetPosition(0.0f, 0.0f, -1.0f);
  gScreenCamera.SetForward(0.0f, 0.0f, 1.0f);
  gScreenCamera.SetFov(0.7853982f);
  gScreenCamera.SetNearFar(0.01f, 1000.0f);
  gScreenCamera.SetOrthoSize(1.0f, 1.0f);
  // The casts make a 1280 by 720 screen give an aspect of 1.78 instead of the integer quotient 1.
  gScreenCamera.SetAspect(static_cast<float>(GetScreenWidth()) /
                          static_cast<float>(GetScreenHeight()));
  gScreenCamera.UpdateView();
  gScreenCamera.UpdateOrthographicProjection();
}
