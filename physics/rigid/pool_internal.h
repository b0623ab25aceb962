#pragma once
// Pooled records (set bins, tree nodes and pairs, grid bins and handles, and the space's own
// records) are carved from blocks of this size, so a steady simulation allocates nothing. A block
// lives until its owner is released.

#include <cstddef>

#include "physics/rigid/ptr_array_internal.h"

enum { RB_BLOCK_BYTES = 32768 };

// A zero-filled block, recorded in blocks so that rbFreeBlocks returns it.
void* rbAllocBlock(rbPtrArray* blocks);
// How many records of the given size one block holds.
inline int rbBlockCapacity(size_t recordSize) { return (int)(RB_BLOCK_BYTES / recordSize); }
// Frees every recorded block and the array itself (null is accepted).
void rbFreeBlocks(rbPtrArray* blocks);

// Free records wait on a list chained through one of their own pointer fields; linkOf(record)
// names that field.
template <typename T, typename LinkOf>
inline void rbPoolPut(T** freeList, T* record, LinkOf linkOf) {
  linkOf(record) = *freeList;
  *freeList = record;
}

// The first free record; with none left a new block is carved, its first record returned and
// the others put on the list.
template <typename T, typename LinkOf>
inline T* rbPoolTake(T** freeList, rbPtrArray* blocks, LinkOf linkOf) {
  T* record = *freeList;
  if (record) {
    *freeList = linkOf(record);
    return record;
  }
  T* block = (T*)rbAllocBlock(blocks);
  for (int i = 1; i < rbBlockCapacity(sizeof(T)); i++) rbPoolPut(freeList, block + i, linkOf);
  return block;
}
