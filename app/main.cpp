#include "app/startup.h"

// The command line is ignored: everything comes from "Config.lua" in the working directory.
int main() { return RunEngine(nullptr, os::ShowCommand::kShowNormal); }
