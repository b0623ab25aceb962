/*
 * Keeps one process-wide reload state that SetReloadOnSave switches on or off, making the file
 * watch when turned on and dropping it when turned off. RunReloadOnSave, once a frame, adds
 * "./Config.lua" and every loaded script not yet watched to the watch, then reloads when a watched
 * file changed or the reload key was pressed. A reload closes the error overlay and kills area 0,
 * or loads the default area when area 0 is missing.
 */
#include "app/reload_on_save.h"

#include <iostream>
#include <memory>
#include <string>

#include "app/error_overlay.h"
#include "foundation/streams.h"
#include "host/input_driver.h"
#include "host/loaded_scripts.h"
#include "platform/os/file_watch.h"
#include "world/world.h"

namespace {

struct ReloadStateC {
  bool on = false;
  std::unique_ptr<os::FileWatchC> watch;
};

ReloadStateC& State() {
  static ReloadStateC state;
  return state;
}

// Files loaded since the last frame join the watch.
void WatchLoadedFiles(os::FileWatchC& watch) {
  if (!watch.IsWatching("./Config.lua")) watch.Watch("./Config.lua");
  for (const std::string& file : LoadedScripts())
    if (!watch.IsWatching(file)) watch.Watch(file);
}

void Reload(const std::string& why) {
  std::cout << "RELOAD: " << why << std::endl;
  // The errors of the old scripts go with them; the new ones' errors open the overlay again.
  GetErrorOverlay().Close();
  WorldC* world = WorldC::Instance();
  if (world->HasArea(0)) {
    world->GetArea(0)->Kill();
  } else {
    world->LoadDefaultArea();
  }
}

}  // namespace

void SetReloadOnSave(bool on) {
  ReloadStateC& state = State();
  state.on = on;
  if (on && state.watch == nullptr) state.watch = std::make_unique<os::FileWatchC>();
  if (!on) state.watch.reset();
}

bool GetReloadOnSave() { return State().on; }

void RunReloadOnSave(InputDriverC& input) {
  ReloadStateC& state = State();
  if (!state.on || state.watch == nullptr) return;
  WatchLoadedFiles(*state.watch);
  const std::vector<std::string> changed = state.watch->TakeChanges();
  // However many files changed, one reload runs and names only the first; the key is not checked
  // in that frame.
  if (!changed.empty()) {
    Reload(changed.front() + " changed, reloading the area");
  } else if (input.WasKeyPressed(kReloadKey)) {
    Reload("F7, reloading the area");
  }
}
