#pragma once
// CPU time spent in the parts of a frame, per thread that ran them, summed over the run. The
// frame step and the sprite worker add to it; benchmarks read and reset it around their frames.
// Each scope costs two reads of the thread's CPU clock, so it stays on in every build.

#include <cstdint>

enum class FramePhaseE : uint8_t {
  kScript,        // the areas' script phase (main thread)
  kSpriteUpdate,  // the sprite space's update (sprite worker)
  kDrawList,      // building the draw list (sprite worker)
  kRender,        // render passes, screen pass and present (main thread)
  kWorkers,       // releasing the areas' workers and waiting for them (main thread)
  kCount
};

// Nanoseconds of thread CPU time added to `phase` since the last reset.
uint64_t GetFramePhaseNanoseconds(FramePhaseE phase);
void ResetFramePhases();

// Adds the calling thread's CPU time between construction and destruction to one phase.
class FramePhaseScopeC {
 public:
  explicit FramePhaseScopeC(FramePhaseE phase);
  ~FramePhaseScopeC();
  FramePhaseScopeC(const FramePhaseScopeC&) = delete;
  FramePhaseScopeC& operator=(const FramePhaseScopeC&) = delete;

 private:
  FramePhaseE phase_;
  uint64_t start_;
};
