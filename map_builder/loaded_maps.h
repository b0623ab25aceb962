#pragma once
// The maps loaded into areas, by handle: loading (read, then built on an actor of its own),
// finding, unloading, and once a frame the parallax layers placed for the area's camera.
// Main thread only.

#include <string>

#include "map_builder/loaded_map.h"

class AreaC;

// Reads the map at `path` and builds it into `area` (the world's area `envIndex`) on a new actor.
// Null on failure, with `error` the reader's text, or empty when the actor could not be made (the
// area's actor set reported it under `label`).
const LoadedMapC* LoadMapIntoArea(AreaC& area, uint32_t envIndex, const std::string& path,
                                  const MapPlacementC& placement, const char* label,
                                  std::string& error);

// The map of `handle`, or null.
const LoadedMapC* FindLoadedMap(int handle);

// Releases the map's actor with every sprite, body and occluder it made (when its area and actor
// are still there) and forgets the handle.
void UnloadMap(int handle, const char* label);

// The sprites of the area's parallax layers placed for its camera; nothing moves while the camera
// stays. No allocation.
void FollowTiledMapViews(AreaC& area);
