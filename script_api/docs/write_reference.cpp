// Writes the script API reference to the file named on the command line.

#include <fstream>
#include <iostream>

#include "script_api/manifest.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: script_api_docs_writer <output.md>\n";
    return 2;
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << ScriptApiReference();
  return file.good() ? 0 : 1;
}
