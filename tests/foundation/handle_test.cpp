// Counted handles: the slot's count must stay exact through copies, assignments and
// destruction, and a stale handle must never reach the object that took over its slot.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/handle.h"
#include "foundation/vorurozez_object_cache.h"
#include "tests/support/report_text.h"
#include "tests/support/cache_element.h"
#include "tests/support/test_support.h"

using vptest::CheckedOnly;
using vptest::ErrorText;
using vptest::StdoutCapture;

// Sprite sheets have no identity of their own: always alive, id always 0.
class SheetC : public CheckableC {
 public:
  explicit SheetC(int frames = 0) : frames(frames) {}
  int frames;
};
VP_CLASS_NAME(SheetC)
template <>
struct CacheElementTraitsC<SheetC> : ZeroIdElementTraitsC<SheetC> {};

namespace {

using CacheC = VorurozezObjectCacheC<TestElementC>;
using Handle = HandleC<TestElementC>;

// A cache whose slot 0 holds object 7 through `owner`, and a subject handle in a given state.
struct LifecycleC {
  CacheC cache{"TestCache"};
  Handle owner;
  Handle subject;
  uint32_t Count() const { return cache.GetHandleCounts()[0]; }
};

enum class StateE { kNull, kValid, kStaleAfterFree, kStaleAfterReuse };

void Prepare(LifecycleC& f, StateE state) {
  Handle first = f.cache.CreateObject(TestElementC(7));
  if (state == StateE::kValid) f.subject = first;
  if (state == StateE::kStaleAfterFree || state == StateE::kStaleAfterReuse) {
    f.subject = first;
    f.cache.DeleteAndReleaseObject(first);
  }
  if (state == StateE::kStaleAfterReuse) {
    f.owner = f.cache.CreateObject(TestElementC(8));
  } else if (state != StateE::kStaleAfterFree) {
    f.owner = first;
  }
}

TEST(HandleLifecycle, CountsPerState) {
  struct Row {
    const char* name;
    StateE state;
    bool valid;
    int afterCopy, afterAssign, afterDestroy;  // change of slot 0's count
  } rows[] = {
      {"null", StateE::kNull, false, 0, 0, 0},
      {"valid", StateE::kValid, true, +1, +1, -1},
      // A copy of a handle whose object died still counts into the free slot; reuse resets it.
      {"stale after free", StateE::kStaleAfterFree, false, +1, 0, 0},
      // ...but never into a slot another object took over.
      {"stale after reuse", StateE::kStaleAfterReuse, false, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StdoutCapture out;
    LifecycleC f;
    Prepare(f, row.state);
    EXPECT_EQ(f.subject.IsValid(), row.valid);
    const int before = static_cast<int>(f.Count());
    {
      Handle copy(f.subject);
      EXPECT_EQ(static_cast<int>(f.Count()) - before, row.afterCopy);
    }
    const int afterCopyGone = static_cast<int>(f.Count());
    {
      Handle target;
      target = f.subject;
      EXPECT_EQ(static_cast<int>(f.Count()) - afterCopyGone, row.afterAssign);
      target.Invalidate();
    }
    const int beforeDestroy = static_cast<int>(f.Count());
    f.subject.Invalidate();
    EXPECT_EQ(static_cast<int>(f.Count()) - beforeDestroy, row.afterDestroy);
    EXPECT_EQ(f.subject.counts, nullptr);
  }
}

TEST(HandleLifecycle, AssignmentCountsOldOutAndNewIn) {
  CacheC cache("TestCache");
  Handle a = cache.CreateObject(TestElementC(1));
  Handle b = cache.CreateObject(TestElementC(2));
  Handle h = a;
  h = b;
  EXPECT_EQ(cache.GetHandleCounts(), (std::vector<uint32_t>{1, 2}));
  h = Handle();  // a null source only counts the target out
  EXPECT_EQ(cache.GetHandleCounts(), (std::vector<uint32_t>{1, 1}));
  // Same slot, id and cache: nothing changes, not even the tag.
  Handle tagged = a;
  tagged.debugTag = 5;
  Handle other = a;
  StdoutCapture out;
  tagged = other;
  tagged = tagged;
  EXPECT_EQ(tagged.debugTag, 5);
  EXPECT_EQ(cache.GetHandleCounts()[0], 3u);
  EXPECT_EQ(out.Text(), "copied handle via =   5\ncopied handle via =   5\n");
}

TEST(HandleLifecycle, TracesWithATag) {
  CacheC cache("TestCache");
  Handle a = cache.CreateObject(TestElementC(1));
  a.debugTag = 9;
  StdoutCapture out;
  { Handle copy(a); }
  EXPECT_EQ(out.Text(), CheckedOnly("h count 2  9\ncopied handle  9\n"
                                    "attempt invalidate  9\ninvalidated  9\nh count 1  9\n"));
}

TEST(HandleReports, DebugAssertValidAndCounts) {
  CacheC cache("TestCache");
  Handle live = cache.CreateObject(TestElementC(4));
  Handle dead = cache.CreateObject(TestElementC(5));
  Handle deadCopy = dead;
  cache.DeleteAndReleaseObject(dead);
  Handle wrongId(0, 6, const_cast<std::vector<uint32_t>*>(&cache.GetHandleCounts()), live.slots);
  const std::string m = "HandleC<class TestElementC>::";
  const std::string a = " handle to object with unique id: ";
  struct Row {
    std::function<void()> call;
    std::string output;
  } rows[] = {
      {[] { Handle().DebugAssertValid(); }, ErrorText(m + "DebugAssertValid", a + "0 was null!")},
      {[&] { deadCopy.DebugAssertValid(); },
       ErrorText(
           m + "DebugAssertValid",
           a + "5 was flagged as non-existant! Object must have been deleted at an earlier time.")},
      {[&] { wrongId.DebugAssertValid(); },
       ErrorText(m + "DebugAssertValid", a + "6 does not match referenced object with id: 4!")},
      {[&] {
         (*live.slots)[0].checkValue = 1;
         live.DebugAssertValid();
         (*live.slots)[0].checkValue = kCheckLive;
       },
       ErrorText(m + "DebugAssertValid", a + "4 does not pass sanity check!")},
      {[&] { EXPECT_EQ(deadCopy.GetNumHandlesExist(), 0u); },
       ErrorText(m + "GetNumHandlesExist",
                 " cannot call HandleC::GetNumHandlesExist() on a non-valid handle!")},
      {[&] { EXPECT_EQ(live.GetNumHandlesExist(), 2u); }, ""},  // live and wrongId share slot 0
  };
  for (const Row& row : rows) {
    StdoutCapture out;
    row.call();
    EXPECT_EQ(out.Text(), CheckedOnly(row.output));
  }
}

TEST(HandleReports, InvalidateAtZeroCount) {
  std::vector<TestElementC> slots{TestElementC(3)};
  std::vector<uint32_t> counts{0};
  Handle h(0, 3, &counts, &slots);
  counts[0] = 0;  // a count reset while a valid handle still reaches the slot
  {
    StdoutCapture out;
    h.Invalidate();
    EXPECT_EQ(out.Text(),
              CheckedOnly(ErrorText("HandleC<class TestElementC>::Invalidate",
                                    " attempting to invalidate a handle that points to an "
                                    "object with 0 handles pointing to it. Something has "
                                    "gone horridly wrong")));
  }
  EXPECT_EQ(counts[0], 0u);  // never wraps below zero
  EXPECT_EQ(h.counts == nullptr, !kChecked);
  counts[0] = 1;
  h.Invalidate();
}

// The release build too: a stale handle reads nothing, counts nothing and deletes nothing in
// the slot its object used to have.
TEST(HandleIdentity, StaleHandleNeverTouchesReusedSlot) {
  vptest::ElementStatsC stats;
  StdoutCapture out;
  CacheC cache("TestCache");
  Handle first = cache.CreateObject(TestElementC(1, &stats));
  Handle stale = first;
  cache.DeleteAndReleaseObject(first);
  Handle reused = cache.CreateObject(TestElementC(2, &stats));
  ASSERT_EQ(reused.index, stale.index);
  EXPECT_FALSE(stale.IsValid());
  EXPECT_EQ(stale.operator->(), nullptr);
  {
    Handle copy = stale;
    Handle assigned;
    assigned = stale;
  }
  cache.DeleteAndReleaseObject(stale);
  Handle null;
  cache.DeleteAndReleaseObject(null);  // never frees slot 0
  EXPECT_TRUE(reused.IsValid());
  EXPECT_EQ(reused->GetUniqueId(), 2u);
  EXPECT_EQ(cache.GetHandleCounts()[0], 1u);
  EXPECT_EQ(cache.GetNumAlive(), 1u);
  EXPECT_EQ(stats.releases, 1);
  stale.Invalidate();
  EXPECT_EQ(cache.GetHandleCounts()[0], 1u);
  // A handle whose index lies past the vectors reads nothing outside them.
  Handle beyond(40, 2, const_cast<std::vector<uint32_t>*>(&cache.GetHandleCounts()), reused.slots);
  EXPECT_FALSE(beyond.IsValid());
  EXPECT_EQ(beyond.operator->(), nullptr);
  cache.DeleteAndReleaseObject(reused);
}

TEST(HandleIdentity, ZeroIdElements) {
  VorurozezObjectCacheC<SheetC> sheets("SpriteDatabase", 300);
  HandleC<SheetC> sheet = sheets.PushObjectHACK(SheetC(3));
  EXPECT_EQ(sheet.uniqueId, 0u);
  EXPECT_TRUE(sheet.IsValid());
  EXPECT_EQ(sheet->frames, 3);
  HandleC<SheetC> otherId = sheet;
  otherId.uniqueId = 4;
  EXPECT_FALSE(otherId.IsValid());
  otherId.uniqueId = 0;
  EXPECT_TRUE(sheets.IsValidHostId({0, 0}));
}

}  // namespace
