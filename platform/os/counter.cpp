/*
 * Answers the counter from CLOCK_MONOTONIC in nanoseconds, or from a CounterSourceC set by
 * SetCounterSource, whose frequency then also decides whether a counter exists.
 */
#include "platform/os/counter.h"

#include <sched.h>
#include <time.h>

#include <chrono>
#include <thread>
#include <utility>

namespace os {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
CounterSourceC gSource;

}  // namespace

bool QueryPerformanceCounter(std::int64_t& count) {
  if (gSource.count) {
    // A source with frequency 0 stands for no counter: count() is not called and 0 is answered.
    count = gSource.frequency != 0 ? gSource.count() : 0;
    return gSource.frequency != 0;
  }
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
    count = 0;
    return false;
  }
  // Matches a frequency of 1000000000: 2 s and 500 ns read as 2000000500.
  count = static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
  return true;
}

bool QueryPerformanceFrequency(std::int64_t& frequency) {
  frequency = gSource.count ? gSource.frequency : kNanosecondsPerSecond;
  return frequency != 0;
}

void SetCounterSource(CounterSourceC source) { gSource = std::move(source); }

void Sleep(unsigned long milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace os
