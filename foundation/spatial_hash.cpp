/*
 * Keeps circles in a uniform grid. CreateEntity fills the oldest freed slot or appends one, and
 * the entity enters no cell until Update. Update compares each live entity with what it saw last
 * time and rewrites its cell entries only when the cell of its lower or upper corner changed.
 * Cells touched by any changed entity are marked in changedCells, which each Update clears first,
 * so IsRegionDirty sees only the latest Update. QueryCircle uses the visited bits to report an
 * entity that spans several cells once. DeleteEntity leaves holes in the cell lists and queues the
 * slot for reuse.
 */
#include "foundation/spatial_hash.h"

#include <algorithm>

#include "foundation/free_entry_internal.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "platform/os/console.h"

// A new word is opened when the last one is full, or when there is none yet (0 % 64 is 0): with 64
// bits in one word, the 65th call pushes a second word and counts one bit in it, so Size becomes
// 65.
void GrowableBitsetC::AddBit() {
  if (bitsInLastWord % 64 == 0) {
    words.push_back(0);
    bitsInLastWord = 0;
  }
  ++bitsInLastWord;
  Reset(Size() - 1);
}

void GrowableBitsetC::ZeroAll() { std::fill(words.begin(), words.end(), 0); }

void SpatialHashC::Create(float minX, float minY, float maxX, float maxY, int cellsX, int cellsY) {
  grid.Create(minX, minY, maxX, maxY, cellsX, cellsY);
  // A refused resolution leaves no cells, so it adds no marks either.
  const int added = grid.totalCells;
  // One change mark per cell, indexed by cell number as Update and IsRegionDirty read it.
  for (int i = 0; i < added; ++i) changedCells.AddBit();
}

SpatialHashC::HandleT SpatialHashC::CreateEntity(float radius, float x, float y, int32_t hostA,
                                                 int32_t hostB) {
  // Freed slots come off the front of the deque, so the slot freed earliest is reused first.
  const bool reuse = !freeSlots.empty();
  uint32_t slot;
  if (reuse) {
    slot = freeSlots.front();
    freeSlots.pop_front();
  } else {
    slot = static_cast<uint32_t>(entities.size());
  }

  SpatialEntityC entity;
  entity.hostA = hostA;
  entity.hostB = hostB;
  entity.uniqueId = GetNewUniqueId(environmentIndex);
  entity.alive = true;

  // A reused slot only gets its handle count back to 0; a new slot also appends a visited bit, so
  // the bitset keeps one bit per slot.
  if (reuse) {
    entities[slot] = std::move(entity);
    handleCounts[slot] = 0;
  } else {
    visited.AddBit();
    entities.push_back(std::move(entity));
    handleCounts.push_back(0);
  }
  SpatialEntityC& stored = entities[slot];
  stored.x = x;
  stored.y = y;
  stored.radius = radius;
  visited.Reset(slot);
  return HandleT(slot, stored.uniqueId, &handleCounts, &entities);
}

void SpatialHashC::RemoveFromCells(SpatialEntityC& entity) {
  // Holes are written instead of erasing, so the positions other entities recorded in the same
  // lists stay valid.
  for (const auto& [cell, position] : entity.cellEntries) {
    // Entries always name live cells; the bounds only guard against a hash set up twice.
    if (cell < 0 || std::size_t(cell) >= grid.storage.cells.size()) continue;
    std::vector<unsigned int>& slots = grid.storage.cells[std::size_t(cell)].slots;
    if (position >= 0 && std::size_t(position) < slots.size())
      slots[std::size_t(position)] = kFreeEntry;
  }
  entity.cellEntries.clear();
}

void SpatialHashC::DeleteEntity(HandleT& handle) {
  // A handle of another hash may be valid there; its index means nothing here.
  if (!handle.IsValid() || handle.slots != &entities || handle.counts != &handleCounts) {
    if constexpr (kChecked) {
      ReportError(VP_METHOD("SpatialHashC::DeleteEntity"),
                  " attempted to delete an invalid handle in SpatialHashC::DeleteEntity. "
                  "HASHNAME: ",
                  name);
      os::PauseForUser();
    }
    return;
  }
  const uint32_t slot = handle.index;
  // The count only decides the report; the entity is removed either way.
  if (kChecked && handleCounts[slot] > 1) {
    ReportWarning(VP_METHOD("SpatialHashC::DeleteEntity"),
                  " deleting spatial hash object with lingering references in the program. Make "
                  "sure all handles to an object are deleted before deleting the object!. "
                  "HASHNAME: ",
                  name);
    os::PauseForUser();
  }
  SpatialEntityC& entity = entities[slot];
  RemoveFromCells(entity);
  // A dead entity is skipped by Update and not reported by Release; its other fields stay until
  // the slot is reused.
  entity.alive = false;
  freeSlots.push_back(slot);
  handle.Invalidate();
}

// Gives the column and row bounds of the cells holding the two corners, plus their cell numbers
// through lowIndex and highIndex, which Update compares with firstCell and lastCell.
SpatialHashC::CellRangeC SpatialHashC::CellsOf(float x0, float y0, float x1, float y1,
                                               int& lowIndex, int& highIndex) const {
  // The grid clamps before it converts, so NaN, infinite and huge corners land on border cells.
  Vector2 low, high;
  lowIndex = grid.GetCellIndexAtPosition(x0, y0, low);
  highIndex = grid.GetCellIndexAtPosition(x1, y1, high);
  return {static_cast<int>(low.x), static_cast<int>(low.y), static_cast<int>(high.x),
          static_cast<int>(high.y)};
}

void SpatialHashC::MarkCellsChanged(const SpatialEntityC& entity) {
  for (const auto& entry : entity.cellEntries) changedCells.Set(std::size_t(entry.first));
}

void SpatialHashC::Update() {
  changedCells.ZeroAll();
  if (!HasCells()) return;
  for (std::size_t slot = 0; slot < entities.size(); ++slot) {
    SpatialEntityC& entity = entities[slot];
    if (!entity.alive) continue;
    if (entity.x == entity.lastX && entity.y == entity.lastY &&
        entity.radius == entity.lastRadius && !entity.changed)
      continue;

    // The old cells are marked even if the entity stays in them, so a move inside the same cells
    // still makes those cells dirty.
    MarkCellsChanged(entity);
    int lowIndex, highIndex;
    const CellRangeC range =
        CellsOf(entity.x - entity.radius, entity.y - entity.radius, entity.x + entity.radius,
                entity.y + entity.radius, lowIndex, highIndex);
    // The two corner cells fix the whole rectangle of cells, so equal corners mean the lists are
    // already right and are left alone.
    if (lowIndex != entity.firstCell || highIndex != entity.lastCell) {
      RemoveFromCells(entity);
      for (int row = range.y0; row <= range.y1; ++row)
        for (int column = range.x0; column <= range.x1; ++column) {
          // Cells are numbered row by row: with countX 10, column 3 of row 2 is cell 23.
          const int cell = row * grid.countX + column;
          const unsigned int position = StoreInFreeEntry(
              grid.storage.cells[std::size_t(cell)].slots, static_cast<unsigned int>(slot));
          entity.cellEntries.emplace_back(cell, static_cast<int32_t>(position));
        }
      entity.firstCell = lowIndex;
      entity.lastCell = highIndex;
      // The cells just entered are marked too, so cells that were left and cells that were entered
      // both read as dirty.
      MarkCellsChanged(entity);
    }
    // This is recorded even when the cells stayed the same, so the next Update compares against
    // this position.
    entity.lastX = entity.x;
    entity.lastY = entity.y;
    entity.lastRadius = entity.radius;
    entity.changed = false;
  }
}

void SpatialHashC::QueryCircle(const Vector2& centre, float radius,
                               std::vector<HostPairC>& result) {
  result.clear();
  if (!HasCells()) return;
  int lowIndex, highIndex;
  const CellRangeC range = CellsOf(centre.x - radius, centre.y - radius, centre.x + radius,
                                   centre.y + radius, lowIndex, highIndex);
  const CircleProxyTestFO test(&centre, radius);
  const ProxyTestFO& filter = test;
  for (int row = range.y0; row <= range.y1; ++row)
    for (int column = range.x0; column <= range.x1; ++column) {
      const auto& slots = grid.storage.cells[std::size_t(row * grid.countX + column)].slots;
      for (const unsigned int slot : slots) {
        // An entity that spans several cells appears in each of their lists; the visited bit lets
        // it be tested once per query.
        if (slot == kFreeEntry || visited.Test(slot)) continue;
        visited.Set(slot);
        const SpatialEntityC& entity = entities[slot];
        if (filter(entity)) result.emplace_back(entity.hostA, entity.hostB);
      }
    }
  // Every visited bit is cleared so the next query starts from no marks.
  visited.ZeroAll();
}

// True if any cell under the square point ± halfSize was marked by the last Update.
bool SpatialHashC::IsRegionDirty(const Vector2& point, float halfSize) const {
  if (!HasCells()) return false;
  int lowIndex, highIndex;
  const CellRangeC range = CellsOf(point.x - halfSize, point.y - halfSize, point.x + halfSize,
                                   point.y + halfSize, lowIndex, highIndex);
  for (int row = range.y0; row <= range.y1; ++row)
    for (int column = range.x0; column <= range.x1; ++column)
      if (changedCells.Test(std::size_t(row * grid.countX + column))) return true;
  return false;
}

void SpatialHashC::Release() {
  if constexpr (kChecked) {
    // There is one warning and one pause per entity still alive; the hash is emptied regardless.
    for (const SpatialEntityC& entity : entities) {
      if (!entity.alive) continue;
      ReportWarning(VP_METHOD("SpatialHashC::Release"),
                    "releasing spatial hash with lingering references to external hash entities. "
                    "HASHNAME: ",
                    name);
      os::PauseForUser();
    }
  }
  freeSlots.clear();
  // A fresh grid, not just empty cells: the next Create must start from no resolution at all.
  grid = GridT{};
  visited.Clear();
  entities.clear();
  handleCounts.clear();
}
