#include "app/command_line.h"
#include "app/startup.h"
#include "game/wobrin_world.h"

// `Vorpane [OPTION]... [GAME_FOLDER]`: app/command_line.h says what the command line decides.
int main(int argc, char* argv[]) {
  GameRegistrationC game;
  game.addAreaTypes = &AddGameAreaTypes;
  return RunFromCommandLine(argc, argv, game);
}
