#pragma once
// Grids over an axis-aligned world rectangle: DatalessGridC holds only the geometry (cell index
// <-> cell coordinates <-> world position), GridC<T,P> adds one value per cell in contiguous
// row-major storage (cell (x, y) is element y * countX + x).
//
// Range errors are reported and the operation goes on where its result is still defined, but no
// access ever leaves the storage: a cell outside it (or a grid without cells) reads and writes a
// spare cell that is reset before every such use.

#include <iostream>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"

struct CellCoordC {
  int x = 0;
  int y = 0;
  bool operator==(const CellCoordC&) const = default;
};

// One plain console line (the grids' coordinate messages carry their own leading tab).
template <class... Items>
void PrintGridMessage(const Items&... items) {
  StreamLockC lock(StreamMutex());
  (std::cout << ... << items) << std::endl;
}

class DatalessGridC {
 public:
  int totalCells = 0;
  float extentX = 0.0f;
  float extentY = 0.0f;
  float cellSizeX = 0.0f;
  float cellSizeY = 0.0f;
  float minX = 0.0f;
  float minY = 0.0f;
  float maxX = 0.0f;
  float maxY = 0.0f;
  int countX = 0;
  int countY = 0;

  // Sets the cell counts and recomputes extents and cell sizes from the current bounds, so the
  // bounds must be in place first. Counts below 1 (or whose product does not fit an int) are
  // reported and change nothing. Cell storage is not touched.
  void SetResolution(int w, int h);

  // (i mod countX, i / countX); an index outside the grid is reported and still translated.
  CellCoordC TranslateCoordinate(int i) const;

  // The lower corner of cell i.
  Vector2 GetCellPosition(int i) const;

  // The cell at the nearest cell boundary (not the containing cell: with 10 cells over 0..100,
  // 5 gives cell 1 and 4.9 cell 0), clamped into the grid; `cell` receives its coordinates.
  int GetCellIndexAtPosition(float px, float py, Vector2& cell) const;

 protected:
  bool InsideGrid(int x, int y) const { return x >= 0 && x < countX && y >= 0 && y < countY; }
  // Prints the coordinate messages for a cell outside the grid; true when inside.
  bool CheckCoordinates(int x, int y) const;
};

template <class T>
class GridPtrC {
 public:
  std::vector<T> cells;
};

template <class T>
struct TypeNameC<GridPtrC<T>> {
  static std::string Get() { return "class " + TemplateName("GridPtrC", {TypeName<T>()}); }
};

template <class T, class P = GridPtrC<T>>
class GridC : public DatalessGridC {
 public:
  using DatalessGridC::GetCellPosition;

  P storage;

  // Stores the bounds, sets the resolution and appends countX * countY fresh cells. A second call
  // is reported and goes on: the old cells stay in front of the new ones.
  void Create(float left, float bottom, float right, float top, int cellsX, int cellsY) {
    if (!storage.cells.empty())
      ReportError(MethodName("Create").c_str(), " grid has already been created and initialized!");
    minX = left;
    minY = bottom;
    maxX = right;
    maxY = top;
    totalCells = 0;
    SetResolution(cellsX, cellsY);
    storage.cells.resize(storage.cells.size() + static_cast<std::size_t>(totalCells));
  }

  // The lower corner of cell (x, y); coordinates outside the grid are reported and used as given.
  Vector2 GetCellPosition(int x, int y) const {
    CheckCoordinates(x, y);
    return {minX + static_cast<float>(x) * cellSizeX, minY + static_cast<float>(y) * cellSizeY};
  }

  T& GetCellDataAt(int x, int y) {
    if (!CheckCoordinates(x, y)) return FirstCell();
    return Cell(static_cast<long long>(y) * countX + x);
  }

  // Cell i; an index outside the grid is reported and gives the first cell.
  T& GetCellData(int i) {
    if (i < 0 || i >= totalCells) {
      ReportError(MethodName("GetCellData").c_str(),
                  " cell index out of range in GetCellData: ", i);
      return FirstCell();
    }
    return Cell(i);
  }

  // Marks cell (x, y) of a walk grid. Only x is reported when both are out of range.
  void SetDataAtCell(int x, int y) requires std::is_same_v<T, char> {
    if (x < 0 || x >= countX) {
      if (kChecked)
        ReportError(MethodName("SetDataAtCell").c_str(),
                    " attempted to access out of range x value: ", x);
      return;
    }
    if (y < 0 || y >= countY) {
      if (kChecked)
        ReportError(MethodName("SetDataAtCell").c_str(),
                    " attempted to access out of range y value: ", y);
      return;
    }
    Cell(static_cast<long long>(y) * countX + x) = 1;
  }

  // Marks every cell with x0 <= x < x1 and y0 <= y < y1, rows outermost; cells outside the grid
  // are reported and skipped.
  void FillRegion(int x0, int y0, int x1, int y1) requires std::is_same_v<T, char> {
    ForEachCellInRange(x0, y0, x1, y1, [](char& cell, int, int) { cell = 1; });
  }

  // Calls visitor(cell, x, y) over the same half-open rectangle in the same order.
  template <class Visitor>
  void ForEachCellInRange(int x0, int y0, int x1, int y1, Visitor&& visitor) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        if (!CheckCoordinates(x, y)) continue;
        visitor(Cell(static_cast<long long>(y) * countX + x), x, y);
      }
  }

  static std::string MethodName(const char* operation) {
    return TemplateMethodName<T, P>("GridC", operation);
  }

 private:
  T& Cell(long long index) {
    if (index < 0 || index >= static_cast<long long>(storage.cells.size())) return Spare();
    return storage.cells[static_cast<std::size_t>(index)];
  }
  T& FirstCell() { return storage.cells.empty() ? Spare() : storage.cells.front(); }
  T& Spare() {
    spare_ = T{};
    return spare_;
  }

  T spare_{};
};
