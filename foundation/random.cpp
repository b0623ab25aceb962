#include "foundation/random.h"

#include <cmath>
#include <cstdlib>

int RandomDraw() { return std::rand() >> 16; }

float RandomFloat(float a, float b) {
  const double t = RandomDraw() * (1.0 / 32768.0);
  // In double, b - a cannot overflow for any pair of finite floats.
  const float value = static_cast<float>(a + (static_cast<double>(b) - a) * t);
  if (a < b && value >= b) return std::nextafter(b, a);
  return value;
}

float RandomFloatInclusive(float a, float b) {
  if (a == b) return a;
  return static_cast<float>(a + RandomDraw() / (32767.0 / (static_cast<double>(b) - a)));
}
