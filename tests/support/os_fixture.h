#pragma once
// Shared by the os and host window tests: a headless SDL (unless the test needs the real
// display), a clean message queue, and helpers that feed synthetic window-system events.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/os/counter.h"
#include "platform/os/messages.h"
#include "platform/os/sdl_window.h"
#include "platform/os/window.h"

namespace ostest {

// Every message a recording procedure received, in order.
inline std::vector<os::MessageC>& Received() {
  static std::vector<os::MessageC> received;
  return received;
}

// Records, then falls back on the default handling.
inline os::LResult RecordingProc(os::WindowHandle window, std::uint32_t code, os::WParam wParam,
                                 os::LParam lParam) {
  Received().push_back(os::MessageC{window, code, wParam, lParam});
  return os::DefWindowProc(window, code, wParam, lParam);
}

// A hand-driven counter in place of the clock while alive.
struct ScopedCounter {
  std::int64_t now;
  ScopedCounter(std::int64_t start, std::int64_t frequency) : now(start) {
    os::SetCounterSource({[this] { return now; }, frequency});
  }
  ~ScopedCounter() { os::SetCounterSource({}); }
  ScopedCounter(const ScopedCounter&) = delete;
  ScopedCounter& operator=(const ScopedCounter&) = delete;
};

class OsTest : public ::testing::Test {
 protected:
  // Headless unless the test is about the real display.
  explicit OsTest(bool realDisplay = false) {
    if (!realDisplay) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  void SetUp() override { Received().clear(); }
  void TearDown() override { os::ShutdownWindows(); }

  os::WindowHandle MakeWindow(const char* className = "Recorder",
                              os::WindowProcedure procedure = RecordingProc) {
    os::RegisterWindowClass({className, procedure, os::SurfaceKind::kGame});
    os::WindowHandle window = os::CreateWindow({className, "test", 10, 20, 320, 240});
    EXPECT_NE(window, nullptr) << SDL_GetError();
    return window;
  }

  static Uint32 SdlId(os::WindowHandle window) { return SDL_GetWindowID(os::SdlWindowOf(window)); }

  static void PushWindowEvent(os::WindowHandle window, SDL_WindowEventID kind) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SdlId(window);
    event.window.event = static_cast<Uint8>(kind);
    SDL_PushEvent(&event);
  }

  static void PushKey(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
  }

  static void PushButton(Uint8 button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
  }

  static void PushWheel(os::WindowHandle window, int notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = SdlId(window);
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
  }

  // Cursor motion to (x, y) inside the window's client area.
  static void PushMotion(os::WindowHandle window, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SdlId(window);
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
  }

  // Dispatches everything waiting; returns the codes taken from the queue.
  static std::vector<std::uint32_t> DrainQueue() {
    std::vector<std::uint32_t> codes;
    os::MessageC message;
    while (os::PeekMessage(message)) {
      codes.push_back(message.code);
      os::TranslateMessage(message);
      os::DispatchMessage(message);
    }
    return codes;
  }

  static std::vector<std::uint32_t> ReceivedCodes() {
    std::vector<std::uint32_t> codes;
    for (const os::MessageC& message : Received()) codes.push_back(message.code);
    return codes;
  }
};

}  // namespace ostest
