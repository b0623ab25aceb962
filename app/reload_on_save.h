#pragma once
// Reload on save: the script files the run has loaded, and "Config.lua", are watched; when one is
// written, or on the reload key, the master area is killed and the world loads the default area
// again in its next update, the way a script's own kill is handled. The window, the device and
// the texture database stay, so nothing but the area's scripts runs again. A default area that
// failed to load is loaded again the same way once a file is saved.

#include "platform/os/input.h"

class InputDriverC;

void SetReloadOnSave(bool on);
bool GetReloadOnSave();

// The key that reloads by hand (F5 is the engine's pause, F6 closes the errors).
inline constexpr int kReloadKey = os::vk::kF7;

// Once a frame on the main thread, before the world's update. Nothing when reload is off.
void RunReloadOnSave(InputDriverC& input);
