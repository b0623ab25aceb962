// Outlines of a grid's solid cells: neighbouring cells merge into one loop per region and one per
// hole, each going round with the solid on its right (y down) and keeping only its turns; regions
// that touch at a corner stay apart.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/grid_outline.h"

namespace {

struct GridC {
  int width = 0, height = 0;
  std::vector<std::uint8_t> cells;
  bool Solid(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && cells[std::size_t(y) * width + x] != 0;
  }
};

// Rows of '#' (solid) and '.' (empty), top first.
GridC Parse(const std::vector<std::string>& rows) {
  GridC grid;
  grid.height = int(rows.size());
  grid.width = rows.empty() ? 0 : int(rows[0].size());
  for (const std::string& row : rows)
    for (char c : row) grid.cells.push_back(c == '#');
  return grid;
}

std::vector<GridLoopC> Trace(const GridC& grid) {
  return TraceGridOutlines(grid.width, grid.height, grid.cells);
}

// What every tracing must be: loops of turns only, each unit step with a solid cell on its right
// and an empty one (or the border) on its left, no corner twice in a loop but where two regions
// meet, and areas (regions positive, holes negative) adding up to the solid cells.
void ExpectOutlines(const GridC& grid, const std::vector<GridLoopC>& loops) {
  long twiceArea = 0;
  int solid = 0;
  for (std::uint8_t cell : grid.cells) solid += cell != 0;
  for (const GridLoopC& loop : loops) {
    ASSERT_GE(loop.size(), 4u);
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const GridCornerC& a = loop[i];
      const GridCornerC& b = loop[(i + 1) % loop.size()];
      const GridCornerC& c = loop[(i + 2) % loop.size()];
      twiceArea += long(a.x) * b.y - long(b.x) * a.y;
      ASSERT_TRUE((a.x == b.x) != (a.y == b.y)) << "an edge along the grid";
      const bool straight = (a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y);
      EXPECT_FALSE(straight) << "only turns are kept";
      const int dx = (b.x > a.x) - (b.x < a.x), dy = (b.y > a.y) - (b.y < a.y);
      for (int x = a.x, y = a.y; x != b.x || y != b.y; x += dx, y += dy) {
        // The cells either side of the unit step from corner (x, y), y down: facing east the
        // right hand points south, so the cell below is on the right; and so round.
        int rightX = x, rightY = y, leftX = x, leftY = y;
        if (dx > 0) leftY = y - 1;
        if (dy > 0) rightX = x - 1;
        if (dx < 0) rightX = leftX = x - 1, rightY = y - 1;
        if (dy < 0) rightY = leftY = y - 1, leftX = x - 1;
        EXPECT_TRUE(grid.Solid(rightX, rightY)) << x << "," << y;
        EXPECT_FALSE(grid.Solid(leftX, leftY)) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(twiceArea, 2L * solid);
}

TEST(GridOutlineTest, RegionsAndHolesAreTracedAsLoops) {
  using Loops = std::vector<GridLoopC>;
  const struct {
    const char* name;
    std::vector<std::string> rows;
    Loops loops;
  } cases[] = {
      {"empty", {"...", "..."}, {}},
      {"one cell", {"#"}, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
      // A platform of three tiles is one box, not three.
      {"row", {".....", ".###.", "....."}, {{{1, 1}, {4, 1}, {4, 2}, {1, 2}}}},
      {"L", {"#.", "##"}, {{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {0, 2}}}},
      {"ring",
       {"###", "#.#", "###"},
       {{{0, 0}, {3, 0}, {3, 3}, {0, 3}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}}},
      {"touching at a corner",
       {"#.", ".#"},
       {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}}},
      {"touching the other way",
       {".#", "#."},
       {{{1, 0}, {2, 0}, {2, 1}, {1, 1}}, {{0, 1}, {1, 1}, {1, 2}, {0, 2}}}},
      {"U", {"#.#", "###"}, {{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 0}, {3, 0}, {3, 2}, {0, 2}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GridC grid = Parse(c.rows);
    const Loops loops = Trace(grid);
    EXPECT_EQ(loops, c.loops);
    ExpectOutlines(grid, loops);
  }
}

// Random grids, some dense enough for holes and corner contacts everywhere.
TEST(GridOutlineTest, RandomGridsKeepTheOutlineRules) {
  std::srand(7);
  for (int round = 0; round < 300; ++round) {
    GridC grid;
    grid.width = 1 + std::rand() % 13;
    grid.height = 1 + std::rand() % 9;
    const int percent = 20 + std::rand() % 60;
    for (int i = 0; i < grid.width * grid.height; ++i)
      grid.cells.push_back(std::rand() % 100 < percent);
    SCOPED_TRACE(round);
    ExpectOutlines(grid, Trace(grid));
  }
}

TEST(GridOutlineTest, ShortOrEmptyInputTracesNothing) {
  const std::vector<std::uint8_t> three(3, 1);
  EXPECT_TRUE(TraceGridOutlines(2, 2, three).empty());
  EXPECT_TRUE(TraceGridOutlines(0, 5, three).empty());
  EXPECT_TRUE(TraceGridOutlines(-1, -1, three).empty());
}

}  // namespace
