// The protected pool: handle counts, the lock, host ids and the lingering-handle reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/vorurozez_object_cache.h"
#include "tests/support/report_text.h"
#include "tests/support/cache_element.h"
#include "tests/support/test_support.h"

using vptest::CheckedOnly;
using vptest::ErrorText;
using vptest::StdoutCapture;

// Counts its own destruction in the int it is given, so a test can see when a pool frees it, and
// that int must outlive the object. GetUniqueId supplies the id the pool's handles carry, and
// Release does nothing.
class PooledBufferC {
 public:
  PooledBufferC(uint32_t id, int* destroyed) : id_(id), destroyed_(destroyed) {}
  ~PooledBufferC() { ++*destroyed_; }
  void Release() {}
  uint32_t GetUniqueId() const { return id_; }

 private:
  uint32_t id_;
  int* destroyed_;
};
VP_CLASS_NAME(PooledBufferC)

namespace {

using CacheC = VorurozezObjectCacheC<TestElementC>;
using Handle = HandleC<TestElementC>;
// Reports from this cache name the method with this class prefix followed by the method name.
const std::string kMethod = "VorurozezObjectCacheC<class TestElementC>::";

TEST(ProtectedCache, DeleteWithThreeHoldersKeepsTheirCountUntilReuse) {
  CacheC cache("Pool");
  Handle keep = cache.CreateObject(TestElementC(1));
  Handle a = cache.CreateObject(TestElementC(2));
  Handle b = a, c = a;
  StdoutCapture out;
  // Deleting through a nulls a's counts at once; in the checked build the warning counts the two
  // other handles, b and c, still live.
  cache.DeleteAndReleaseObject(a, "Owner::Delete");
  EXPECT_EQ(a.counts, nullptr);
  EXPECT_EQ(out.Text(),
            CheckedOnly("WARNING: deleted object in Pool VorurozezObjectCacheC::DeleteObject "
                        "that still had active program handles! Id was: 2. Num handles "
                        "still active was: 2\n"));
  // Invalidating b and c after the delete does not lower the slot's count; it stays 2 until the
  // slot is reused.
  b.Invalidate();
  c.Invalidate();
  EXPECT_EQ(cache.GetHandleCounts()[1], 2u);
  out.Clear();
  // One warning per slot whose count is not zero: keep's slot ends in 1 and the deleted slot in 2,
  // matching their counts.
  cache.ReportLingeringHandles();
  EXPECT_EQ(out.Text(),
            CheckedOnly("WARNING: releasing protected object cache: Pool that still had "
                        "lingering handles! 1\n"
                        "WARNING: releasing protected object cache: Pool that still had "
                        "lingering handles! 2\n"));
  // The new object takes the freed slot 1, whose count restarts at 1.
  Handle fresh = cache.CreateObject(TestElementC(3));
  EXPECT_EQ(fresh.index, 1u);
  EXPECT_EQ(cache.GetHandleCounts()[1], 1u);
  out.Clear();
  cache.DeleteAndReleaseObject(fresh);  // the only handle: no warning
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(cache.GetHandleCounts()[1], 0u);
  cache.DeleteAndReleaseObject(keep);
}

TEST(ProtectedCache, InvalidDeletionsChangeNothing) {
  CacheC cache("Pool");
  CacheC other("Other");
  Handle live = cache.CreateObject(TestElementC(4));
  Handle foreign = other.CreateObject(TestElementC(4));  // valid, but not into this cache
  Handle stale = cache.CreateObject(TestElementC(5));
  Handle staleCopy = stale;
  cache.DeleteAndReleaseObject(stale);
  Handle null;
  StdoutCapture out;
  // A null handle, a handle to an already deleted object, and another cache's handle with the same
  // id 4 as live are each refused. They are reported in order with ids 0, 5 and 4, live survives
  // and only stale's slot is free.
  cache.DeleteAndReleaseObject(null, "Ctx");
  cache.DeleteAndReleaseObject(staleCopy, "Ctx");
  cache.DeleteAndReleaseObject(foreign, "Ctx");
  EXPECT_TRUE(live.IsValid());
  EXPECT_TRUE(foreign.IsValid());
  EXPECT_EQ(cache.GetNumAlive(), 1u);
  EXPECT_EQ(cache.GetFreeIndices().size(), 1u);
  auto report = [](int id) {
    return ErrorText(
        kMethod + "DeleteAndReleaseObject",
        " attemped to delete an invalid reference in Pool VorurozezObjectCacheC::DeleteObject! "
        "Id was: " +
            std::to_string(id) + " in: Ctx");
  };
  EXPECT_EQ(out.Text(), CheckedOnly(report(0) + report(5) + report(4)));
  cache.DeleteAndReleaseObject(live);
  other.DeleteAndReleaseObject(foreign);
}

// The lock refuses creation and deletion (checked build), does not nest, and every lock call
// made while locked is reported in both builds.
TEST(ProtectedCache, LockRefusesAndDoesNotNest) {
  CacheC cache("Locked");
  Handle h = cache.CreateObject(TestElementC(1));
  StdoutCapture out;
  // The second lock is reported in every build and adds no depth, so the single unlock below
  // already frees the cache and the unlock after it is reported.
  cache._Lock();
  cache._Lock();
  Handle refused = cache.CreateObject(TestElementC(2));
  Handle pushed = cache.PushObjectHACK(TestElementC(3));
  cache.DeleteAndReleaseObject(h, "Space::Delete");
  // The checked build refuses create, push and delete while locked, keeping one slot and a valid
  // h. The unchecked build lets all three through, giving three slots and deleting h.
  EXPECT_EQ(refused.IsValid(), !kChecked);
  EXPECT_EQ(pushed.IsValid(), !kChecked);
  EXPECT_EQ(h.IsValid(), kChecked);
  EXPECT_EQ(cache.GetHandleCounts().size(), kChecked ? 1u : 3u);
  cache._Unlock();
  EXPECT_FALSE(cache.IsLocked());
  cache._Unlock();
  const std::string created = " cannot create object while protected container is locked";
  EXPECT_EQ(out.Text(),
            ErrorText(kMethod + "_Lock", " cannot lock already locked cache! Locked") +
                CheckedOnly(ErrorText(kMethod + "CreateObject", created) +
                            ErrorText(kMethod + "PushObjectHACK", created) +
                            ErrorText(kMethod + "DeleteAndReleaseObject",
                                      " cannot delete object while protected container Locked is "
                                      "locked in: Space::Delete")) +
                ErrorText(kMethod + "_Unlock", " cannot unlock already unlocked cache! Locked"));
  out.Clear();
  if (kChecked) {
    // Once unlocked, creating and deleting work again with no report.
    EXPECT_TRUE(cache.CreateObject(TestElementC(2)).IsValid());
    cache.DeleteAndReleaseObject(h, "Space::Delete");
    EXPECT_FALSE(h.IsValid());
  }
  EXPECT_EQ(out.Text(), "");
}

TEST(ProtectedCache, WalkInsideAWalk) {
  CacheC cache("Walks");
  std::vector<Handle> handles;
  for (uint32_t id : {1, 2, 3}) handles.push_back(cache.CreateObject(TestElementC(id)));
  cache.DeleteAndReleaseObject(handles[1]);
  std::vector<uint32_t> seen;
  StdoutCapture out;
  // ForEachLocked locks, calls the body for each live element in slot order (so the freed slot 1
  // is skipped), then unlocks. The first inner LockGetRange finds the cache locked, the second
  // pass locks and unlocks cleanly, and the walk's own closing unlock is the one reported.
  cache.ForEachLocked([&](TestElementC& element) {
    seen.push_back(element.GetUniqueId());
    auto [first, end] = cache.LockGetRange();  // reported, still returns the range
    EXPECT_EQ(first->GetUniqueId(), 1u);
    cache._Unlock();  // unlocks under the outer walk
  });
  EXPECT_EQ(seen, (std::vector<uint32_t>{1, 3}));
  const std::string locked =
      ErrorText(kMethod + "_Lock", " cannot lock already locked cache! Walks");
  // Only the first inner lock finds the cache locked: the inner unlock ended the outer lock.
  EXPECT_EQ(out.Text(), locked + ErrorText(kMethod + "_Unlock",
                                           " cannot unlock already unlocked cache! Walks"));
  // handles[1] was deleted before the walk and is skipped here.
  for (Handle& h : handles) {
    if (h.IsValid()) cache.DeleteAndReleaseObject(h);
  }
}

TEST(ProtectedCache, CappedCacheReturnsNullHandles) {
  CacheC cache("StencilDatabase", 300);
  std::vector<Handle> handles;
  for (uint32_t i = 0; i < 300; ++i) handles.push_back(cache.PushObjectHACK(TestElementC(i)));
  StdoutCapture out;
  // At the cap of 300 the checked build returns null handles for both calls and prints the warning
  // text below; the unchecked build grows to 302 slots silently.
  Handle created = cache.CreateObject(TestElementC(300));
  Handle pushed = cache.PushObjectHACK(TestElementC(301));
  EXPECT_EQ(created.counts == nullptr, kChecked);
  EXPECT_EQ(pushed.counts == nullptr, kChecked);
  EXPECT_EQ(cache.GetHandleCounts().size(), kChecked ? 300u : 302u);
  EXPECT_EQ(out.Text(),
            CheckedOnly("WARNING: ObjectCacheC<class TestElementC>::AllocateObject\n"
                        " attemping to exceed max number of objects. Nothing created!\n"
                        "WARNING: attemping to exceed max number of objects. Nothing created!\n"));
}

TEST(ProtectedCache, HostIds) {
  CacheC cache("Hosts");
  Handle a = cache.CreateObject(TestElementC(10));
  Handle b = cache.CreateObject(TestElementC(11));
  Handle c = cache.CreateObject(TestElementC(12));
  // A host id pairs an object's unique id with its slot index, as {13, 1} below names the reused
  // slot 1.
  const HostIdC hostA = a.GetHostId(), hostB = b.GetHostId(), hostC = c.GetHostId();
  cache.DeleteAndReleaseObject(b);
  const std::string list =
      " protected object cache in VorurozezObjectCacheC::GetHandlesWithostIdList() Hosts";
  StdoutCapture out;
  std::vector<Handle> handles{a};
  // The call drops the handles already in the list, fills it from the host ids and leaves the
  // cache locked. In the checked build hostB's dead slot is reported, the result holds only
  // hostA's handle, and a's count is back at 2.
  cache.LockGetHandlesWithHostIdList(handles, {hostA, hostB, hostC});
  EXPECT_EQ(handles.size(), 1u);
  EXPECT_EQ(cache.GetHandleCounts()[0], 2u);  // the old content was counted out
  EXPECT_TRUE(cache.IsLocked());
  // A second call while locked is refused in the checked build, leaving the list as it was; the
  // unchecked build empties it for the empty id list.
  cache.LockGetHandlesWithHostIdList(handles, {});
  EXPECT_EQ(handles.size(), kChecked ? 1u : 0u);  // refused while locked (checked build)
  cache._Unlock();
  EXPECT_EQ(out.Text(),
            CheckedOnly(ErrorText(kMethod + "LockGetHandlesWithHostIdList",
                                  " host id list contained the index of a dead object in" + list +
                                      ". Index was: 1") +
                        ErrorText(kMethod + "LockGetHandlesWithHostIdList",
                                  " cannot lock already locked cache in call to "
                                  "VorurozezObjectCacheC::LockGetHandlesWithHostIdList() Hosts!")));
  handles.clear();
  Handle reused = cache.CreateObject(TestElementC(13));
  out.Clear();
  // Index 3 is past the three slots, and hostB names id 11 where slot 1 now holds 13. Both give
  // null handles with a report, while IsValidHostId answers false for hostB without one.
  EXPECT_EQ(cache.GetHandleWithHostId({10, 3}).counts, nullptr);
  EXPECT_EQ(cache.GetHandleWithHostId(hostB).counts, nullptr);
  // The temporary and c make two handles to the third object.
  EXPECT_EQ(cache.GetHandleWithHostId(hostC).GetNumHandlesExist(), 2u);
  EXPECT_FALSE(cache.IsValidHostId(hostB));
  EXPECT_TRUE(cache.IsValidHostId({13, 1}));
  EXPECT_EQ(out.Text(),
            CheckedOnly(
                ErrorText(kMethod + "GetHandleWithHostId",
                          " host id list contained index that was out of range in" + list +
                              ". Index was: 3") +
                ErrorText(kMethod + "GetHandleWithHostId",
                          " host id list element contained a unique id that did not match its "
                          "indexed object VorurozezObjectCacheC::GetHandlesWithostIdList() Hosts. "
                          "Id passed was: 11. Id of object was: 13")));
  out.Clear();
  // The report gives each handle's validity, a: 1 b: 0, and the call returns false; two valid
  // handles return true silently.
  EXPECT_FALSE(cache.ActorPairAssert(a, Handle(), "AddDependency"));
  EXPECT_TRUE(cache.ActorPairAssert(a, c, "AddDependency"));
  EXPECT_EQ(out.Text(),
            CheckedOnly(ErrorText(kMethod + "ActorPairAssert",
                                  " one of two handles passed in was invalid: a: 1 b: 0 "
                                  "in method AddDependency")));
  for (Handle* h : {&a, &c, &reused}) cache.DeleteAndReleaseObject(*h);
}

TEST(ProtectedCache, AllAndDependentHandles) {
  CacheC cache("Actors");
  std::vector<Handle> owners;
  for (uint32_t id : {1, 2, 3, 4}) owners.push_back(cache.CreateObject(TestElementC(id)));
  cache.DeleteAndReleaseObject(owners[2]);
  std::vector<Handle> all{owners[0], owners[0]};
  // GetAllHandles first releases the two old copies of owners[0], then holds one handle per live
  // slot (0, 1 and 3). Each live count is therefore 2, and the freed slot 2 stays 0.
  cache.GetAllHandles(all);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].uniqueId, 4u);
  EXPECT_EQ(cache.GetHandleCounts(), (std::vector<uint32_t>{2, 2, 0, 2}));
  // With an edge from slot 0 to slot 3, the dependents of slot 0 are appended after what the list
  // already holds.
  cache.AddEdge(0, 3);
  std::vector<Handle> dependents{owners[1]};
  cache.GetDependentHandles(0, dependents);  // appends
  ASSERT_EQ(dependents.size(), 2u);
  EXPECT_EQ(dependents[1].uniqueId, 4u);
  cache.GetDependentHandles(2, dependents);  // a free slot has no dependencies
  EXPECT_EQ(dependents.size(), 2u);
  all.clear();
  dependents.clear();
  for (Handle& h : owners) {
    if (h.IsValid()) cache.DeleteAndReleaseObject(h);
  }
}

TEST(ProtectedCache, DestroyedWithLiveObjects) {
  vptest::ElementStatsC stats;
  StdoutCapture out;
  {
    CacheC cache("Leaky");
    // The returned handles are dropped at once. When the cache goes out of scope with two live
    // objects, the checked build warns once, and stats shows no releases and nothing live.
    cache.CreateObject(TestElementC(1, &stats));
    cache.CreateObject(TestElementC(2, &stats));
  }
  EXPECT_EQ(out.Text(), CheckedOnly("WARNING: releaseing protected object cache (Leaky) that had "
                                    "lingering references in program: 2 detected\n"));
  EXPECT_EQ(stats.releases, 0);
  EXPECT_EQ(stats.live, 0);
}

// A copy is independent: it walks, frees and converts host ids like the source, and its handles
// point into the copy.
TEST(ProtectedCache, CopyIsIndependent) {
  CacheC source("ClipCache");
  std::vector<Handle> clips;
  for (uint32_t id : {1, 2, 3}) clips.push_back(source.PushObjectHACK(TestElementC(id)));
  source.DeleteAndReleaseObject(clips[0]);
  // The copy keeps the name, counts and free indices, but handles taken from it count only in the
  // copy: slot 1 reaches 2 there while the source stays at 1.
  CacheC copy(source);
  EXPECT_EQ(copy.name, "ClipCache");
  EXPECT_EQ(copy.GetHandleCounts(), source.GetHandleCounts());
  EXPECT_EQ(copy.GetFreeIndices(), source.GetFreeIndices());
  Handle fromCopy = copy.GetHandleWithHostId({2, 1});
  EXPECT_EQ(copy.GetHandleCounts()[1], 2u);
  EXPECT_EQ(source.GetHandleCounts()[1], 1u);
  copy.DeleteAndReleaseObject(fromCopy);
  EXPECT_TRUE(clips[1].IsValid());
  // Slot 0, freed in the source before copying, is free in the copy too, so the new object takes
  // it and the walk sees 9 then 3.
  Handle reused = copy.CreateObject(TestElementC(9));
  EXPECT_EQ(reused.index, 0u);
  std::vector<uint32_t> seen;
  copy.ForEachLocked([&](TestElementC& element) { seen.push_back(element.GetUniqueId()); });
  EXPECT_EQ(seen, (std::vector<uint32_t>{9, 3}));
  copy.DeleteAndReleaseObject(reused);
  Handle last = copy.GetHandleWithHostId({3, 2});
  copy.DeleteAndReleaseObject(last);
  for (Handle& h : clips) {
    if (h.IsValid()) source.DeleteAndReleaseObject(h);
  }
}

// Wrapper elements: the slot is live while it holds its object, and deletion frees the object.
TEST(ProtectedCache, WrapperElements) {
  int destroyed = 0;
  VorurozezObjectCacheC<ObjectRefC<PooledBufferC>> pool("VorurozezBufferPool", 1201);
  HandleC<ObjectRefC<PooledBufferC>> h =
      pool.CreateObject(ObjectRefC<PooledBufferC>(new PooledBufferC(31, &destroyed)));
  EXPECT_EQ(h.uniqueId, 31u);
  HandleC<ObjectRefC<PooledBufferC>> other = h;
  StdoutCapture out;
  // Deleting h frees the wrapped buffer once while other still refers to it, so the checked build
  // warns of one active handle.
  pool.DeleteAndReleaseObject(h);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(other.IsValid());
  // other is already invalid, so the second delete is reported with id 31 and an empty context and
  // destroys nothing more.
  pool.DeleteAndReleaseObject(other);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(
      out.Text(),
      CheckedOnly(
          "WARNING: deleted object in VorurozezBufferPool VorurozezObjectCacheC::DeleteObject "
          "that still had active program handles! Id was: 31. Num handles still active was: 1\n" +
          ErrorText("VorurozezObjectCacheC<class ObjectRefC<class PooledBufferC> >::"
                    "DeleteAndReleaseObject",
                    " attemped to delete an invalid reference in VorurozezBufferPool "
                    "VorurozezObjectCacheC::DeleteObject! Id was: 31 in: ")));
}

}  // namespace
