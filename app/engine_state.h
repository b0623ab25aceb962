#pragma once
// The process-wide state of a run that start-up sets and the main loop reads: the god-ray
// switch of "Config.lua", a script's request to end the run, the run's frame limit, and the camera
// of the screen pass.
// It sits apart from both so that neither calls into the other. Main thread only.

#include <cstdint>
#include <optional>

class CameraC;

void SetGodRaysEnabled(bool enabled);
bool GetGodRaysEnabled();

// Installed as the shut-down hook of the script functions; the main loop ends at its next turn.
void RequestGlobalShutdown();
bool IsGlobalShutdownRequested();

// The frame limit of a run (--frames, VORPANE_SAMPLE_FRAMES): once the world has advanced that
// many frames the main loop ends at its next turn, the turn at which a script's own limit of the
// same count, reached in its area's last update, ends it too. None by default.
void SetFrameLimit(std::optional<std::uint64_t> frames);
// Called for every frame step that advanced the world.
void CountAdvancedFrame();
bool IsFrameLimitReached();

// Sets the screen camera up for the current screen size: orthographic over the unit square,
// at (0, 0, -1) looking along +z.
void InitializeScreenCamera();
const CameraC& GetScreenCamera();
