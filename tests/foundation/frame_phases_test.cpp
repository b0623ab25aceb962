// The frame-phase clock counts the CPU time of the thread inside a scope, whichever thread that
// is, into its own phase only; a thread that sleeps inside a scope adds almost nothing, except in
// the present, whose waiting is what the profiler shows.

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "foundation/frame_phases.h"

namespace {

uint64_t ThreadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

// Busy until the thread has used `nanoseconds` of CPU, however loaded the machine is.
void Spin(uint64_t nanoseconds) {
  const uint64_t end = ThreadCpuNanoseconds() + nanoseconds;
  while (ThreadCpuNanoseconds() < end) {
  }
}

TEST(FramePhases, CountsThreadCpuPerPhaseAndResets) {
  ResetFramePhases();
  std::thread worker([] {
    FramePhaseScopeC phase(FramePhaseE::kDrawList);
    Spin(20'000'000);
  });
  worker.join();
  {
    FramePhaseScopeC phase(FramePhaseE::kRender);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_GE(GetFramePhaseNanoseconds(FramePhaseE::kDrawList), 20'000'000u);
  EXPECT_LT(GetFramePhaseNanoseconds(FramePhaseE::kRender), 10'000'000u) << "sleep counted";
  EXPECT_EQ(GetFramePhaseNanoseconds(FramePhaseE::kScript), 0u);
  ResetFramePhases();
  EXPECT_EQ(GetFramePhaseNanoseconds(FramePhaseE::kDrawList), 0u);
}

TEST(FramePhases, ThePresentCountsItsWaiting) {
  ResetFramePhases();
  {
    FramePhaseScopeC phase(FramePhaseE::kPresent);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_GE(GetFramePhaseNanoseconds(FramePhaseE::kPresent), 30'000'000u);
  EXPECT_EQ(GetFramePhaseNanoseconds(FramePhaseE::kRender), 0u);
  ResetFramePhases();
}

// Read at each frame's end, the sampler answers what each phase added in that frame alone, and
// the wall time since the reading before; a reset of the totals between two readings counts from
// the reset.
TEST(FramePhases, TheSamplerAnswersOneFrameAtATime) {
  ResetFramePhases();
  FramePhaseSamplerC sampler;
  {
    FramePhaseScopeC phase(FramePhaseE::kScript);
    Spin(5'000'000);
  }
  sampler.Start();
  {
    FramePhaseScopeC phase(FramePhaseE::kPresent);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const FramePhaseSpanC first = sampler.Take();
  EXPECT_EQ(first.Of(FramePhaseE::kScript), 0u) << "before the first reading";
  EXPECT_GE(first.Of(FramePhaseE::kPresent), 20'000'000u);
  EXPECT_GE(first.wallNanoseconds, first.Of(FramePhaseE::kPresent));

  {
    FramePhaseScopeC phase(FramePhaseE::kScript);
    Spin(3'000'000);
  }
  const FramePhaseSpanC second = sampler.Take();
  EXPECT_GE(second.Of(FramePhaseE::kScript), 3'000'000u);
  EXPECT_LT(second.Of(FramePhaseE::kScript), 5'000'000u) << "the frame before counted again";
  EXPECT_EQ(second.Of(FramePhaseE::kPresent), 0u);

  ResetFramePhases();
  {
    FramePhaseScopeC phase(FramePhaseE::kPresent);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const FramePhaseSpanC third = sampler.Take();
  EXPECT_GE(third.Of(FramePhaseE::kPresent), 2'000'000u);
  EXPECT_LT(third.Of(FramePhaseE::kPresent), 1'000'000'000u) << "counted below zero";
  ResetFramePhases();
}

}  // namespace
