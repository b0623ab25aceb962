#pragma once
// The high-resolution counter (CLOCK_MONOTONIC in nanoseconds) and the yield. Tests may put a
// counter of their own in place of the clock.

#include <cstdint>
#include <functional>

namespace os {

// False, with the value 0, when the machine has no high-resolution counter.
bool QueryPerformanceCounter(std::int64_t& count);
bool QueryPerformanceFrequency(std::int64_t& frequency);

// A counter in place of the clock: `count` is read for every query and `frequency` reported as
// is (0 stands for a machine without a high-resolution counter). An empty `count` restores the
// clock.
struct CounterSourceC {
  std::function<std::int64_t()> count;
  std::int64_t frequency = 0;
};
void SetCounterSource(CounterSourceC source);

// Sleep(0) gives up the rest of the time slice; other values sleep that many milliseconds.
void Sleep(unsigned long milliseconds);

}  // namespace os
