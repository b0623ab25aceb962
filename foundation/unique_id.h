#pragma once
// Per-environment id counters. Each area numbers its own objects from 1; index 0 serves the
// world-wide objects (areas, textures, GUI controls, navigation maps).
//
// Ids are meant to be issued on the main thread only; the frame step compares GetLastUniqueId()
// around the worker phase to catch violations. The counters are atomic all the same, so a
// violating worker can never make two objects share an id.

// Covers the 50 area indices with room to spare.
inline constexpr int kUniqueIdIndexCount = 64;

// The next id of the environment `index`: 1 on the first call. An index outside the table (scripts
// reach this with any number) gives 0, which no object ever carries; the checked build reports it.
unsigned int GetNewUniqueId(int index);

// The id most recently issued for any index (0 before the first).
unsigned int GetLastUniqueId();
