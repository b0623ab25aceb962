#include "host/engine_paths.h"

// The build names the source tree's content folder; an installed engine would name its own.
std::string EngineContentDirectory() { return VORPANE_ENGINE_CONTENT_DIR; }
