// The counter is the only clock of the frame timer and the click logic; tests replace it, and a
// machine without one must say so rather than hand out garbage.

#include "platform/os/counter.h"

#include <gtest/gtest.h>

namespace {

struct CounterTest : ::testing::Test {
  void TearDown() override { os::SetCounterSource({}); }
};

TEST_F(CounterTest, RealClockIsMonotonicNanoseconds) {
  std::int64_t frequency = 0, first = 0, second = 0;
  ASSERT_TRUE(os::QueryPerformanceFrequency(frequency));
  EXPECT_EQ(frequency, 1000000000);
  ASSERT_TRUE(os::QueryPerformanceCounter(first));
  os::Sleep(0);
  os::Sleep(1);
  ASSERT_TRUE(os::QueryPerformanceCounter(second));
  EXPECT_GE(second - first, 1000000);
}

TEST_F(CounterTest, InjectedCounterAndMissingCounter) {
  std::int64_t now = 5000;
  os::SetCounterSource({[&] { return now; }, 1000});
  std::int64_t count = 0, frequency = 0;
  ASSERT_TRUE(os::QueryPerformanceCounter(count));
  EXPECT_EQ(count, 5000);
  ASSERT_TRUE(os::QueryPerformanceFrequency(frequency));
  EXPECT_EQ(frequency, 1000);

  os::SetCounterSource({[&] { return now; }, 0});
  EXPECT_FALSE(os::QueryPerformanceFrequency(frequency));
  EXPECT_EQ(frequency, 0);
  EXPECT_FALSE(os::QueryPerformanceCounter(count));
  EXPECT_EQ(count, 0);
}

}  // namespace
