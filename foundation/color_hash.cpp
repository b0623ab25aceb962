/*
 * Mixes the integer's bits, takes the low three bytes as red, green and blue, and scales them so
 * the largest becomes 1.
 */
#include "foundation/color_hash.h"

std::array<double, 3> HashIntegerToColor(unsigned int value) {
  // Robert Jenkins' 32-bit integer mix.
  unsigned int h = value;
  h = (h + 0x7ed55d16u) + (h << 12);
  h = (h ^ 0xc761c23cu) ^ (h >> 19);
  h = (h + 0x165667b1u) + (h << 5);
  h = (h + 0xd3a2646cu) ^ (h << 9);
  h = (h + 0xfd7046c5u) + (h << 3);
  h = (h ^ 0xb55a4f09u) ^ (h >> 16);
  std::array<double, 3> c = {static_cast<double>(h & 0xffu), static_cast<double>((h >> 8) & 0xffu),
                             static_cast<double>((h >> 16) & 0xffu)};
  double m = c[0];
  if (c[1] > m) m = c[1];
  if (c[2] > m) m = c[2];
  // An all-zero triple is returned unscaled, which avoids dividing by zero.
  if (m == 0.0) return c;
  for (double& component : c) component /= m;
  return c;
}
