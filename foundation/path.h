#pragma once
// Paths that the engine builds or scripts give were written with '\' separators. They are turned
// into this platform's form only where a file is opened; the text itself (database keys, names
// shown to scripts and in messages) stays as written.
//
// The engine's own files ("Gpu Programs/", "Scripts/Temp_Resources/" and the domain start-up
// script) are opened from the game folder when it has them, and otherwise from the engine's
// content folder, so a game folder needs to hold only the game.

#include <filesystem>
#include <string>
#include <system_error>

std::string ToOpenPath(std::string path);

// Renames `from` to `to` only while nothing has that name (the error is then file_exists), so a
// folder made whole under a name of its own appears under its real name at once and never
// replaces one that appeared meanwhile. Where the file system has no such rename, an empty folder
// made in the instant between the look and the rename would be replaced.
bool RenameIfFree(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& error);

// The folder the engine's own files are taken from when the game folder lacks them; empty (the
// default) for none. Set once at start-up, before any thread opens files.
void SetEngineFileFallback(std::string contentDirectory);
