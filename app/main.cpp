#include "app/command_line.h"
#include "app/startup.h"
#include "game/wobrin_world.h"
#include "platform/os/window.h"

// `Vorpane [OPTION]... [GAME_FOLDER]`: app/command_line.h says what the command line decides.
int main(int argc, char* argv[]) {
  // Before anything else: an interrupt during start-up then ends the run through shut-down once
  // the loop reads it, instead of killing the process half-started.
  os::CatchInterruptSignals();
  GameRegistrationC game;
  game.addAreaTypes = &AddGameAreaTypes;
  return RunFromCommandLine(argc, argv, game);
}
