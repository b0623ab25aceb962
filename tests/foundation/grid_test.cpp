// Grids turn world positions into cells for the walk grid, the spatial hash and the area grid.
// The cell-index rounding is deliberately "nearest boundary", so it is pinned at and around the
// boundaries; every range error must print its text and never touch memory outside the cells.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/grid.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

using CharGrid = GridC<char, GridPtrC<char>>;
using vptest::ErrorLogCapture;
using vptest::ErrorText;
using vptest::StdoutCapture;

namespace {

// (0, 0) to (100, 50) in 10 x 5 cells of 10 x 10.
CharGrid SmallGrid() {
  CharGrid grid;
  grid.Create(0, 0, 100, 50, 10, 5);
  return grid;
}

}  // namespace

TEST(Grid, Geometry) {
  CharGrid grid = SmallGrid();
  EXPECT_EQ(grid.totalCells, 50);
  EXPECT_EQ(grid.cellSizeX, 10.0f);
  EXPECT_EQ(grid.cellSizeY, 10.0f);
  EXPECT_EQ(grid.storage.cells.size(), 50u);
  EXPECT_EQ(grid.TranslateCoordinate(23), (CellCoordC{3, 2}));
  EXPECT_EQ(grid.GetCellPosition(23), (Vector2{30, 20}));
  EXPECT_EQ(grid.GetCellPosition(3, 2), (Vector2{30, 20}));
}

TEST(Grid, CellIndexAtPositionRoundsToNearestBoundary) {
  const CharGrid grid = SmallGrid();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float px, py;
    int x, y;
  };
  const Case cases[] = {
      {5, 5, 1, 1},        // the middle of cell (0, 0) rounds up to boundary 1
      {4.9f, 4.9f, 0, 0},  // just below the half
      {14.9f, 0, 1, 0},
      {15, 0, 2, 0},
      {-20, 3, 0, 0},  // left of the grid
      {99, 49, 9, 4},  // the last boundary clamps to the last cell
      {85, 0, 9, 0},
      {84.9f, 0, 8, 0},
      {75, 0, 8, 0},
      {1e6f, 1e6f, 9, 4},
      // Nothing unrepresentable reaches the conversion to int.
      {NAN, NAN, 0, 0},
      {inf, -inf, 9, 0},
      {-inf, inf, 0, 4},
      {-3e38f, 3e38f, 0, 4},
  };
  for (const Case& c : cases) {
    Vector2 cell{-7, -7};
    EXPECT_EQ(grid.GetCellIndexAtPosition(c.px, c.py, cell), c.x + 10 * c.y) << c.px << "," << c.py;
    EXPECT_EQ(cell, (Vector2{static_cast<float>(c.x), static_cast<float>(c.y)}));
  }
}

TEST(Grid, SetResolutionRejectsEmptyCounts) {
  ErrorLogCapture log;
  CharGrid grid = SmallGrid();
  StdoutCapture out;
  grid.SetResolution(0, 5);
  grid.SetResolution(70000, 70000);  // more cells than an int counts
  EXPECT_EQ(out.Text(),
            "ERROR: cannot set grid resolution to: 0, 5\n"
            "ERROR: cannot set grid resolution to: 70000, 70000\n");
  EXPECT_EQ(grid.countX, 10);
  EXPECT_EQ(grid.countY, 5);
  EXPECT_EQ(grid.totalCells, 50);
  EXPECT_EQ(grid.cellSizeX, 10.0f);
}

TEST(Grid, RangeErrors) {
  ErrorLogCapture log;
  CharGrid grid = SmallGrid();
  grid.storage.cells[0] = 5;
  StdoutCapture out;
  EXPECT_EQ(&grid.GetCellData(50), &grid.storage.cells[0]);  // reports, gives the first cell
  EXPECT_EQ(grid.TranslateCoordinate(-1), (CellCoordC{-1, 0}));
  EXPECT_EQ(grid.GetCellPosition(-1, 7), (Vector2{-10, 70}));
  EXPECT_EQ(grid.GetCellDataAt(10, 0), 5);  // outside: the first cell
  grid.SetDataAtCell(-1, -1);
  grid.SetDataAtCell(0, 5);
  const std::string name = "GridC<char,class GridPtrC<char> >::";
  std::string expected =
      ErrorText(name + "GetCellData", " cell index out of range in GetCellData: 50") +
      ErrorText("DatalessGridC::TranslateCoordinate",
                " grid index out of range in TranslateCoordinate: -1") +
      "\tERROR: x coordinate out of bounds in GetCellPosition: -1\n"
      "\tERROR: y coordinate out of bounds in GetCellPosition: 7\n"
      "\tERROR: x coordinate out of bounds in GetCellPosition: 10\n";
  if (kChecked)
    expected += ErrorText(name + "SetDataAtCell", " attempted to access out of range x value: -1") +
                ErrorText(name + "SetDataAtCell", " attempted to access out of range y value: 5");
  EXPECT_EQ(out.Text(), expected);
  for (std::size_t i = 1; i < grid.storage.cells.size(); ++i) EXPECT_EQ(grid.storage.cells[i], 0);
}

TEST(Grid, CellPositionByIndexOutOfRangeReportsTwice) {
  ErrorLogCapture log;
  CharGrid grid = SmallGrid();
  StdoutCapture out;
  EXPECT_EQ(grid.GetCellPosition(50), (Vector2{0, 50}));
  EXPECT_EQ(out.Text(), "\tERROR: index out of bounds in GetCellPosition: 50\n" +
                            ErrorText("DatalessGridC::TranslateCoordinate",
                                      " grid index out of range in TranslateCoordinate: 50"));
}

TEST(Grid, FillRegionIsHalfOpen) {
  CharGrid grid = SmallGrid();
  grid.FillRegion(2, 2, 4, 3);
  grid.FillRegion(4, 3, 2, 2);  // reversed: nothing
  std::vector<int> marked;
  for (int i = 0; i < grid.totalCells; ++i)
    if (grid.GetCellData(i) == 1) marked.push_back(i);
  EXPECT_EQ(marked, (std::vector<int>{22, 23}));
  // Cells hanging over the edge are reported and skipped.
  StdoutCapture out;
  grid.FillRegion(9, 4, 11, 5);
  EXPECT_EQ(grid.GetCellDataAt(9, 4), 1);
  EXPECT_EQ(out.Text(), "\tERROR: x coordinate out of bounds in GetCellPosition: 10\n");
}

TEST(Grid, ForEachCellInRangeVisitsRowsOutermost) {
  CharGrid grid = SmallGrid();
  std::vector<CellCoordC> visited;
  grid.ForEachCellInRange(1, 1, 3, 3, [&](char& cell, int x, int y) {
    cell = 1;
    visited.push_back({x, y});
  });
  EXPECT_EQ(visited, (std::vector<CellCoordC>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
  EXPECT_EQ(grid.GetCellDataAt(2, 2), 1);
}

TEST(Grid, SecondCreateAppendsAfterTheOldCells) {
  ErrorLogCapture log;
  CharGrid grid;
  grid.Create(0, 0, 10, 10, 2, 2);
  grid.SetDataAtCell(1, 1);
  StdoutCapture out;
  grid.Create(0, 0, 30, 30, 3, 3);
  EXPECT_EQ(out.Text(), ErrorText("GridC<char,class GridPtrC<char> >::Create",
                                  " grid has already been created and initialized!"));
  EXPECT_EQ(grid.storage.cells.size(), 13u);
  EXPECT_EQ(grid.storage.cells[3], 1);
  EXPECT_EQ(grid.totalCells, 9);
  EXPECT_EQ(grid.cellSizeX, 10.0f);
}

// A resolution raised without new cells leaves coordinates that pass the range test but lie
// beyond the storage: they must read and write a spare cell, not foreign memory.
TEST(Grid, AccessBeyondTheStorageStaysInside) {
  CharGrid grid;
  grid.Create(0, 0, 10, 10, 2, 2);
  grid.SetResolution(100, 100);
  grid.SetDataAtCell(99, 99);
  grid.FillRegion(50, 50, 60, 60);
  EXPECT_EQ(grid.GetCellDataAt(99, 99), 0);
  EXPECT_EQ(grid.GetCellData(9999), 0);
  EXPECT_EQ(grid.storage.cells, (std::vector<char>(4, 0)));
  CharGrid empty;  // no cells at all
  StdoutCapture out;
  EXPECT_EQ(empty.GetCellData(0), 0);
  EXPECT_EQ(empty.TranslateCoordinate(3), (CellCoordC{0, 0}));
}
