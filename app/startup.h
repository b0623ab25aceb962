#pragma once
// The process entry and its start-up and shut-down: "Config.lua" from the working directory,
// the game window, the device and the shared pipeline objects, the world with its default
// area, then the main loop.

#include <memory>
#include <string>

#include "host/window.h"
#include "platform/os/window.h"

class ScriptFileC;

// What start-up reads of "Config.lua" besides the screen size (which goes to the host settings).
struct StartupConfigC {
  bool fullscreen = false;
  std::string caption;
  bool godRays = true;
};

// The start-up keys with the defaults rule and warnings; the screen size lands in gHostSettings.
StartupConfigC ReadStartupConfig(ScriptFileC& config);

class WorldC;

// What a game hands the engine at start-up: the registration of its area types with the world.
// Without one the engine runs areas without a type.
struct GameRegistrationC {
  void (*addAreaTypes)(WorldC& world) = nullptr;
};

// The game part of start-up: texture database, world, area types, default area.
void InitializeGame(const GameRegistrationC& game = {});

class DX10GraphicsDevC;
class GraphicsDevC;

// The engine between start-up and shut-down: RunEngine is Start, the main loop, Stop. Benchmarks
// drive the frames of a started engine themselves.
class EngineSessionC {
 public:
  EngineSessionC();
  ~EngineSessionC();
  // Start-up up to the main loop; false, after the report, when "Config.lua" cannot be loaded.
  // A device or an effect that cannot be made ends the process with 1, after its report.
  bool Start(InstanceHandle instance, os::ShowCommand showCommand,
             const GameRegistrationC& game = {});
  // The shut-down after the main loop; only after a Start that returned true.
  void Stop();
  GraphicsDevC* GetDevice();

 private:
  std::unique_ptr<ScriptFileC> config_;
  std::unique_ptr<DX10GraphicsDevC> device_;
};

// The whole run; 1 when "Config.lua" cannot be loaded, else 0 after the loop.
int RunEngine(InstanceHandle instance, os::ShowCommand showCommand,
              const GameRegistrationC& game = {});
