#include "physics/rigid/grid_hash_internal.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "physics/rigid/pool_internal.h"
#include "physics/rigid/report.h"

extern const rbBroadphaseOps rbGridHashOps;

// ---- Handles and bins --------------------------------------------------------------------------

static void rbHandleRetain(rbGridHandle* handle) { handle->retain++; }

static void rbHandleRelease(rbGridHash* hash, rbGridHandle* handle) {
  if (--handle->retain == 0) rbPtrArrayPush(hash->pooledHandles, handle);
}

static bool rbHandleEqual(const void* entry, const void* handle) {
  return ((const rbGridHandle*)handle)->entry == entry;
}

// The set's own reference is the handle's first retain.
static void* rbHandleNew(const void* entry, void* data) {
  rbGridHash* hash = (rbGridHash*)data;
  if (hash->pooledHandles->count == 0) {
    rbGridHandle* block = (rbGridHandle*)rbAllocBlock(hash->allocatedBlocks);
    for (int i = 0; i < rbBlockCapacity(sizeof(rbGridHandle)); i++)
      rbPtrArrayPush(hash->pooledHandles, block + i);
  }
  rbGridHandle* handle = (rbGridHandle*)rbPtrArrayPop(hash->pooledHandles);
  handle->entry = (void*)entry;
  handle->retain = 1;
  handle->stamp = 0;
  return handle;
}

static rbGridBin*& rbBinLink(rbGridBin* bin) { return bin->next; }

static void rbBinRecycle(rbGridHash* hash, rbGridBin* bin) {
  rbPoolPut(&hash->pooledBins, bin, rbBinLink);
}

static rbGridBin* rbBinFromPool(rbGridHash* hash) {
  return rbPoolTake(&hash->pooledBins, hash->allocatedBlocks, rbBinLink);
}

static void rbCellPush(rbGridHash* hash, uint32_t idx, rbGridHandle* handle, rbBounds box) {
  rbGridBin* bin = rbBinFromPool(hash);
  bin->handle = handle;
  bin->box = box;
  bin->next = hash->table[idx];
  if (!bin->next && !hash->filledOverflow) {
    if (hash->filledSlots->count < hash->numCells)
      rbPtrArrayPush(hash->filledSlots, &hash->table[idx]);
    else
      hash->filledOverflow = true;
  }
  hash->table[idx] = bin;
}

// Whether the handle is in the cell already (two cells of its box can share a bin). A handle in
// no cell when its hashing began can only be there from that same hashing, which pushed it first
// in the list: looking through the rest would make filing many shapes in a few cells quadratic.
static bool rbHandleIsFresh(const rbGridHandle* handle) { return handle->retain == 1; }

static bool rbCellHolds(const rbGridBin* bin, const rbGridHandle* handle, bool fresh) {
  if (fresh) return bin && bin->handle == handle;
  for (; bin; bin = bin->next)
    if (bin->handle == handle) return true;
  return false;
}

static void rbClearSlot(rbGridHash* hash, rbGridBin** slot) {
  rbGridBin* bin = *slot;
  while (bin) {
    rbGridBin* next = bin->next;
    rbHandleRelease(hash, bin->handle);
    rbBinRecycle(hash, bin);
    bin = next;
  }
  *slot = nullptr;
}

// A slot emptied by a purge and filled again is listed twice; its second clear finds it empty.
static void rbClearTable(rbGridHash* hash) {
  if (hash->filledOverflow) {
    for (int32_t i = 0; i < hash->numCells; i++) rbClearSlot(hash, &hash->table[i]);
  } else {
    for (int32_t i = 0; i < hash->filledSlots->count; i++)
      rbClearSlot(hash, (rbGridBin**)hash->filledSlots->items[i]);
  }
  hash->filledSlots->count = 0;
  hash->filledOverflow = false;
}

// Unlinks every bin of the cell whose entry was removed.
static void rbPurgeCell(rbGridHash* hash, rbGridBin** link) {
  while (*link) {
    rbGridBin* bin = *link;
    if (bin->handle->entry) {
      link = &bin->next;
    } else {
      *link = bin->next;
      rbHandleRelease(hash, bin->handle);
      rbBinRecycle(hash, bin);
    }
  }
}

// ---- Cells of a box ----------------------------------------------------------------------------

struct rbCellRange {
  int64_t l, b, r, t;
};

static rbCellRange rbCellsOf(const rbGridHash* hash, rbBounds box) {
  double dim = hash->cellSize;
  return rbCellRange{rbFloorInt(box.l / dim), rbFloorInt(box.b / dim), rbFloorInt(box.r / dim),
                     rbFloorInt(box.t / dim)};
}

static uint32_t rbCellIndex(const rbGridHash* hash, int64_t i, int64_t j) {
  return rbGridHashCellIndex((int)i, (int)j, hash->numCells);
}

// Visits the bin of every cell the box covers. A box over at least as many cells as the table
// has bins visits every bin once instead: walking its cells would repeat bins without end for a
// huge box, and a bin too many only adds a candidate that the pair's bounds test drops.
template <class Visit>
static void rbForEachBinOf(const rbGridHash* hash, rbBounds box, Visit visit) {
  rbCellRange cells = rbCellsOf(hash, box);
  if (cells.r < cells.l || cells.t < cells.b) return;
  const double count = (double)(cells.r - cells.l + 1) * (double)(cells.t - cells.b + 1);
  if (count >= (double)hash->numCells) {
    for (int32_t idx = 0; idx < hash->numCells; idx++) visit((uint32_t)idx);
    return;
  }
  for (int64_t i = cells.l; i <= cells.r; i++)
    for (int64_t j = cells.b; j <= cells.t; j++) visit(rbCellIndex(hash, i, j));
}

static void rbHashHandle(rbGridHash* hash, rbGridHandle* handle, rbBounds box) {
  const bool fresh = rbHandleIsFresh(handle);
  rbForEachBinOf(hash, box, [&](uint32_t idx) {
    if (rbCellHolds(hash->table[idx], handle, fresh)) return;
    rbHandleRetain(handle);
    rbCellPush(hash, idx, handle, box);
  });
}

// Reports each not-yet-stamped entry of the cell once; a removed entry purges the cell. The pass
// that rebuilds the cells gives the probe's box: every bin in them was listed in that pass, with
// the box its entry still has, so entries whose boxes miss it are passed over unvisited.
static void rbQueryCell(rbGridHash* hash, rbGridBin** cell, void* probe, rbBroadphaseQueryFunc func,
                        void* data, const rbBounds* box = nullptr) {
restart:
  for (rbGridBin* bin = *cell; bin; bin = bin->next) {
    if (box && !rbBoundsIntersects(*box, bin->box)) continue;
    rbGridHandle* handle = bin->handle;
    void* other = handle->entry;
    if (handle->stamp == hash->stamp || other == probe) continue;
    if (!other) {
      rbPurgeCell(hash, cell);
      goto restart;
    }
    func(probe, other, data);
    handle->stamp = hash->stamp;
  }
}

static double rbSegmentQueryCell(rbGridHash* hash, rbGridBin** cell, void* probe,
                                 rbBroadphaseSegmentFunc func, void* data) {
  double t = 1.0;
restart:
  for (rbGridBin* bin = *cell; bin; bin = bin->next) {
    rbGridHandle* handle = bin->handle;
    void* other = handle->entry;
    if (handle->stamp == hash->stamp) continue;
    if (!other) {
      rbPurgeCell(hash, cell);
      goto restart;
    }
    t = rbFMin(t, func(probe, other, data));
    handle->stamp = hash->stamp;
  }
  return t;
}

// ---- Operations --------------------------------------------------------------------------------

static void rbHashRelease(rbBroadphase* index) {
  rbGridHash* hash = (rbGridHash*)index;
  rbClearTable(hash);
  std::free(hash->table);
  rbPtrArrayDelete(hash->filledSlots);
  rbKeyedSetDelete(hash->handleSet);
  rbFreeBlocks(hash->allocatedBlocks);
  rbPtrArrayDelete(hash->pooledHandles);
  hash->table = nullptr;
  hash->filledSlots = nullptr;
  hash->handleSet = nullptr;
  hash->allocatedBlocks = nullptr;
  hash->pooledHandles = nullptr;
  hash->pooledBins = nullptr;
}

static int rbHashCount(rbBroadphase* index) { return ((rbGridHash*)index)->handleSet->entries; }

static_assert(offsetof(rbGridHandle, entry) == 0, "handles begin with their entry");

static void rbHashForEach(rbBroadphase* index, rbBroadphaseEntryFunc func, void* data) {
  rbBroadphaseForEachRecordEntry(((rbGridHash*)index)->handleSet, func, data);
}

static bool rbHashContains(rbBroadphase* index, void* entry, rbHashValue key) {
  return rbKeyedSetFind(((rbGridHash*)index)->handleSet, key, entry) != nullptr;
}

static void rbHashInsert(rbBroadphase* index, void* entry, rbHashValue key) {
  rbGridHash* hash = (rbGridHash*)index;
  rbGridHandle* handle =
      (rbGridHandle*)rbKeyedSetInsert(hash->handleSet, key, entry, hash, rbHandleNew);
  rbHashHandle(hash, handle, hash->head.boundsSource(entry));
}

// Bins still pointing at the handle stay in their cells until a walk meets them.
static bool rbHashDetach(rbGridHash* hash, void* entry, rbHashValue key) {
  rbGridHandle* handle = (rbGridHandle*)rbKeyedSetRemove(hash->handleSet, key, entry);
  if (!handle) return false;
  handle->entry = nullptr;
  rbHandleRelease(hash, handle);
  return true;
}

static void rbHashRemove(rbBroadphase* index, void* entry, rbHashValue key) {
  rbHashDetach((rbGridHash*)index, entry, key);
}

static void rbHashRefreshEntry(rbBroadphase* index, void* entry, rbHashValue key) {
  if (rbHashDetach((rbGridHash*)index, entry, key)) rbHashInsert(index, entry, key);
}

static void rbRehashEach(void* element, void* data) {
  rbGridHash* hash = (rbGridHash*)data;
  rbGridHandle* handle = (rbGridHandle*)element;
  rbHashHandle(hash, handle, hash->head.boundsSource(handle->entry));
}

static void rbHashRefreshAll(rbBroadphase* index) {
  rbGridHash* hash = (rbGridHash*)index;
  rbClearTable(hash);
  rbKeyedSetForEach(hash->handleSet, rbRehashEach, hash);
}

struct rbCollideContext {
  rbGridHash* hash;
  rbBroadphasePairFunc func;
  void* data;
};

// Entries hashed earlier in this pass are already in the cells: query them, then join.
static void rbRehashAndQueryEach(void* element, void* data) {
  rbCollideContext* context = (rbCollideContext*)data;
  rbGridHash* hash = context->hash;
  rbGridHandle* handle = (rbGridHandle*)element;
  void* entry = handle->entry;
  const rbBounds box = hash->head.boundsSource(entry);
  const bool fresh = rbHandleIsFresh(handle);
  rbForEachBinOf(hash, box, [&](uint32_t idx) {
    if (rbCellHolds(hash->table[idx], handle, fresh)) return;
    rbHandleRetain(handle);
    rbQueryCell(hash, &hash->table[idx], entry, context->func, context->data, &box);
    rbCellPush(hash, idx, handle, box);
  });
  hash->stamp++;
}

static void rbHashRefreshAndCollide(rbBroadphase* index, rbBroadphasePairFunc func, void* data) {
  rbGridHash* hash = (rbGridHash*)index;
  rbClearTable(hash);
  rbCollideContext context = {hash, func, data};
  rbKeyedSetForEach(hash->handleSet, rbRehashAndQueryEach, &context);
  rbBroadphaseCollideStatic(index, hash->head.staticIndex, func, data);
}

static void rbHashQueryBounds(rbBroadphase* index, void* probe, rbBounds box,
                              rbBroadphaseQueryFunc func, void* data) {
  rbGridHash* hash = (rbGridHash*)index;
  rbForEachBinOf(hash, box,
                 [&](uint32_t idx) { rbQueryCell(hash, &hash->table[idx], probe, func, data); });
  hash->stamp++;
}

// The walk along one axis, in cell units: the current cell, the step toward b, the fraction of
// the segment at which the next border is crossed, and the fraction one cell takes.
struct rbAxisWalk {
  uint32_t cell;
  uint32_t step;
  double next;
  double dt;
};

// With a zero extent the walk never crosses this axis. A start exactly on a border, walking
// toward lower cells, crosses it at once: the start cell's lower border is where it stands.
static rbAxisWalk rbAxisWalkStart(double a, double b) {
  bool up = b > a;
  double border = up ? std::floor(a + 1.0) - a : a - std::floor(a);
  double extent = rbFAbs(b - a);
  double dt = 1.0 / extent;
  return rbAxisWalk{(uint32_t)rbFloorInt(a), up ? 1u : (uint32_t)-1,
                    extent == 0.0 ? INFINITY : border * dt, dt};
}

// Moves to the next cell along the axis; returns the fraction at which it is entered.
static double rbAxisWalkStep(rbAxisWalk* walk) {
  double t = walk->next;
  walk->cell += walk->step;
  walk->next += walk->dt;
  return t;
}

// Walks the cells along the segment in order, lowering the exit fraction by the answers.
static void rbHashQuerySegment(rbBroadphase* index, void* probe, rbVec2 a, rbVec2 b, double exit,
                               rbBroadphaseSegmentFunc func, void* data) {
  rbGridHash* hash = (rbGridHash*)index;
  double dim = hash->cellSize;
  // A segment across at least as many cells as the table has bins would walk bins again and
  // again (without end once its length is not finite): every bin is visited once instead, and
  // the candidates' own tests keep the answers those of the walk.
  const double crossed = (rbFAbs(b.x - a.x) + rbFAbs(b.y - a.y)) / dim + 2.0;
  if (!(crossed < (double)hash->numCells)) {
    for (int32_t idx = 0; idx < hash->numCells; idx++)
      exit = rbFMin(exit, rbSegmentQueryCell(hash, &hash->table[idx], probe, func, data));
    hash->stamp++;
    return;
  }
  rbAxisWalk x = rbAxisWalkStart(a.x / dim, b.x / dim);
  rbAxisWalk y = rbAxisWalkStart(a.y / dim, b.y / dim);
  double t = 0.0;
  while (t < exit) {
    uint32_t idx = rbGridHashCellIndex((int)x.cell, (int)y.cell, hash->numCells);
    exit = rbFMin(exit, rbSegmentQueryCell(hash, &hash->table[idx], probe, func, data));
    t = y.next < x.next ? rbAxisWalkStep(&y) : rbAxisWalkStep(&x);
  }
  hash->stamp++;
}

const rbBroadphaseOps rbGridHashOps = {
    rbHashRelease,     rbHashCount,        rbHashForEach,
    rbHashContains,    rbHashInsert,       rbHashRemove,
    rbHashRefreshAll,  rbHashRefreshEntry, rbHashRefreshAndCollide,
    rbHashQueryBounds, rbHashQuerySegment,
};

const rbBroadphaseOps* rbGridHashGetOps() { return &rbGridHashOps; }

rbGridHash* rbGridHashConstruct(rbGridHash* hash, double cellSize, int cells,
                                rbBroadphase* staticIndex) {
  rbBroadphaseConstruct(&hash->head, &rbGridHashOps, rbShapeBoundsSource, staticIndex);
  hash->numCells = rbNextPrime(cells);
  hash->cellSize = cellSize;
  hash->table = (rbGridBin**)rbCalloc((size_t)hash->numCells, sizeof(rbGridBin*));
  hash->filledSlots = rbPtrArrayCreate();
  hash->filledOverflow = false;
  hash->handleSet = rbKeyedSetCreate(rbHandleEqual);
  hash->pooledBins = nullptr;
  hash->pooledHandles = rbPtrArrayCreate();
  hash->allocatedBlocks = rbPtrArrayCreate();
  hash->stamp = 1;
  return hash;
}

rbBroadphase* rbGridHashCreate(double cellSize, int cells, rbBroadphase* staticIndex) {
  rbGridHash* hash = (rbGridHash*)rbCalloc(1, sizeof(rbGridHash));
  return &rbGridHashConstruct(hash, cellSize, cells, staticIndex)->head;
}
