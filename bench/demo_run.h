// The demo level run in the benchmark's own process, headless, in a copy of demo/ (a run writes
// its session folders beside the game): the engine's own lines would bury the figures, so its
// standard output goes to /dev/null while it runs. `observer` sees every frame's phase times.
// Answers the engine's exit code. The engine runs once per process.

#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "game/wobrin_world.h"

namespace vpbench {

inline int RunDemoQuietly(const char* name, int frames, FramePhaseObserverT observer) {
  namespace fs = std::filesystem;
  const fs::path saved = fs::current_path();
  const fs::path dir =
      fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(VORPANE_DEMO_DIR, dir, fs::copy_options::recursive);
  fs::current_path(dir);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("VORPANE_SAMPLE_FRAMES", std::to_string(frames).c_str(), 1);
  SetFramePhaseObserver(observer);

  std::fflush(stdout);
  const int out = dup(1);
  const int quiet = open("/dev/null", O_WRONLY);
  dup2(quiet, 1);
  close(quiet);
  GameRegistrationC game;
  game.addAreaTypes = &AddGameAreaTypes;
  const int result = RunEngine(ModuleInstance(), os::ShowCommand::kShowNormal, game);
  std::fflush(stdout);
  dup2(out, 1);
  close(out);

  SetFramePhaseObserver(nullptr);
  fs::current_path(saved);
  fs::remove_all(dir);
  return result;
}

}  // namespace vpbench
