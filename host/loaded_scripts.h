#pragma once
// The script files the run has loaded (or tried to load), as they were opened; reload on save
// watches them. Any thread.

#include <string>
#include <vector>

void NoteLoadedScript(const std::string& openPath);
std::vector<std::string> LoadedScripts();
