#pragma once
// The grid-hash index: an unbounded grid of square cells folded into a fixed table of chains.
// An entry is listed in every cell its box covers, through a shared handle; query stamps keep an
// entry spanning several cells from being reported twice. Removed entries leave their bins
// behind until a walk meets them and purges the cell.

#include <cstdint>

#include "physics/rigid/broadphase_internal.h"

struct rbGridHandle {
  void* entry;  // null once removed
  int32_t retain;
  uint32_t stamp;  // of the last query that reported it
};

// The entry's box when it was listed: the pass that rebuilds the cells and collides their entries
// tests boxes without visiting each candidate's handle and shape.
struct rbGridBin {
  rbGridHandle* handle;
  rbGridBin* next;
  rbBounds box;
};

struct rbGridHash {
  rbBroadphase head;
  int32_t numCells;
  double cellSize;
  rbGridBin** table;
  // Slots that became non-empty since the last clear, so a sparse table is cleared without a
  // walk over every slot; past numCells entries the clear walks the whole table instead.
  rbPtrArray* filledSlots;
  bool filledOverflow;
  rbKeyedSet* handleSet;
  rbGridBin* pooledBins;
  rbPtrArray* pooledHandles;
  rbPtrArray* allocatedBlocks;
  uint32_t stamp;
};

const rbBroadphaseOps* rbGridHashGetOps();
// The cell count is rounded up to the next prime of the table.
rbGridHash* rbGridHashConstruct(rbGridHash* hash, double cellSize, int cells,
                                rbBroadphase* staticIndex);
rbBroadphase* rbGridHashCreate(double cellSize, int cells, rbBroadphase* staticIndex);
// The table slot of grid cell (i, j).
inline uint32_t rbGridHashCellIndex(int i, int j, int32_t numCells) {
  return ((uint32_t)i * 1640531513u ^ (uint32_t)j * 2654435789u) % (uint32_t)numCells;
}
