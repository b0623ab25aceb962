#pragma once
// What the script benchmarks share: a scratch working folder for a run, and an area of the world
// with the script state an area builds, made on a configuration written into that folder.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "foundation/date_time.h"
#include "script_api/area_environment.h"
#include "world/world.h"

namespace vpbench {

// A scratch folder made the working folder for one run, and removed with what the run wrote
// when the run ends, on its error paths too.
class ScratchFolderC {
 public:
  ScratchFolderC() {
    std::error_code error;
    home_ = std::filesystem::current_path(error);
    if (mkdtemp(path_) == nullptr) {
      path_[0] = '\0';
      return;
    }
    entered_ = chdir(path_) == 0;
  }
  ~ScratchFolderC() {
    std::error_code error;
    if (!home_.empty()) std::filesystem::current_path(home_, error);
    if (path_[0] != '\0') std::filesystem::remove_all(path_, error);
  }
  ScratchFolderC(const ScratchFolderC&) = delete;
  ScratchFolderC& operator=(const ScratchFolderC&) = delete;
  // False when the folder could not be made or entered; the run then skips with an error.
  bool Entered(benchmark::State& bench) const {
    if (!entered_) bench.SkipWithError("no working folder");
    return entered_;
  }

 private:
  char path_[32] = "/tmp/vorpane_benchXXXXXX";
  std::filesystem::path home_;
  bool entered_ = false;
};

// Starts the world on a configuration written into the working folder and makes an area whose
// script state has every library; the area's id.
inline uint32_t OpenScriptArea() {
  std::ofstream("Config.lua") << "workspace = '.'\ndefaultProj = 'p'\nrecycleDirectory = 'R'\n";
  WorldC* world = WorldC::Instance();
  DateTimeC start;
  world->Initialize(-1000.0f, -1000.0f, 10, 10, start);
  InstallAreaScriptHooks();
  return world->CreateArea("", nullptr);
}

}  // namespace vpbench
