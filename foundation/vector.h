#pragma once
// Single-precision vector values. The message streams print Vector2; the rest of the toolkit
// builds on these.

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;
};
