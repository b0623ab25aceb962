#pragma once
// The SDL window behind a game-surface window, for the GPU stand-in to create its GL context on.

#include <SDL.h>

#include "platform/os/messages.h"

namespace os {

// Null for a window that is not live or has no SDL window (a tool window).
SDL_Window* SdlWindowOf(WindowHandle window);

}  // namespace os
