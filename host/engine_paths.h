#pragma once
// Where the engine's own content lives: the shaders ("Gpu Programs/"), the default images
// ("Scripts/Temp_Resources/"), the domain start-up script, the new-game template and the Lua
// modules ("lua/"). An installed engine finds it where the install put it, relative to the
// executable; a build that is not installed uses the source tree's content/. The guides (the
// docs folder) are found the same way: the install's, else the source tree's docs/.

#include <filesystem>
#include <string>

// The content folder, without a trailing separator; empty when neither place holds one. Looked
// up on the first call; any thread.
std::string EngineContentDirectory();

// The lookup behind it, for an executable at `executable` (empty when unknown).
std::string FindEngineContentDirectory(const std::filesystem::path& executable);

// The guides' folder (the one holding writing-a-game.md), as EngineContentDirectory finds the
// content.
std::string EngineDocsDirectory();
std::string FindEngineDocsDirectory(const std::filesystem::path& executable);
