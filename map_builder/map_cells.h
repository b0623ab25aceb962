#pragma once
// Where the editor puts a map's cells, in map pixels (x right, y down from the map's top-left
// corner): orthogonal cells in rows, isometric ones as a diamond, staggered and hexagonal ones
// in rows (or columns) every other one shifted by half a tile. The tiles drawn and the size the
// map reports both come from here.

#include "tiled/tiled_map.h"

// The bottom-left corner of cell (x, y), where its tile stands.
void MapCellBottomLeft(const TiledMapC& map, int x, int y, double& left, double& bottom);

struct MapPixelRectC {
  double left = 0, top = 0, width = 0, height = 0;
};

// What the map's cells cover, as the editor's picture of the map does: the map's cells, or an
// infinite map's those of the chunks its tile layers hold (layers without a tile take none).
// Tiles larger than their cells, objects and image layers may reach past it.
MapPixelRectC MapDrawnRect(const TiledMapC& map);
