#pragma once
// The outlines of the solid cells of a grid: one closed loop of cell corners round each solid
// region and one round each hole in it, neighbouring cells merged, so only the edges between a
// solid cell and an empty one (or the grid's border) remain. A light's occluder made of these
// casts its shadow from the region's far side only, where one made of every cell's own box would
// shadow its neighbours from their shared edges.
//
// Corners are in cell units with y down: corner (x, y) is the top-left corner of cell (x, y).
// Every loop goes round with the solid on its right as seen with y down (clockwise round a
// region, counter-clockwise round a hole), and holds only the corners where it turns. Two regions
// that touch at one corner only stay two loops.
//
// The work is one pass over the cells plus the loops' length.

#include <cstdint>
#include <span>
#include <vector>

struct GridCornerC {
  int x = 0;
  int y = 0;
  bool operator==(const GridCornerC&) const = default;
};

using GridLoopC = std::vector<GridCornerC>;

// `solid` holds width x height cells, row by row from the top; non-zero is solid.
std::vector<GridLoopC> TraceGridOutlines(int width, int height,
                                         std::span<const std::uint8_t> solid);
