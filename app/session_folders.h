#pragma once
// Every run makes a recycle session folder ("Rcy_" + its start time) in the game's recycle
// folder. Most stay empty; left alone they pile up in the game folder run after run. At start-up
// the empty ones of earlier runs go, and a folder that holds anything is kept. A run keeps a shared
// lock on its own session folder for as long as it lives, so a second engine started in the same
// game folder never removes the folder of one still running.

#include <string>

// Locks this run's session folder (made again first when it is already gone); false when it
// cannot be opened. The lock lasts until the process ends.
bool HoldSessionFolder(const std::string& sessionDirectory);

// Removes the empty "Rcy_" folders directly in `recycleDirectory` that no running engine holds;
// answers how many went. Folders are removed only while empty, so nothing written into one at
// the same moment is lost.
int RemoveEmptySessionFolders(const std::string& recycleDirectory);
