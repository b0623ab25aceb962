#include "foundation/grid.h"

#include <cmath>

namespace {

// The nearest whole number to v (halves away from zero), then clamped to [0, count - 1] with the
// low end applied first. v is bounded before the conversion, so NaN, infinities and huge
// positions land on the grid's edge instead of reaching an undefined conversion.
int NearestBoundary(float v, int count) {
  if (std::isnan(v)) v = 0.0f;
  const float high = static_cast<float>(count);
  if (v > high) v = high;
  if (v < -1.0f) v = -1.0f;
  int r = v >= 0.0f ? static_cast<int>(v + 0.5f) : static_cast<int>(v - 0.5f);
  if (r < 1) r = 0;
  if (r >= count - 1) r = count - 1;
  return r;
}

}  // namespace

void DatalessGridC::SetResolution(int w, int h) {
  const long long total = static_cast<long long>(w) * h;
  if (w <= 0 || h <= 0 || total > 2147483647LL) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: cannot set grid resolution to: " << w << ", " << h << std::endl;
    return;
  }
  countX = w;
  countY = h;
  totalCells = static_cast<int>(total);
  extentX = maxX - minX;
  extentY = maxY - minY;
  cellSizeX = extentX / static_cast<float>(countX);
  cellSizeY = extentY / static_cast<float>(countY);
}

CellCoordC DatalessGridC::TranslateCoordinate(int i) const {
  if (i < 0 || i >= totalCells)
    ReportError(VP_METHOD("DatalessGridC::TranslateCoordinate"),
                " grid index out of range in TranslateCoordinate: ", i);
  // A grid without a resolution has no rows to translate into.
  if (countX <= 0) return {};
  return {i % countX, i / countX};
}

Vector2 DatalessGridC::GetCellPosition(int i) const {
  if (i < 0 || i >= totalCells)
    PrintGridMessage("\tERROR: index out of bounds in GetCellPosition: ", i);
  const CellCoordC cell = TranslateCoordinate(i);
  return {minX + static_cast<float>(cell.x) * cellSizeX,
          minY + static_cast<float>(cell.y) * cellSizeY};
}

int DatalessGridC::GetCellIndexAtPosition(float px, float py, Vector2& cell) const {
  const int x = NearestBoundary(static_cast<float>(countX) * ((px - minX) / extentX), countX);
  const int y = NearestBoundary(static_cast<float>(countY) * ((py - minY) / extentY), countY);
  cell = {static_cast<float>(x), static_cast<float>(y)};
  return x + countX * y;
}

bool DatalessGridC::CheckCoordinates(int x, int y) const {
  if (x < 0 || x >= countX)
    PrintGridMessage("\tERROR: x coordinate out of bounds in GetCellPosition: ", x);
  if (y < 0 || y >= countY)
    PrintGridMessage("\tERROR: y coordinate out of bounds in GetCellPosition: ", y);
  return InsideGrid(x, y);
}
