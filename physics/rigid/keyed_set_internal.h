#pragma once
// A hash set keyed by a caller-supplied 32-bit hash. Bucket counts come from a table of primes;
// chains grow at the front; bins are pooled and the table never shrinks.

#include <cstdint>

#include "physics/rigid/ptr_array_internal.h"

typedef uint32_t rbHashValue;

// Symmetric in a and b, so an unordered pair hashes the same either way round.
inline rbHashValue rbPairHash(rbHashValue a, rbHashValue b) {
  return (a * 3344921057u) ^ (b * 3344921057u);
}
// Pointers enter hashes by their low 32 bits.
inline rbHashValue rbPtrHash(const void* p) { return (rbHashValue)(uintptr_t)p; }

// The first prime of the table not below n; beyond the table the process ends.
int32_t rbNextPrime(int32_t n);

typedef bool (*rbKeyedSetEqualFunc)(const void* key, const void* element);
typedef void* (*rbKeyedSetTransFunc)(const void* key, void* data);
typedef void (*rbKeyedSetIterFunc)(void* element, void* data);
typedef bool (*rbKeyedSetFilterFunc)(void* element, void* data);

struct rbKeyedSetBin {
  void* element;
  rbHashValue hash;
  rbKeyedSetBin* next;
};

struct rbKeyedSet {
  int32_t entries;
  int32_t size;
  rbKeyedSetEqualFunc equal;
  void* defaultValue;
  rbKeyedSetBin** table;
  rbKeyedSetBin* pooledBins;
  rbPtrArray* allocatedBlocks;
};

rbKeyedSet* rbKeyedSetCreate(rbKeyedSetEqualFunc equal);
void rbKeyedSetDelete(rbKeyedSet* set);  // null is accepted
void rbKeyedSetSetDefaultValue(rbKeyedSet* set, void* value);
// Equal keys must come with equal hashes: an element is compared with the key only when its stored
// hash agrees, which spares a visit to the memory of every other element in the chain.
// Returns the element already stored under an equal key, else stores transform(key, data)
// (or data when transform is null) and returns it.
void* rbKeyedSetInsert(rbKeyedSet* set, rbHashValue hash, const void* key, void* data,
                       rbKeyedSetTransFunc transform);
void* rbKeyedSetRemove(rbKeyedSet* set, rbHashValue hash, const void* key);
void* rbKeyedSetFind(const rbKeyedSet* set, rbHashValue hash, const void* key);
// The visit survives the removal of the current element (by a filter), not of others.
void rbKeyedSetForEach(rbKeyedSet* set, rbKeyedSetIterFunc func, void* data);
// Drops every element for which func returns false.
void rbKeyedSetFilter(rbKeyedSet* set, rbKeyedSetFilterFunc func, void* data);
// Starts fetching the chain an element of this hash would be found in.
inline void rbKeyedSetPrefetch(const rbKeyedSet* set, rbHashValue hash) {
  __builtin_prefetch(&set->table[hash % (uint32_t)set->size]);
}
inline bool rbKeyedSetIsFull(const rbKeyedSet* set) { return set->entries >= set->size; }
