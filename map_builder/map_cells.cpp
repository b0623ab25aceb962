#include "map_builder/map_cells.h"

#include <algorithm>
#include <limits>

namespace {

// A cell of a staggered or hexagonal map as the editor places it: every other row (or column)
// shifted by half a tile, rows (columns) overlapping by half a tile less a hexagon's flat side.
// A staggered map is a hexagonal one whose sides have no length. Tile sizes are taken even.
void StaggeredCell(const TiledMapC& map, int x, int y, double& left, double& bottom) {
  const int tileWidth = map.tileWidth & ~1, tileHeight = map.tileHeight & ~1;
  const bool hex = map.orientation == TiledOrientationE::kHexagonal;
  const int sideX = hex && map.staggerX ? map.hexSideLength : 0;
  const int sideY = hex && !map.staggerX ? map.hexSideLength : 0;
  const int columnWidth = (tileWidth - sideX) / 2 + sideX;
  const int rowHeight = (tileHeight - sideY) / 2 + sideY;
  const auto shifted = [&](int index) { return ((index & 1) != 0) != map.staggerEven; };
  if (map.staggerX) {
    left = static_cast<double>(x) * columnWidth;
    bottom = static_cast<double>(y) * (tileHeight + sideY) + (shifted(x) ? rowHeight : 0);
  } else {
    left = static_cast<double>(x) * (tileWidth + sideX) + (shifted(y) ? columnWidth : 0);
    bottom = static_cast<double>(y) * rowHeight;
  }
  bottom += map.tileHeight;
}

}  // namespace

void MapCellBottomLeft(const TiledMapC& map, int x, int y, double& left, double& bottom) {
  switch (map.orientation) {
    case TiledOrientationE::kIsometric:
      // In doubles: cells times tile sizes pass an int's range on the largest maps.
      left = (static_cast<double>(x) - y) * map.tileWidth / 2.0 +
             (map.height - 1.0) * map.tileWidth / 2.0;
      bottom = (static_cast<double>(x) + y + 2) * map.tileHeight / 2.0;
      return;
    case TiledOrientationE::kStaggered:
    case TiledOrientationE::kHexagonal: StaggeredCell(map, x, y, left, bottom); return;
    case TiledOrientationE::kOrthogonal:
      left = static_cast<double>(x) * map.tileWidth;
      bottom = static_cast<double>(y + 1) * map.tileHeight;
      return;
  }
}

MapPixelRectC MapDrawnRect(const TiledMapC& map) {
  // The cells' rectangle, [x0, x1) x [y0, y1).
  long long x0 = 0, y0 = 0, x1 = map.width, y1 = map.height;
  if (map.infinite) {
    x0 = y0 = std::numeric_limits<long long>::max();
    x1 = y1 = std::numeric_limits<long long>::min();
    for (const TiledLayerC& layer : map.layers) {
      const bool holdsTiles = std::any_of(layer.gids.begin(), layer.gids.end(),
                                          [](std::uint32_t gid) { return TiledGidTile(gid) != 0; });
      if (layer.kind != TiledLayerKindE::kTiles || !holdsTiles) continue;
      x0 = std::min<long long>(x0, layer.originX), y0 = std::min<long long>(y0, layer.originY);
      x1 = std::max<long long>(x1, layer.originX + static_cast<long long>(layer.width));
      y1 = std::max<long long>(y1, layer.originY + static_cast<long long>(layer.height));
    }
  }
  if (x0 >= x1 || y0 >= y1) return {};
  // The extreme cells lie at the rectangle's first and last two rows and columns (two, for the
  // shifted ones of staggered maps).
  double left = std::numeric_limits<double>::max(), top = left;
  double right = std::numeric_limits<double>::lowest(), bottom = right;
  for (const long long x : {x0, x0 + 1, x1 - 2, x1 - 1}) {
    for (const long long y : {y0, y0 + 1, y1 - 2, y1 - 1}) {
      if (x < x0 || x >= x1 || y < y0 || y >= y1) continue;
      double cellLeft = 0, cellBottom = 0;
      MapCellBottomLeft(map, static_cast<int>(x), static_cast<int>(y), cellLeft, cellBottom);
      left = std::min(left, cellLeft), right = std::max(right, cellLeft + map.tileWidth);
      top = std::min(top, cellBottom - map.tileHeight), bottom = std::max(bottom, cellBottom);
    }
  }
  return {left, top, right - left, bottom - top};
}
