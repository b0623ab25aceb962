#pragma once
// The SDL window behind a game-surface window, for the GPU stand-in to create its GL context on.

#include <SDL.h>

#include "platform/os/messages.h"

namespace os {

// Null for a window that is not live or has no SDL window (a tool window).
SDL_Window* SdlWindowOf(WindowHandle window);

// A game window destroyed while its SDL window carries the current GL context keeps that SDL
// window, hidden, so the context outlives the window and GPU objects can still be released.
// The GPU layer calls this once it has deleted its context: it destroys every such SDL window
// that the current context (if any) does not draw on. ShutdownWindows destroys them all.
void DestroyRetiredSurfaces();

}  // namespace os
