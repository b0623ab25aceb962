// The frame step lives on the timer's answers: the first two steps must advance nothing, frames
// longer than the limit are dropped, and a machine without a counter must never advance.

#include "host/timer.h"

#include "foundation/config.h"

#include "tests/support/os_fixture.h"
#include "tests/support/test_support.h"

namespace {

using ostest::ScopedCounter;

constexpr std::int64_t kPerSecond = 1000;

// What the frame step does with the timer: read the limited elapsed time, then stop and restart.
double FrameStep(TimerC& timer) {
  double seconds = timer.GetElapsedSeconds(0.9);
  timer.Stop();
  timer.Start();
  return seconds;
}

TEST(FrameTimer, FirstTwoStepsSeeNoTime) {
  ScopedCounter counter(50 * kPerSecond, kPerSecond);  // the machine has been up 50 s
  TimerC timer;
  EXPECT_EQ(FrameStep(timer), 0.0);  // nothing measured yet
  counter.now += 16;
  EXPECT_EQ(FrameStep(timer), 0.0);  // measured from a start count of 0: 50 s, over the limit
  counter.now += 16;
  EXPECT_DOUBLE_EQ(FrameStep(timer), 0.016);
}

TEST(FrameTimer, LimitTable) {
  struct Row {
    std::int64_t milliseconds;
    double limit;
    double expected;
  };
  const Row rows[] = {
      {950, 0.9, 0.0}, {900, 0.9, 0.9}, {950, -1.0, 0.95}, {5000, -1.0, 5.0}, {10, 0.9, 0.01},
  };
  for (const Row& row : rows) {
    ScopedCounter counter(0, kPerSecond);
    TimerC timer;
    timer.Start();
    counter.now += row.milliseconds;
    timer.Stop();
    EXPECT_DOUBLE_EQ(timer.GetElapsedSeconds(row.limit), row.expected)
        << row.milliseconds << " ms, limit " << row.limit;
  }
}

TEST(FrameTimer, NoCounterReportsAtStartAndNeverAdvances) {
  vptest::ErrorLogCapture log;
  vptest::StdoutCapture out;
  ScopedCounter counter(1234, 0);
  TimerC timer;
  timer.Start();
  EXPECT_EQ(out.Text(), "ERROR: " + std::string(kChecked ? "TimerC::Start" : "") +
                            "\n hardware does not support high resolution timing!\n");
  timer.Stop();
  EXPECT_EQ(timer.GetElapsedSeconds(-1.0), 0.0);
  EXPECT_EQ(GetPerformanceCount(), 0);
  EXPECT_EQ(GetPerformanceFrequency(), 0);
  EXPECT_EQ(GetSecondsSince(0), 0.0);
}

TEST(CounterHelpers, SecondsSinceAStamp) {
  ScopedCounter counter(7000, kPerSecond);
  std::int64_t stamp = 0;
  StoreCurrentCount(stamp);
  EXPECT_EQ(stamp, 7000);
  counter.now += 2500;
  EXPECT_DOUBLE_EQ(GetSecondsSince(stamp), 2.5);
  EXPECT_EQ(GetPerformanceFrequency(), kPerSecond);
}

}  // namespace
