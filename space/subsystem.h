#pragma once
// The base part of every area space: which area it serves, its debug-shape queue, its text
// queue and its debug-draw flag. The area gathers the queues of its spaces each frame on the
// main thread; a space pushes into its own queue only (on its worker or on the main thread).

#include <cstdint>

#include "space/debug_shapes.h"
#include "space/text_draw.h"

class MinimalSubsystemC {
 public:
  explicit MinimalSubsystemC(uint32_t areaIndex) : areaIndex(areaIndex) {}
  MinimalSubsystemC(const MinimalSubsystemC&) = delete;
  MinimalSubsystemC& operator=(const MinimalSubsystemC&) = delete;
  // Shapes not yet gathered by the area go with the space.
  ~MinimalSubsystemC() { ClearDebugShapes(debugShapes); }

  uint32_t GetAreaIndex() const { return areaIndex; }

  uint32_t areaIndex;
  DebugShapeQueueC debugShapes;
  TextDrawC textDraw;
  bool debugDraw = true;
};

// The space base that the collision space names besides the minimal one; it adds nothing.
class SubsystemC : public MinimalSubsystemC {
 public:
  using MinimalSubsystemC::MinimalSubsystemC;
};
