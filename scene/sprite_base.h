#pragma once
// Stand-in until the world's debug-drawable base lands.
#include <cstdint>
#include "foundation/checkable.h"
class SpriteBaseC : public CheckableC {
 public:
  uint8_t debugDraw = 0;
};
