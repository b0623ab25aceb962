#include "foundation/scalar.h"

#include <cmath>
#include <limits>

int TruncateToIntClamped(double value) {
  int out = 0;
  if (TruncateToInt(value, out) || std::isnan(value)) return out;
  return value > 0.0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

int RoundToInt(float x) {
  // The half is added in float, as it always was, so the same floats round up.
  return TruncateToIntClamped(x >= 0.0f ? x + 0.5f : x - 0.5f);
}

double MaxDouble(double a, double b) { return a > b ? a : b; }

float TangentFloat(float angle) { return static_cast<float>(std::tan(static_cast<double>(angle))); }
