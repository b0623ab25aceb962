// Keyed databases (one counted handle per key) and the reference cache's slot reuse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/database.h"
#include "foundation/reference_cache.h"
#include "tests/support/report_text.h"
#include "tests/support/cache_element.h"
#include "tests/support/test_support.h"

using vptest::CheckedOnly;
using vptest::ErrorText;
using vptest::StdoutCapture;

namespace {

using Handle = HandleC<TestElementC>;
// How std::string is spelled inside the database's report prefixes; the expected texts below are
// built from it.
const std::string kStringKey =
    "class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >";

TEST(Database, Keys) {
  DatabaseC<TestElementC, std::string> database("SoundDatabase", 4096);
  const std::string m = "DatabaseC<class TestElementC," + kStringKey + " >::";
  // Both objects live in the database's own cache, so boom is the one with uniqueId 1, which the
  // lookup check further down relies on.
  Handle boom = database.cache.CreateObject(TestElementC(1));
  Handle other = database.cache.CreateObject(TestElementC(2));
  StdoutCapture out;
  EXPECT_EQ(database.GetHandleFromLookup("boom.wav").counts, nullptr);  // never registered: silent
  database.AddHandleToLookup("boom.wav", boom);
  EXPECT_EQ(boom.GetNumHandlesExist(), 2u);  // exactly the one the table holds
  database.AddHandleToLookup("boom.wav", other);
  // Handle counts come back in creation order: boom has 2 (the local handle and the table's),
  // other has 1, so the refused duplicate add took no handle.
  EXPECT_EQ(database.cache.GetHandleCounts(), (std::vector<uint32_t>{2, 1}));
  EXPECT_EQ(database.GetHandleFromLookup("Boom.wav").counts, nullptr);  // case matters
  EXPECT_EQ(database.GetHandleFromLookup("boom.wav").uniqueId, 1u);
  EXPECT_EQ(database.GetLookup().at("boom.wav").GetNumHandlesExist(), 3u);
  // Removing the key releases the table's handle only; the local handle still counts the object.
  database.RemoveHandleFromLookup("boom.wav");
  EXPECT_EQ(boom.GetNumHandlesExist(), 1u);  // counted out; the object stays
  EXPECT_TRUE(boom.IsValid());
  // A second removal of the same key is refused with a report instead of failing, and the lookup
  // stays empty.
  database.RemoveHandleFromLookup("boom.wav");
  EXPECT_EQ(database.GetHandleFromLookup("boom.wav").counts, nullptr);
  // The release build keeps both reports, without the method name.
  EXPECT_EQ(out.Text(),
            ErrorText(m + "AddHandleToLookup",
                      " attempted to add object with a name that was already taken: boom.wav") +
                ErrorText(m + "RemoveHandleFromLookup",
                          " attempted to remove non-existant lookup value: boom.wav"));
  // With the key gone, the cache deletes both objects through their local handles.
  database.cache.DeleteAndReleaseObject(boom);
  database.cache.DeleteAndReleaseObject(other);
}

// A key whose object was deleted without removing the key is free to register again.
TEST(Database, StaleKeyIsReplaced) {
  // With uint32_t keys, the report names the key type "unsigned int", as the expected text further
  // down shows.
  DatabaseC<TestElementC, uint32_t> database("StencilDatabase", 300);
  Handle first = database.cache.CreateObject(TestElementC(1));
  database.AddHandleToLookup(6, first);
  // The object is deleted while its key is still registered, which leaves a stale entry under key
  // 6.
  database.cache.DeleteAndReleaseObject(first);
  Handle second = database.cache.CreateObject(TestElementC(2));
  StdoutCapture out;
  // The stale entry is overwritten without any report.
  database.AddHandleToLookup(6, second);
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(database.GetHandleFromLookup(6).uniqueId, 2u);
  // Adding under a key that now holds a live object is refused like any duplicate, and the report
  // prints the numeric key.
  database.AddHandleToLookup(6, second);
  EXPECT_EQ(out.Text(),
            ErrorText("DatabaseC<class TestElementC,unsigned int>::AddHandleToLookup",
                      " attempted to add object with a name that was already taken: 6"));
  database.RemoveHandleFromLookup(6);
  database.cache.DeleteAndReleaseObject(second);
}

TEST(ReferenceCache, LowestFreedSlotReused) {
  std::vector<TestElementC> shapes;
  for (uint32_t id = 1; id <= 6; ++id) shapes.emplace_back(id);
  VorurozezReferenceCacheC<TestElementC> cache;
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(cache.AddReference(RefC<TestElementC>(&shapes[i])), uint32_t(i));
  EXPECT_EQ(cache.RemoveReference(RefC<TestElementC>(&shapes[3])), 3u);
  EXPECT_EQ(cache.RemoveReference(RefC<TestElementC>(&shapes[2])), 2u);
  StdoutCapture out;
  EXPECT_TRUE(cache[2].IsNull());  // a freed slot: empty, no report
  EXPECT_EQ(out.Text(), "");
  // Freed slots are reused lowest first: 2, then 3, even though 3 was freed first; the next add
  // appends at slot 4.
  EXPECT_EQ(cache.AddReference(RefC<TestElementC>(&shapes[4])), 2u);
  EXPECT_EQ(cache.AddReference(RefC<TestElementC>(&shapes[5])), 3u);
  // A reference that was removed earlier can be added again and takes a new slot.
  EXPECT_EQ(cache.AddReference(RefC<TestElementC>(&shapes[2])), 4u);
  EXPECT_EQ(cache.GetReferenceIndex(RefC<TestElementC>(&shapes[5])), 3u);
  // Five slots, all filled after the reuse.
  EXPECT_EQ(cache.size(), 5u);
}

TEST(ReferenceCache, Refusals) {
  TestElementC held(5), stranger(9);
  VorurozezReferenceCacheC<TestElementC> cache;
  RefC<TestElementC> ref(&held);
  // The only slot is 0, so index 1 below is past the end.
  ASSERT_EQ(cache.AddReference(ref), 0u);
  const std::string m = "VorurozezReferenceCacheC<class TestElementC>::";
  struct Row {
    uint32_t result;
    std::string report;
  };
  StdoutCapture out;
  // A braced list is evaluated left to right, so the reports reach the capture in the same order
  // as the expected text is concatenated; the last row maps a null reference to kNoIndex so that
  // every row shares one check.
  const Row rows[] = {
      {cache.AddReference(RefC<TestElementC>(&held)),
       ErrorText(m + "AddReference",
                 " reference to object with unique id: 5 already exists in reference cache!")},
      {cache.AddReference(RefC<TestElementC>()),
       ErrorText(m + "AddReference",
                 " tried to pass NULL reference to VorurozezReferenceCacheC::AddReference")},
      {cache.RemoveReference(RefC<TestElementC>()),
       ErrorText(m + "RemoveReference",
                 " tried to pass NULL reference to VorurozezReferenceCacheC::RemoveReference")},
      {cache.RemoveReference(RefC<TestElementC>(&stranger)),
       ErrorText(
           m + "RemoveReference",
           " reference to object with unique id: 9 did not exist in reference cache during call "
           "to VorurozezReferenceCacheC::RemoveReference!")},
      {cache.GetReferenceIndex(RefC<TestElementC>()),
       ErrorText(m + "GetReferenceIndex",
                 " attempted to call VorurozezReferenceCacheC::GetReferenceIndex() with a NULL "
                 "pointer!")},
      {cache[1].IsNull() ? kNoIndex : 0u,
       ErrorText(m + "operator []",
                 " index was over maximum in VorurozezReferenceCacheC::operator[]. Index was: 1")},
  };
  std::string expected;
  for (const Row& row : rows) {
    EXPECT_EQ(row.result, kNoIndex);
    expected += row.report;
  }
  // The kNoIndex results are checked in every build; CheckedOnly decides whether the report text
  // is expected at all.
  EXPECT_EQ(out.Text(), CheckedOnly(expected));
  EXPECT_EQ(cache[0].GetPtr(), &held);  // the held slot is unchanged
  // None of the refused calls moved or dropped the held reference.
  EXPECT_EQ(cache.GetReferenceIndex(ref), 0u);
}

}  // namespace
