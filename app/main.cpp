#include "app/startup.h"
#include "game/wobrin_world.h"
#include "platform/os/window.h"

// The command line is ignored: everything comes from "Config.lua" in the working directory.
int main() {
  // Before anything else: an interrupt during start-up then ends the run through shut-down once
  // the loop reads it, instead of killing the process half-started.
  os::CatchInterruptSignals();
  GameRegistrationC game;
  game.addAreaTypes = &AddGameAreaTypes;
  return RunEngine(ModuleInstance(), os::ShowCommand::kShowNormal, game);
}
