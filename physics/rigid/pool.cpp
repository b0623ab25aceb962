/*
 * Hands out zero-filled, cache-line-aligned blocks and records each one, so a single call can free
 * them all together with the record array.
 */
#include "physics/rigid/pool_internal.h"

#include <cstdlib>

#include "physics/rigid/report.h"

void* rbAllocBlock(rbPtrArray* blocks) {
  void* block = rbCallocLine(RB_BLOCK_BYTES);
  rbPtrArrayPush(blocks, block);
  return block;
}

void rbFreeBlocks(rbPtrArray* blocks) {
  if (!blocks) return;
  for (int32_t i = 0; i < blocks->count; i++) std::free(blocks->items[i]);
  rbPtrArrayDelete(blocks);
}
