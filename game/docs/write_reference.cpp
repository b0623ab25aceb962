// Writes the script API reference to the file named on the command line: the manifest's
// libraries, then the game's native actor classes.

#include <fstream>
#include <iostream>

#include "game/actor_class.h"
#include "game/wobrin_world.h"
#include "script_api/manifest.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: script_api_docs_writer <output.md>\n";
    return 2;
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << ScriptApiReference() << ActorClassReference(GameActorClasses());
  return file.good() ? 0 : 1;
}
