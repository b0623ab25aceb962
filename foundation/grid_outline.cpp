#include "foundation/grid_outline.h"

#include <algorithm>
#include <cstddef>

namespace {

// Directions of an edge, clockwise from east (y down): turning right is the next one.
enum : std::uint8_t { kEast = 1, kSouth = 2, kWest = 4, kNorth = 8 };
constexpr int kStepX[] = {1, 0, -1, 0};
constexpr int kStepY[] = {0, 1, 0, -1};

int Turn(int direction, int by) { return (direction + by) & 3; }

}  // namespace

std::vector<GridLoopC> TraceGridOutlines(int width, int height,
                                         std::span<const std::uint8_t> solid) {
  std::vector<GridLoopC> loops;
  if (width <= 0 || height <= 0 ||
      solid.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return loops;
  }
  const std::size_t columns = static_cast<std::size_t>(width) + 1;
  const auto at = [&](int x, int y) {
    return static_cast<std::size_t>(y) * columns + static_cast<std::size_t>(x);
  };
  const auto filled = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < width && y < height &&
           solid[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)] != 0;
  };
  // The edges leaving each corner, as direction bits; each keeps the solid on its right.
  std::vector<std::uint8_t> leaving(columns * (static_cast<std::size_t>(height) + 1), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!filled(x, y)) continue;
      if (!filled(x, y - 1)) leaving[at(x, y)] |= kEast;
      if (!filled(x + 1, y)) leaving[at(x + 1, y)] |= kSouth;
      if (!filled(x, y + 1)) leaving[at(x + 1, y + 1)] |= kWest;
      if (!filled(x - 1, y)) leaving[at(x, y + 1)] |= kNorth;
    }
  }
  // Corners in reading order: a loop is first met at its top-left corner, which is one of its
  // turns, so every loop comes out starting there.
  for (int y = 0; y <= height; ++y) {
    for (int x = 0; x <= width; ++x) {
      while (leaving[at(x, y)] != 0) {
        int first = 0;
        while ((leaving[at(x, y)] & (1u << first)) == 0) ++first;
        leaving[at(x, y)] = static_cast<std::uint8_t>(leaving[at(x, y)] & ~(1u << first));
        GridLoopC loop;
        int cx = x + kStepX[first], cy = y + kStepY[first], direction = first;
        while (true) {
          const bool home = cx == x && cy == y;
          const unsigned out = leaving[at(cx, cy)] | (home ? 1u << first : 0u);
          // Where two regions touch at one corner there are two ways on; the right turn keeps
          // the region being walked apart from the other.
          int next = -1;
          for (int by : {1, 0, 3}) {
            if (out & (1u << Turn(direction, by))) {
              next = Turn(direction, by);
              break;
            }
          }
          if (next < 0) break;  // cannot happen: every corner has as many ways in as out
          if (next != direction) loop.push_back({cx, cy});
          if (home && next == first) break;
          leaving[at(cx, cy)] = static_cast<std::uint8_t>(leaving[at(cx, cy)] & ~(1u << next));
          direction = next;
          cx += kStepX[direction];
          cy += kStepY[direction];
        }
        if (!loop.empty()) std::rotate(loop.begin(), loop.end() - 1, loop.end());
        loops.push_back(std::move(loop));
      }
    }
  }
  return loops;
}
