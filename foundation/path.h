#pragma once
// Paths that the engine builds or scripts give were written with '\' separators. They are turned
// into this platform's form only where a file is opened; the text itself (database keys, names
// shown to scripts and in messages) stays as written.
//
// The engine's own files ("Gpu Programs/", "Scripts/Temp_Resources/" and the domain start-up
// script) are opened from the game folder when it has them, and otherwise from the engine's
// content folder, so a game folder needs to hold only the game.

#include <string>

std::string ToOpenPath(std::string path);

// The folder the engine's own files are taken from when the game folder lacks them; empty (the
// default) for none. Set once at start-up, before any thread opens files.
void SetEngineFileFallback(std::string contentDirectory);
