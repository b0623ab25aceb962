#pragma once
// A uniform grid over a world rectangle that indexes circles, so that a space can ask which of
// its entities lie near a circle and which parts of the grid changed since the last update.
//
// Entities live in slots that never move and are addressed by slot index; owners hold a counted
// handle per entity and write position and radius through it. Nothing is re-indexed until
// `Update`: an entity that did not change costs three float comparisons there, one that moved
// inside the same cell range costs no list edits. Each cell is a list of slot indices in which a
// deleted entry leaves a hole that the next insertion fills, so steady motion stops allocating
// once the lists have grown.
//
// No lock: even a query writes (the visited marks). The owning space serialises all calls.

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "foundation/checkable.h"
#include "foundation/free_entry_internal.h"
#include "foundation/grid.h"
#include "foundation/handle.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"

class SpatialEntityC : public CheckableC {
 public:
  // (cell index, position of this entity's slot index inside that cell's list)
  using CellEntryC = std::pair<int32_t, int32_t>;

  bool IsAlive() const { return alive; }
  uint32_t GetUniqueId() const { return uniqueId; }

  int32_t hostA = 0;
  int32_t hostB = 0;
  float x = 0.0f;
  float y = 0.0f;
  float radius = 0.0f;
  // What the last Update that handled the entity saw.
  float lastX = 0.0f;
  float lastY = 0.0f;
  float lastRadius = 0.0f;
  // Cells of the lower and upper corner at the last (re-)entry.
  int32_t firstCell = -1;
  int32_t lastCell = -1;
  uint32_t uniqueId = 0;
  bool alive = false;
  // Set by the owner to force re-entry at the next Update.
  bool changed = false;
  std::vector<CellEntryC> cellEntries;
};
VP_CLASS_NAME(SpatialEntityC)

// One cell of the hash: slot indices, kFreeEntry (-1) marking a hole left by a removal.
class GridVecAdaptC {
 public:
  std::vector<unsigned int> slots;
};
VP_CLASS_NAME(GridVecAdaptC)

// The filter a query applies to every candidate entity.
class ProxyTestFO {
 public:
  virtual ~ProxyTestFO() = default;
  virtual bool operator()(const SpatialEntityC& entity) const = 0;
};

// Accepts entities whose circle meets the query circle; touching counts.
class CircleProxyTestFO : public ProxyTestFO {
 public:
  CircleProxyTestFO(const Vector2* centre, float radius) : centre(centre), radius(radius) {}
  bool operator()(const SpatialEntityC& entity) const override {
    const float dx = centre->x - entity.x;
    const float dy = centre->y - entity.y;
    const float reach = radius + entity.radius;
    return dx * dx + dy * dy <= reach * reach;
  }

  const Vector2* centre;
  float radius;
};

// Bits added one at a time; every word is zeroed at once.
class GrowableBitsetC {
 public:
  void AddBit();
  // Out-of-range bits read as clear and ignore writes.
  bool Test(std::size_t bit) const {
    return bit < Size() && ((words[bit >> 6] >> (bit & 63)) & 1u) != 0;
  }
  void Set(std::size_t bit) {
    if (bit < Size()) words[bit >> 6] |= uint64_t{1} << (bit & 63);
  }
  void Reset(std::size_t bit) {
    if (bit < Size()) words[bit >> 6] &= ~(uint64_t{1} << (bit & 63));
  }
  void ZeroAll();
  void Clear() {
    words.clear();
    bitsInLastWord = 0;
  }
  std::size_t Size() const { return words.empty() ? 0 : (words.size() - 1) * 64 + bitsInLastWord; }

  std::vector<uint64_t> words;
  uint32_t bitsInLastWord = 0;
};

class SpatialHashC {
 public:
  using HandleT = HandleC<SpatialEntityC>;
  using GridT = GridC<GridVecAdaptC, GridPtrC<GridVecAdaptC>>;
  using HostPairC = std::pair<int32_t, int32_t>;

  SpatialHashC(int environmentIndex, std::string name)
      : name(std::move(name)), environmentIndex(environmentIndex) {}
  SpatialHashC(const SpatialHashC&) = delete;
  SpatialHashC& operator=(const SpatialHashC&) = delete;

  void Create(float minX, float minY, float maxX, float maxY, int cellsX, int cellsY);

  // The entity enters its cells at the next Update.
  HandleT CreateEntity(float radius, float x, float y, int32_t hostA, int32_t hostB);
  // A stale handle, or one of another hash, is refused and the hash left unchanged.
  void DeleteEntity(HandleT& handle);

  void Update();

  // Cell membership comes from the last Update; the circle test reads current positions.
  void QueryCircle(const Vector2& centre, float radius, std::vector<HostPairC>& result);
  bool IsRegionDirty(const Vector2& point, float halfSize) const;

  // Empties the hash (no cells left); Create sets it up again.
  void Release();

  const std::string& GetName() const { return name; }
  const std::vector<SpatialEntityC>& GetEntities() const { return entities; }
  const std::vector<uint32_t>& GetHandleCounts() const { return handleCounts; }
  const GridT& GetGrid() const { return grid; }

 private:
  struct CellRangeC {
    int x0, y0, x1, y1;
  };
  bool HasCells() const {
    return grid.totalCells > 0 && grid.storage.cells.size() >= std::size_t(grid.totalCells);
  }
  CellRangeC CellsOf(float x0, float y0, float x1, float y1, int& lowIndex, int& highIndex) const;
  void RemoveFromCells(SpatialEntityC& entity);
  void MarkCellsChanged(const SpatialEntityC& entity);

  std::string name;
  GrowableBitsetC visited;
  GrowableBitsetC changedCells;
  std::vector<SpatialEntityC> entities;
  std::vector<uint32_t> handleCounts;
  GridT grid;
  int environmentIndex;
  std::deque<uint32_t> freeSlots;
};
