#pragma once
// The frame timer and the counter helpers. The frame step stops and restarts the timer at its
// end, so the time it uses is the time between the ends of the two frame steps before it.

#include <cstdint>

class TimerC {
 public:
  void Start();
  void Stop();
  // The elapsed seconds of the last Stop when they are at most `limit` (or `limit` is -1),
  // otherwise 0; 0 as well when there is no usable measurement.
  double GetElapsedSeconds(double limit) const;
  // The timer keeps no pause bookkeeping, so there is nothing to clear.
  void ResetAccumulators() {}

 private:
  std::int64_t frequency_ = 0;
  std::int64_t startCount_ = 0;
  std::int64_t stopCount_ = 0;
  double elapsedSeconds_ = 0.0;
  bool running_ = false;
};

// The frame timer, created zeroed on first use: its first Stop measures from a start count of 0.
TimerC& FrameTimer();

// Raw counter values; 0 when the counter cannot be read.
std::int64_t GetPerformanceCount();
std::int64_t GetPerformanceFrequency();
// Seconds from `stamp` to now, both in counter units; 0 on a machine without a counter.
double GetSecondsSince(std::int64_t stamp);
void StoreCurrentCount(std::int64_t& stamp);
