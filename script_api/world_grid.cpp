/*
 * Builds one process-wide grid the first time it is asked for, and resets it to the start-up
 * values. Both functions repeat the same numbers, so change them together.
 */
#include "script_api/world_grid.h"

DatalessGridC& WorldGrid() {
  static DatalessGridC grid = [] {
    DatalessGridC made;
    made.minX = -400.0f;
    made.minY = -160.0f;
    made.maxX = 400.0f;
    made.maxY = 160.0f;
    made.SetResolution(1600, 640);
    return made;
  }();
  return grid;
}

void ResetWorldGrid() {
  DatalessGridC& grid = WorldGrid();
  grid.minX = -400.0f;
  grid.minY = -160.0f;
  grid.maxX = 400.0f;
  grid.maxY = 160.0f;
  grid.SetResolution(1600, 640);
}
