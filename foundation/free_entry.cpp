/*
 * Reuses the lowest free index found by a linear scan, and appends only when no entry is free.
 */
#include "foundation/free_entry_internal.h"

unsigned int StoreInFreeEntry(std::vector<unsigned int>& entries, unsigned int value) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == kFreeEntry) {
      entries[i] = value;
      return static_cast<unsigned int>(i);
    }
  entries.push_back(value);
  return static_cast<unsigned int>(entries.size() - 1);
}
