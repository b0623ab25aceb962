/*
 * Keeps one atomic nanosecond total per phase. Each FramePhaseScopeC adds its elapsed clock time
 * when it is destroyed. FramePhaseSamplerC turns successive readings of the totals into per-frame
 * spans.
 */
#include "foundation/frame_phases.h"

#include <time.h>

#include <atomic>

namespace {

// Relaxed atomics: adds from several threads never lose time, but they give readers no ordering
// with other memory.
std::atomic<uint64_t> gPhaseNanoseconds[static_cast<int>(FramePhaseE::kCount)];

clockid_t ClockOf(FramePhaseE phase) {
  // The constructor and the destructor must pick the same clock, because the start is subtracted
  // from the end reading.
  return phase == FramePhaseE::kPresent ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID;
}

uint64_t Nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  // Seconds are scaled by 1e9 before the nanoseconds are added; for example, 2 s and 500 ns give
  // 2000000500.
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

uint64_t GetFramePhaseNanoseconds(FramePhaseE phase) {
  return gPhaseNanoseconds[static_cast<int>(phase)].load(std::memory_order_relaxed);
}

void ResetFramePhases() {
  for (auto& total : gPhaseNanoseconds) total.store(0, std::memory_order_relaxed);
}

FramePhaseScopeC::FramePhaseScopeC(FramePhaseE phase)
    : phase_(phase), start_(Nanoseconds(ClockOf(phase))) {}

FramePhaseScopeC::~FramePhaseScopeC() {
  gPhaseNanoseconds[static_cast<int>(phase_)].fetch_add(Nanoseconds(ClockOf(phase_)) - start_,
                                                        std::memory_order_relaxed);
}

void FramePhaseSamplerC::Start() {
  for (int i = 0; i < kFramePhaseCount; ++i)
    totals_[i] = GetFramePhaseNanoseconds(static_cast<FramePhaseE>(i));
  wall_ = Nanoseconds(CLOCK_MONOTONIC);
  started_ = true;
}

FramePhaseSpanC FramePhaseSamplerC::Take() {
  FramePhaseSpanC span;
  const std::array<uint64_t, kFramePhaseCount> before = totals_;
  const uint64_t wallBefore = wall_;
  // Start overwrites totals_ and wall_, so their old values are copied above first.
  Start();
  // A reset between the readings starts the totals from 0 again.
  for (int i = 0; i < kFramePhaseCount; ++i)
    span.nanoseconds[i] = totals_[i] >= before[i] ? totals_[i] - before[i] : totals_[i];
  span.wallNanoseconds = wall_ - wallBefore;
  return span;
}
