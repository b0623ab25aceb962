#pragma once
// Where foundation code draws its debug lines. The scene's debug-shape queue implements it; the
// foundation never sees the queue itself.

class DebugLineSinkC {
 public:
  virtual void PushDebugLine(float x1, float y1, float x2, float y2, float r, float g, float b,
                             float a) = 0;

 protected:
  ~DebugLineSinkC() = default;
};
