#pragma once
// `Vorpane --new FOLDER`: a new game folder that runs as it is, copied from the template in the
// engine's content ("new-game/"), with the folder's name as the game's name.

#include <string>

// Writes the game into `folder`, which must not exist yet (its parents are made); says what it
// wrote, or why it wrote nothing, and answers whether it wrote the game. The game is written
// into a hidden folder beside `folder` and renamed to it once whole; a failure part-way removes
// what it had written. `docsDirectory` is the engine's guides' folder that the game's Config.lua
// names ("docs" when not known).
bool WriteNewGame(const std::string& folder, const std::string& contentDirectory,
                  const std::string& docsDirectory = "");

// The template's name placeholder, as it stands in a Lua string of the template's files.
inline constexpr const char* kNewGameNamePlaceholder = "@GAME_NAME@";
// The template's placeholder for the guides' folder, in a comment of its Config.lua.
inline constexpr const char* kNewGameDocsPlaceholder = "@ENGINE_DOCS@";
