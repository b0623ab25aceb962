#pragma once
// The process-wide state of a run that start-up sets and the main loop reads: the god-ray
// switch of "Config.lua", a script's request to end the run, and the camera of the screen pass.
// It sits apart from both so that neither calls into the other. Main thread only.

class CameraC;

void SetGodRaysEnabled(bool enabled);
bool GetGodRaysEnabled();

// Installed as the shut-down hook of the script functions; the main loop ends at its next turn.
void RequestGlobalShutdown();
bool IsGlobalShutdownRequested();

// Sets the screen camera up for the current screen size: orthographic over the unit square,
// at (0, 0, -1) looking along +z.
void InitializeScreenCamera();
const CameraC& GetScreenCamera();
