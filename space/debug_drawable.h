#pragma once
// The base of the components and resources that can draw themselves for debugging (sprites,
// lights, projection shapes, collision shapes, sound emitters): a check word and a flag that
// scripts switch.

#include <cstdint>

#include "foundation/checkable.h"

class DebugDrawableC : public CheckableC {
 public:
  uint8_t debugDraw = 0;
};
