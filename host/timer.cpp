/*
 * Measures frame time with the OS performance counter and offers free counter helpers. Start
 * stores the frequency and a start count, Stop turns the counts since then into seconds and
 * restarts from the stop point, and GetElapsedSeconds filters that figure against a limit. The
 * free helpers query the counter on every call and give 0 when it cannot be read.
 */
#include "host/timer.h"

#include <cmath>
#include <limits>

#include "foundation/streams.h"
#include "platform/os/counter.h"

void TimerC::Start() {
  if (!os::QueryPerformanceFrequency(frequency_)) {
    ReportError(VP_METHOD("TimerC::Start"), " hardware does not support high resolution timing!");
    return;
  }
  os::QueryPerformanceCounter(startCount_);
  running_ = true;
}

void TimerC::Stop() {
  std::int64_t now = 0;
  // Queried again here, so a timer that was never started still gets a frequency to divide by.
  os::QueryPerformanceFrequency(frequency_);
  os::QueryPerformanceCounter(now);
  running_ = false;
  // Without a counter there is no measurement; the frame step then reads 0 and holds the world.
  elapsedSeconds_ = frequency_ != 0
                        ? static_cast<double>(now - startCount_) / static_cast<double>(frequency_)
                        : std::numeric_limits<double>::quiet_NaN();
  stopCount_ = now;
  // The next Stop measures from this one, not from Start.
  startCount_ = now;
}

double TimerC::GetElapsedSeconds(double limit) const {
  if (std::isnan(elapsedSeconds_)) return 0.0;
  // A limit of -1 means no cap; with a limit of 0.25, an elapsed 0.4 returns 0.
  if (limit == -1.0 || elapsedSeconds_ <= limit) return elapsedSeconds_;
  return 0.0;
}

TimerC& FrameTimer() {
  static TimerC timer;
  return timer;
}

std::int64_t GetPerformanceCount() {
  std::int64_t count = 0;
  return os::QueryPerformanceCounter(count) ? count : 0;
}

std::int64_t GetPerformanceFrequency() {
  std::int64_t frequency = 0;
  return os::QueryPerformanceFrequency(frequency) ? frequency : 0;
}

double GetSecondsSince(std::int64_t stamp) {
  std::int64_t frequency = GetPerformanceFrequency();
  if (frequency == 0) return 0.0;
  return static_cast<double>(GetPerformanceCount() - stamp) / static_cast<double>(frequency);
}

void StoreCurrentCount(std::int64_t& stamp) { stamp = GetPerformanceCount(); }
