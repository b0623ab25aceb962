#pragma once
// Every run makes a recycle session folder ("Rcy_" + its start time) in the game's recycle
// folder. Most stay empty; left alone they pile up in the game folder run after run. At start-up
// the empty ones of earlier runs go, and a folder that holds anything is kept. A run keeps a shared
// lock on its own session folder for as long as it lives, and a folder goes only while no lock
// holds it, so a second engine started in the same game folder never removes the folder of one
// still running. Each run has a folder of its own: one started in the same second as another gets
// the time's name with "_2" (then "_3", ...).

#include <string>
#include <system_error>

// Makes this run's session folder, `wanted` or, when another run has that name, the first of
// `wanted` + "_2", "_3", ... that is free, and locks it until the process ends; answers the
// folder made, spelled as `wanted`, or "" with the error. The folder is made and locked under a
// name of its own first and only then given its name, so no other run ever sees it unlocked.
std::string ClaimSessionFolder(const std::string& wanted, std::error_code& error);

// Removes the empty "Rcy_" folders directly in `recycleDirectory` that no running engine holds;
// answers how many went. Folders are removed only while empty, so nothing written into one at
// the same moment is lost.
int RemoveEmptySessionFolders(const std::string& recycleDirectory);
