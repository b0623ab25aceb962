#pragma once
// Shared between the files of the os stand-in; not for other folders.

#include <SDL.h>

#include "platform/os/messages.h"

namespace os::detail {

// Reads the window system's pending events: window events and the wheel become queued
// messages, keys, buttons and cursor motion update the input state, and a pending interrupt
// signal becomes a close for every live window.
void PumpWindowSystem();

// The live window's procedure called with the message, or 0 when the window is not live.
LResult CallProcedure(WindowHandle window, std::uint32_t code, WParam wParam, LParam lParam);

// Safe from any thread.
bool IsLiveWindow(WindowHandle window);

void SetLastError(unsigned long code);

// Input state (input.cpp).
void HandleInputEvent(const SDL_Event& event);
void ResetInputState();

}  // namespace os::detail
