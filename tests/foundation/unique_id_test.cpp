// Ids are how scripts and objects recognise each other later: each environment must count on its
// own from 1, and a script's bad index must not touch memory outside the table.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/config.h"
#include "foundation/unique_id.h"
#include "tests/support/test_support.h"

// Each test uses environment indices no other test in this file touches, because the counters
// live for the whole process.

TEST(UniqueId, EachEnvironmentCountsFromOne) {
  for (int i = 0; i < 100; ++i) GetNewUniqueId(0);
  EXPECT_EQ(GetNewUniqueId(3), 1u);
  EXPECT_EQ(GetLastUniqueId(), 1u);
  EXPECT_EQ(GetNewUniqueId(3), 2u);
  EXPECT_EQ(GetNewUniqueId(0), 101u);
  EXPECT_EQ(GetLastUniqueId(), 101u);
  EXPECT_EQ(GetNewUniqueId(49), 1u);  // the last area index is inside the table
}

TEST(UniqueId, IndexOutsideTableGivesZero) {
  vptest::ErrorLogCapture log;
  vptest::StdoutCapture out;
  const unsigned int before = GetLastUniqueId();
  for (int index : {-1, kUniqueIdIndexCount, 1 << 30}) EXPECT_EQ(GetNewUniqueId(index), 0u);
  EXPECT_EQ(GetLastUniqueId(), before);
  if (kChecked) {
    EXPECT_EQ(out.Text().find("ERROR: GetNewUniqueId\n environment index out of range: -1\n"), 0u);
  } else {
    EXPECT_EQ(out.Text(), "");
  }
}

TEST(UniqueId, ConcurrentCallersNeverShareAnId) {
  constexpr int kThreads = 4, kPerThread = 5000;
  std::vector<std::vector<unsigned int>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&ids, t] {
      for (int i = 0; i < kPerThread; ++i) ids[t].push_back(GetNewUniqueId(7));
    });
  for (auto& thread : threads) thread.join();
  std::vector<bool> seen(kThreads * kPerThread + 1, false);
  for (const auto& list : ids)
    for (unsigned int id : list) {
      ASSERT_GE(id, 1u);
      ASSERT_LE(id, static_cast<unsigned int>(kThreads * kPerThread));
      EXPECT_FALSE(seen[id]) << id;
      seen[id] = true;
    }
}
