#pragma once
// A colour of four floats as the lighting passes read it (red, green, blue, alpha).

struct RgbaC {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
};

inline bool operator==(const RgbaC& x, const RgbaC& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
