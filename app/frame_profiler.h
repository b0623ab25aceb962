#pragma once
// The frame profiler: where the last 240 frames' time went, drawn over the frame as stacked bars
// (the script phase, each area worker's work, render submission, the present with its wait) with
// the current frame's numbers and the memory in use beside them. Its figures are the frame
// phases that the frame step already counts (foundation/frame_phases.h), which the main loop
// reads at the end of each frame only while the overlay is shown: hidden, it costs the frame one
// test.
//
// The workers run beside the present, each on its own thread, so a bar can stand above the frame
// time (the white mark) when they use more than the main thread waited.

#include <array>
#include <cstdint>
#include <string>

#include "foundation/frame_phases.h"
#include "platform/os/input.h"
#include "space/debug_shapes.h"

class GraphicsDevC;
class InputDriverC;
class TextDrawC;

// The parts of a frame, bottom of the bar first.
enum class ProfiledPartE : uint8_t {
  kScript,
  kSpriteSound,
  kParticleNav,
  kLightEvent,
  kPhysics,
  kRenderSubmission,
  kPresent,
  kCount
};
inline constexpr int kProfiledPartCount = static_cast<int>(ProfiledPartE::kCount);

struct ProfiledFrameC {
  std::array<float, kProfiledPartCount> ms{};
  float frameMs = 0.0f;  // wall time from the end of the frame before
};

struct MemoryInUseC {
  double heapMB = 0.0;      // what the allocator has handed out and not had back
  double residentMB = 0.0;  // the process's pages in memory, the driver's included
};
MemoryInUseC ReadMemoryInUse();

// The screen rectangle of the bars, in pixels from the top left.
struct ProfilerBoxC {
  int left = 0, top = 0, width = 0, height = 0;
};

class FrameProfilerC {
 public:
  static constexpr int kFrames = 240;
  static constexpr int kBarWidth = 2;
  static constexpr int kBoxHeight = 150;
  static constexpr float kBoxMs = 40.0f;  // the time the box's height stands for

  void Clear();
  void AddFrame(const ProfiledFrameC& frame);
  int Count() const { return count_; }
  // 0 is the oldest frame kept, Count() - 1 the newest.
  const ProfiledFrameC& Frame(int i) const;

  static ProfilerBoxC Box(int screenWidth, int screenHeight);
  // The box, its 16.7 and 33.3 ms lines, one bar a frame and each frame's time, in the screen
  // coordinates of ScreenCamera (x right, y up, one unit a pixel).
  void QueueBars(DebugShapeQueueC& shapes, int screenWidth, int screenHeight) const;
  // The newest frame's numbers, each in its part's colour, and the memory, right of the box.
  void QueueNumbers(TextDrawC& texts, int screenWidth, int screenHeight,
                    const MemoryInUseC& memory) const;

 private:
  std::array<ProfiledFrameC, kFrames> frames_{};
  int next_ = 0;
  int count_ = 0;
};

// The process-wide profiler. Enabled by "Config.lua"'s frameProfiler (editor mode by default),
// its key shows and hides it; it starts hidden.
void SetFrameProfilerEnabled(bool on);
bool GetFrameProfilerEnabled();
bool GetFrameProfilerShown();
// What the key does, for benchmarks: shown, it starts from an empty history.
void SetFrameProfilerShown(bool shown);
FrameProfilerC& GetFrameProfiler();

// The key that shows and hides the profiler (F5 pauses, F6 closes errors, F7 reloads).
inline constexpr int kProfilerKey = os::vk::kF8;

// A frame's figures from its phases.
ProfiledFrameC ProfiledFrameOf(const FramePhaseSpanC& span);
// At the end of every frame on the main thread: the key, then, while shown, the frame's phases
// (null when they were not read). The frame that shows or hides it adds none.
void EndProfiledFrame(InputDriverC& input, const FramePhaseSpanC* frame);
// Over the back buffer after the screen pass, while shown.
void DrawFrameProfiler(GraphicsDevC& device, int screenWidth, int screenHeight);
