/*
 * Implements the keyed set as chains of pooled bins, each holding an element and its caller's
 * hash, in a bucket array whose size comes from the primes table. Insert, Remove and Find each
 * walk the one chain that hash modulo size selects; Insert grows the array once entries reach
 * size. Removed bins return to a pool fed from allocated blocks, so deleting the set frees every
 * bin at once.
 */
#include "physics/rigid/keyed_set_internal.h"

#include <cstdlib>

#include "physics/rigid/pool_internal.h"
#include "physics/rigid/report.h"

// Ascending bucket counts, ending in a zero that marks the end of the table for rbNextPrime.
static const int32_t primes[] = {
    5,         13,        23,        47,        97,         193,      389,      769,
    1543,      3079,      6151,      12289,     24593,      49157,    98317,    196613,
    393241,    786433,    1572869,   3145739,   6291469,    12582917, 25165843, 50331653,
    100663319, 201326611, 402653189, 805306457, 1610612741, 0,
};

int32_t rbNextPrime(int32_t n) {
  int i = 0;
  // Scans up to the first prime not below n: n=0 or 5 gives 5, n=6 gives 13; reaching the closing
  // zero stops the process.
  while (n > primes[i]) {
    i++;
    rbAssertHard(primes[i], "Tried to resize a hash table to a size greater than 1610612741 O_o");
  }
  return primes[i];
}

static rbKeyedSetBin** rbKeyedSetNewTable(int32_t size) {
  return (rbKeyedSetBin**)rbCalloc((size_t)size, sizeof(rbKeyedSetBin*));
}

rbKeyedSet* rbKeyedSetCreate(rbKeyedSetEqualFunc equal) {
  rbKeyedSet* set = (rbKeyedSet*)rbCalloc(1, sizeof(rbKeyedSet));
  // rbNextPrime(0) gives 5, the smallest bucket count.
  set->size = rbNextPrime(0);
  set->equal = equal;
  set->table = rbKeyedSetNewTable(set->size);
  set->allocatedBlocks = rbPtrArrayCreate();
  return set;
}

// Frees the bucket array and the blocks every bin was carved from; the elements themselves are
// left to their owner.
void rbKeyedSetDelete(rbKeyedSet* set) {
  if (!set) return;
  std::free(set->table);
  rbFreeBlocks(set->allocatedBlocks);
  std::free(set);
}

void rbKeyedSetSetDefaultValue(rbKeyedSet* set, void* value) { set->defaultValue = value; }

static rbKeyedSetBin*& rbBinLink(rbKeyedSetBin* bin) { return bin->next; }

static void rbKeyedSetRecycleBin(rbKeyedSet* set, rbKeyedSetBin* bin) {
  bin->element = nullptr;
  rbPoolPut(&set->pooledBins, bin, rbBinLink);
}

static rbKeyedSetBin* rbKeyedSetTakeBin(rbKeyedSet* set) {
  return rbPoolTake(&set->pooledBins, set->allocatedBlocks, rbBinLink);
}

// Bins move by their stored hash; elements are never asked again.
static void rbKeyedSetResize(rbKeyedSet* set) {
  // size + 1 forces the next larger prime, e.g. 5 becomes 13; each chain is rebuilt front-first,
  // so the order of its bins may change.
  int32_t newSize = rbNextPrime(set->size + 1);
  rbKeyedSetBin** newTable = rbKeyedSetNewTable(newSize);
  for (int32_t i = 0; i < set->size; i++) {
    rbKeyedSetBin* bin = set->table[i];
    while (bin) {
      rbKeyedSetBin* next = bin->next;
      uint32_t idx = bin->hash % (uint32_t)newSize;
      bin->next = newTable[idx];
      newTable[idx] = bin;
      bin = next;
    }
  }
  std::free(set->table);
  set->table = newTable;
  set->size = newSize;
}

void* rbKeyedSetInsert(rbKeyedSet* set, rbHashValue hash, const void* key, void* data,
                       rbKeyedSetTransFunc transform) {
  // A duplicate returns the stored element without calling transform, so the caller's data is not
  // stored twice.
  uint32_t idx = hash % (uint32_t)set->size;
  for (rbKeyedSetBin* bin = set->table[idx]; bin; bin = bin->next)
    if (bin->hash == hash && set->equal(key, bin->element)) return bin->element;

  rbKeyedSetBin* bin = rbKeyedSetTakeBin(set);
  bin->hash = hash;
  bin->element = transform ? transform(key, data) : data;
  bin->next = set->table[idx];
  set->table[idx] = bin;
  set->entries++;
  // Growth follows the insertion: the fifth element of a 5-bucket set moves all bins into 13
  // buckets; the bin itself stays put, so returning its element remains valid.
  if (rbKeyedSetIsFull(set)) rbKeyedSetResize(set);
  return bin->element;
}

void* rbKeyedSetRemove(rbKeyedSet* set, rbHashValue hash, const void* key) {
  uint32_t idx = hash % (uint32_t)set->size;
  for (rbKeyedSetBin** link = &set->table[idx]; *link; link = &(*link)->next) {
    rbKeyedSetBin* bin = *link;
    if (bin->hash == hash && set->equal(key, bin->element)) {
      *link = bin->next;
      set->entries--;
      void* element = bin->element;
      rbKeyedSetRecycleBin(set, bin);
      return element;
    }
  }
  // A missing key gives null here, not the default value that rbKeyedSetFind returns.
  return nullptr;
}

void* rbKeyedSetFind(const rbKeyedSet* set, rbHashValue hash, const void* key) {
  uint32_t idx = hash % (uint32_t)set->size;
  for (rbKeyedSetBin* bin = set->table[idx]; bin; bin = bin->next)
    if (bin->hash == hash && set->equal(key, bin->element)) return bin->element;
  return set->defaultValue;
}

void rbKeyedSetForEach(rbKeyedSet* set, rbKeyedSetIterFunc func, void* data) {
  for (int32_t i = 0; i < set->size; i++) {
    rbKeyedSetBin* bin = set->table[i];
    while (bin) {
      rbKeyedSetBin* next = bin->next;
      func(bin->element, data);
      bin = next;
    }
  }
}

void rbKeyedSetFilter(rbKeyedSet* set, rbKeyedSetFilterFunc func, void* data) {
  for (int32_t i = 0; i < set->size; i++) {
    rbKeyedSetBin** link = &set->table[i];
    while (*link) {
      rbKeyedSetBin* bin = *link;
      if (func(bin->element, data)) {
        link = &bin->next;
      } else {
        *link = bin->next;
        set->entries--;
        rbKeyedSetRecycleBin(set, bin);
      }
    }
  }
}
