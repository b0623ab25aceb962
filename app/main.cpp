#include "app/startup.h"
#include "game/wobrin_world.h"

// The command line is ignored: everything comes from "Config.lua" in the working directory.
int main() {
  GameRegistrationC game;
  game.addAreaTypes = &AddGameAreaTypes;
  return RunEngine(ModuleInstance(), os::ShowCommand::kShowNormal, game);
}
