#pragma once
// Where the engine's own content lives (shaders, default images, the Lua module), whatever
// project the engine runs in.

#include <string>

// The engine's content folder, without a trailing separator.
std::string EngineContentDirectory();
