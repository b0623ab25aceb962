#pragma once
// Index vectors with reusable entries: a free entry holds kFreeEntry.

#include <vector>

inline constexpr unsigned int kFreeEntry = 0xFFFFFFFFu;

// Stores value in the first free entry, or appends it; returns the entry's index. The value is
// taken by copy, so it may be an element of the same vector.
unsigned int StoreInFreeEntry(std::vector<unsigned int>& entries, unsigned int value);
