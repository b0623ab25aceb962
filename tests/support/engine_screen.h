#pragma once
// The engine as a process on the test's X server, for the tests that read its window back or type
// on it: started, waited for until it printed a line and its window is found, then read again
// and again until the pixels show what the test waits for. Nothing here waits a fixed time: a
// loaded machine draws a frame when it can.

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/x11_window.h"

namespace vptest {

class EngineOnScreenC {
 public:
  // Starts the engine on the X server; true once it has printed `ready` and its window is found.
  bool Start(const std::string& ready, std::vector<std::string> extraEnvironment = {}) {
    extraEnvironment.push_back("SDL_VIDEODRIVER=x11");
    return engine_.Start(extraEnvironment) && engine_.WaitForOutput(ready) &&
           WaitFor([&] { return window_.Find(engine_.Pid()); });
  }

  EngineProcessC& Process() { return engine_; }
  EngineWindowC& Window() { return window_; }

  // Reads `count(window)` until `done(count)` holds, the engine ends or time runs out; the last
  // count read.
  template <typename Count, typename Done>
  int WaitForPixels(Count count, Done done) {
    int last = count(window_);
    WaitFor([&] { return done(last = count(window_)); });
    return last;
  }

  // Holds the key down on the focused window until `done()` holds, then lets it go.
  template <typename Done>
  bool HoldKeyUntil(KeySym symbol, Done done) {
    window_.Focus();
    window_.KeyDown(symbol);
    const bool seen = WaitFor(done);
    window_.KeyUp(symbol);
    return seen;
  }

 private:
  template <typename Done>
  bool WaitFor(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kEngineLimit;
    while (!done()) {
      if (engine_.Ended() || std::chrono::steady_clock::now() > deadline) return done();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  EngineProcessC engine_;
  EngineWindowC window_;
};

// Ends the run with Escape, which the main loop reads as "down now" once a frame: held until the
// process ends, since a frame on a loaded machine outlasts any fixed tap.
inline RunResult EndWithEscape(EngineWindowC& window, EngineProcessC& engine) {
  window.Focus();
  window.KeyDown(XK_Escape);
  const auto deadline = std::chrono::steady_clock::now() + kEngineLimit;
  while (!engine.Ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  window.KeyUp(XK_Escape);
  return engine.Wait();
}

}  // namespace vptest
