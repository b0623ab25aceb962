#include "foundation/scalar.h"

#include <cmath>
#include <limits>

int RoundToInt(float x) {
  // 2^31 is exactly representable; anything at or beyond it (or NaN) cannot convert.
  constexpr float kLimit = 2147483648.0f;
  if (std::isnan(x)) return 0;
  if (x >= kLimit) return std::numeric_limits<int>::max();
  if (x <= -kLimit) return std::numeric_limits<int>::min();
  return x >= 0.0f ? static_cast<int>(x + 0.5f) : static_cast<int>(x - 0.5f);
}

double MaxDouble(double a, double b) { return a > b ? a : b; }

float TangentFloat(float angle) { return static_cast<float>(std::tan(static_cast<double>(angle))); }
