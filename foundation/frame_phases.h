#pragma once
// Time spent in the parts of a frame, summed over the run. The frame step and the area's workers
// add to it; benchmarks read and reset it around their frames, and the frame profiler reads it
// before and after each frame it shows. Each scope costs two reads of a clock, so it stays on in
// every build. A phase is counted in the CPU time of the thread that runs it, except the
// present, where the waiting (for the GPU, for the display's refresh) is the point: it is counted
// in wall time.

#include <array>
#include <cstdint>

enum class FramePhaseE : uint8_t {
  kScript,        // the areas' script phase (main thread)
  kSpriteUpdate,  // the sprite space's update (sprite worker)
  kDrawList,      // building the draw list (sprite worker)
  kRender,        // render passes and the screen pass (main thread)
  kWorkers,       // releasing the areas' workers and waiting for them (main thread)
  // Each worker's whole work in a frame (the sprite worker's holds the sprite update and the
  // draw list above).
  kSpriteSoundWorker,
  kPhysicsWorker,
  kParticleNavWorker,
  kLightEventWorker,
  kPresent,  // the present and its wait (main thread, wall time)
  kCount
};

// Nanoseconds added to `phase` since the last reset.
uint64_t GetFramePhaseNanoseconds(FramePhaseE phase);
void ResetFramePhases();

// Adds the time between construction and destruction to one phase.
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

inline constexpr int kFramePhaseCount = static_cast<int>(FramePhaseE::kCount);

// What each phase added between two readings of the totals, and the wall time between them.
struct FramePhaseSpanC {
  std::array<uint64_t, kFramePhaseCount> nanoseconds{};
  uint64_t wallNanoseconds = 0;
  uint64_t Of(FramePhaseE phase) const { return nanoseconds[static_cast<int>(phase)]; }
};

// Reads every phase's total and the wall clock; read at the end of each frame, each Take is one
// frame. The main loop keeps the one sampler that the frame profiler and benchmarks share.
class FramePhaseSamplerC {
 public:
  bool IsStarted() const { return started_; }
  // The first reading: the next span begins here.
  void Start();
  void Stop() { started_ = false; }
  // The span since the reading before, which this reading replaces; only once started.
  FramePhaseSpanC Take();

 private:
  bool started_ = false;
  std::array<uint64_t, kFramePhaseCount> totals_{};
  uint64_t wall_ = 0;
};
