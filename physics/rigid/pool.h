#pragma once
// Pooled records (set bins, tree nodes and pairs, grid bins and handles, and the space's own
// records) are carved from blocks of this size, so a steady simulation allocates nothing. A block
// lives until its owner is released.

#include <cstddef>

#include "physics/rigid/ptr_array.h"

enum { RB_BLOCK_BYTES = 32768 };

// A zero-filled block, recorded in blocks so that rbFreeBlocks returns it.
void* rbAllocBlock(rbPtrArray* blocks);
// How many records of the given size one block holds.
inline int rbBlockCapacity(size_t recordSize) { return (int)(RB_BLOCK_BYTES / recordSize); }
// Frees every recorded block and the array itself (null is accepted).
void rbFreeBlocks(rbPtrArray* blocks);
