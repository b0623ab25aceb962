// The slot cache: FIFO reuse, alive bits, the maximum, refusals that change nothing, the
// dependency graph and walks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/object_cache.h"
#include "tests/support/report_text.h"
#include "tests/support/cache_element.h"
#include "tests/support/test_support.h"

using vptest::CheckedOnly;
using vptest::ErrorText;
using vptest::StdoutCapture;

namespace {

// Overrides MarkProtected with an empty body. The inherited constructors take a cache name and, as
// the capped test shows, an optional maximum slot count.
class PlainCacheC : public ObjectCacheC<TestElementC> {
 public:
  using ObjectCacheC::ObjectCacheC;
  void MarkProtected() override {}
};

// Prefix the cache puts before its method names in its messages. Each expected error text appends
// a method name to it.
const std::string kMethod = "ObjectCacheC<class TestElementC>::";

// On a fresh cache the allocations land in slots 0 to count-1, so slot i holds unique id i + 1.
// Fill(cache, 6) therefore gives ids 1 to 6 in slots 0 to 5, and the frees below, given by slot,
// remove ids one higher.
void Fill(PlainCacheC& cache, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) cache.AllocateObject(TestElementC(i + 1));
}

// Collects ids in slot order. The first position is read without a dead check, and GetRefSafe
// failing ends the walk. After each ++, IncreaseWhileOnDead skips slots whose element reports
// itself dead.
std::vector<uint32_t> Walk(PlainCacheC& cache) {
  std::vector<uint32_t> ids;
  for (auto position = cache.begin(), end = cache.end(); position != end;) {
    ids.push_back(position->GetUniqueId());
    if (!position.GetRefSafe()) break;
    ++position;
    position.IncreaseWhileOnDead();
  }
  return ids;
}

// With no slots, begin already equals end, and GetRefSafe on it prints an error and returns false.
TEST(ObjectCache, EmptyCache) {
  PlainCacheC cache("Empty");
  EXPECT_TRUE(cache.begin() == cache.end());
  EXPECT_EQ(cache.FirstAlive(), nullptr);
  StdoutCapture out;
  EXPECT_FALSE(cache.begin().GetRefSafe());
  EXPECT_EQ(out.Text(), ErrorText(kMethod + "iterator::GetRefSafe",
                                  " attempt to manipulate iterator past end of container!"));
}

// Slot 5 (id 6) is freed before slot 2 (id 3), and the next two allocations take 5 and then 2. New
// elements show up in the walk at their reused positions, and the slot count stays at 6.
TEST(ObjectCache, FreedSlotsReusedOldestFirstAndVisitedInPlace) {
  PlainCacheC cache("Fifo");
  Fill(cache, 6);
  cache.FreeObject(5, "");
  cache.FreeObject(2, "");
  EXPECT_EQ(Walk(cache), (std::vector<uint32_t>{1, 2, 4, 5}));
  EXPECT_EQ(cache.AllocateObject(TestElementC(60)), 5u);
  EXPECT_EQ(cache.AllocateObject(TestElementC(30)), 2u);
  EXPECT_EQ(cache.GetNumSlots(), 6u);
  EXPECT_EQ(cache.GetNumAlive(), 6u);
  EXPECT_EQ(Walk(cache), (std::vector<uint32_t>{1, 2, 30, 4, 5, 60}));
}

// Sixty-four slots fill exactly one 64-bit word, and the 65th opens a second word holding one bit.
// Freeing slots 63 and 64 clears the first word's top bit and the second word's only bit.
TEST(ObjectCache, AliveBitsAcrossTheWordBoundary) {
  PlainCacheC cache("Bits");
  Fill(cache, 64);
  EXPECT_EQ(cache.GetAliveBits().size(), 1u);
  EXPECT_EQ(cache.GetBitsInLastWord(), 64u);
  Fill(cache, 1);
  EXPECT_EQ(cache.GetAliveBits(), (std::vector<uint64_t>{~uint64_t{0}, 1}));
  EXPECT_EQ(cache.GetBitsInLastWord(), 1u);
  cache.FreeObject(63, "");
  cache.FreeObject(64, "");
  EXPECT_EQ(cache.GetAliveBits(), (std::vector<uint64_t>{~uint64_t{0} >> 1, 0}));
  for (uint32_t i = 0; i < 63; ++i) cache.FreeObject(i, "");
  // FirstAlive still returns a pointer once every bit is clear.
  EXPECT_NE(cache.FirstAlive(), nullptr);     // the end of the array, not empty
  EXPECT_TRUE(cache.begin() == cache.end());  // no bit set: begin is the end position
  EXPECT_EQ(cache.GetNumAlive(), 0u);
}

// The maximum refuses only when no freed slot is left; the release build has no maximum.
TEST(ObjectCache, CappedCacheRefusesOnlyWhenFull) {
  // Maximum of three: two slots filled, the third allocation gets slot 2, and after slot 1 is
  // freed the next allocation reuses it without any message. The following allocation and push
  // find no free slot. Checked builds refuse both with kNoIndex and one warning each; release
  // builds append slots 3 and 4, giving five slots.
  PlainCacheC cache("Capped", 3);
  Fill(cache, 2);
  StdoutCapture out;
  EXPECT_EQ(cache.AllocateObject(TestElementC(3)), 2u);  // room for one more slot
  cache.FreeObject(1, "");
  EXPECT_EQ(cache.AllocateObject(TestElementC(4)), 1u);  // at the maximum, a freed slot is reused
  EXPECT_EQ(out.Text(), "");
  const uint32_t refused = cache.AllocateObject(TestElementC(5));
  EXPECT_EQ(refused, kChecked ? kNoIndex : 3u);
  EXPECT_EQ(cache.PushObject(TestElementC(6)), kChecked ? kNoIndex : 4u);
  EXPECT_EQ(cache.GetNumSlots(), kChecked ? 3u : 5u);
  EXPECT_EQ(out.Text(),
            CheckedOnly("WARNING: " + kMethod +
                        "AllocateObject\n attemping to exceed max number of "
                        "objects. Nothing created!\n"
                        "WARNING: attemping to exceed max number of objects. Nothing created!\n"));
}

// Slot 1 is already free when the frees are attempted. Index 3 is past the three slots, and slot 1
// is freed a second time; both leave two alive, the free queue at {1} and bits 0b101 (slots 0 and
// 2). Only the second message carries the context string.
TEST(ObjectCache, RefusedFreesChangeNothing) {
  PlainCacheC cache("Frees");
  Fill(cache, 3);
  cache.FreeObject(1, "");
  StdoutCapture out;
  cache.FreeObject(3, "Ctx::Op");
  cache.FreeObject(1, "Ctx::Op");
  EXPECT_EQ(cache.GetNumAlive(), 2u);
  EXPECT_EQ(cache.GetFreeIndices(), (std::deque<uint32_t>{1}));
  EXPECT_EQ(cache.GetAliveBits()[0], 0b101u);
  EXPECT_EQ(
      out.Text(),
      CheckedOnly(ErrorText(kMethod + "FreeObject",
                            " attempt to delete object at out of bounds index: 3 in cache Frees") +
                  ErrorText(kMethod + "FreeObject",
                            " attemped to delete an invalid reference in Frees "
                            "ObjectCacheC::DeleteObject! in: Ctx::Op")));
}

// A release that leaves its element alive: warned, freed all the same, and never queued twice.
TEST(ObjectCache, ReleaseThatLeavesTheElementAlive) {
  // Element id 2 sits in slot 1 and stays alive after its release. The first free prints the
  // warning in every build, yet still clears the slot's bit and queues it. The repeated free does
  // not queue the slot again.
  PlainCacheC cache("Faulty");
  Fill(cache, 1);
  TestElementC faulty(2);
  faulty.staysAlive = true;
  cache.AllocateObject(faulty);
  Fill(cache, 1);
  StdoutCapture out;
  cache.FreeObject(1, "");
  EXPECT_EQ(out.Text(),
            "WARNING: object with index: 1 in object cache: Faulty was not set to dead "
            "after being deleted\n");
  cache.FreeObject(1, "");
  EXPECT_EQ(cache.GetFreeIndices(), (std::deque<uint32_t>{1}));
  EXPECT_EQ(cache.GetAliveBits()[0], 0b101u);
  EXPECT_EQ(Walk(cache), (std::vector<uint32_t>{1, 2, 1}));  // stepping reads the element's flag
  cache.FreeObject(0, "");
  // After slot 0 is freed, begin skips slot 1 because its bit is clear. The walk above visited
  // slot 1 because stepping asks the element instead.
  EXPECT_EQ(cache.begin().Index(), 2u);  // begin reads the bits
}

// Edges are counted: (0, 1) is added twice and so needs two removals. A third removal prints its
// error in every build.
TEST(ObjectCache, DependencyEdgesCountAndDieWithTheirSlot) {
  PlainCacheC cache("Deps");
  Fill(cache, 3);
  cache.AddEdge(0, 1);
  cache.AddEdge(0, 1);
  cache.AddEdge(2, 0);
  cache.RemoveEdge(0, 1);
  EXPECT_TRUE(cache.GetDependencies().HasEdge(0, 1));
  cache.RemoveEdge(0, 1);
  EXPECT_FALSE(cache.GetDependencies().HasEdge(0, 1));
  StdoutCapture out;
  cache.RemoveEdge(0, 1);
  EXPECT_EQ(out.Text(), ErrorText(kMethod + "RemoveEdge",
                                  " attempted to remove edge: (0, 1) that did not exist!"));
  out.Clear();
  cache.AddEdge(0, 0);  // loops and edges to free slots are refused, by the graph
  cache.FreeObject(0, "");
  cache.AddEdge(1, 0);
  EXPECT_EQ(out.Text(),
            CheckedOnly("ERROR: cannot add loop (attempted on node): 0\n"
                        "ERROR: cannot insert edge between nodes: 1 and 0, the following "
                        "was missing: \n0\n"));
  // Reallocating slot 0 shows that freeing it dropped the edge (2, 0) as well, and that the
  // refused edges were never stored.
  EXPECT_EQ(cache.AllocateObject(TestElementC(9)), 0u);
  EXPECT_FALSE(cache.GetDependencies().HasEdge(2, 0));
  EXPECT_FALSE(cache.GetDependencies().HasEdge(1, 0));
  EXPECT_FALSE(cache.GetDependencies().HasEdge(0, 0));
}

// Slot 0 holds a live element, slots 1 to 100002 hold elements already flagged dead, and slot
// 100003 holds id 7. The walk must step across the whole dead run between them.
TEST(ObjectCache, LongRunOfDeadSlotsReportedPerFurtherStep) {
  PlainCacheC cache("Sparse");
  TestElementC dead(1);
  dead.alive = false;
  Fill(cache, 1);
  for (int i = 0; i < 100002; ++i) cache.AllocateObject(dead);
  cache.AllocateObject(TestElementC(7));
  StdoutCapture out;
  EXPECT_EQ(Walk(cache), (std::vector<uint32_t>{1, 7}));
  const std::string line =
      "ERROR: sanity check fained in " + kMethod + "iterator::IncreaseWhileOnDead\n";
  EXPECT_EQ(out.Text(), CheckedOnly(line + line));  // moves 100001 and 100002
}

// Slots 0 and 2 are alive and slot 1 is freed when the cache goes out of scope. Every element is
// destroyed (live drops to 0), but the only release counted is the one FreeObject made.
TEST(ObjectCache, DestroysEverySlotWithoutRelease) {
  vptest::ElementStatsC stats;
  {
    PlainCacheC cache("Owner");
    for (int i = 0; i < 3; ++i) cache.AllocateObject(TestElementC(i, &stats));
    cache.FreeObject(1, "");
  }
  EXPECT_EQ(stats.live, 0);
  EXPECT_EQ(stats.releases, 1);
}

}  // namespace
