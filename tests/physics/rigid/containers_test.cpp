/*
 * Tests the two internal containers used by the rigid-body code: a growable pointer array and a
 * hash set that is keyed by a caller-given hash plus an equality callback. The array tests check
 * that capacity doubles from 4, that removal swaps the last item into the gap, and that freed
 * slots are set to null. The set tests check find, insert and remove against a default value, and
 * that the transform callback runs only for a new key. They also check growth through a prime
 * table, iteration in bucket order, filtering and reuse of bins.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "physics/rigid/keyed_set_internal.h"
#include "physics/rigid/ptr_array_internal.h"

namespace {

// For i ≥ 1 this gives distinct, non-null addresses (P(1)…P(5) are 16…80). The tests only compare
// them and never dereference them.
void* P(intptr_t i) { return (void*)(i * 16); }

TEST(RigidPtrArray, GrowsByDoublingAndKeepsItems) {
  rbPtrArray* array = rbPtrArrayCreate();
  EXPECT_EQ(array->count, 0);
  EXPECT_EQ(array->capacity, 4);
  // The fifth push finds count equal to capacity 4, so the capacity doubles to 8.
  for (int i = 1; i <= 5; i++) rbPtrArrayPush(array, P(i));
  EXPECT_EQ(array->capacity, 8);
  for (int i = 1; i <= 5; i++) EXPECT_EQ(array->items[i - 1], P(i));
  EXPECT_TRUE(rbPtrArrayContains(array, P(5)));
  EXPECT_FALSE(rbPtrArrayContains(array, P(6)));
  EXPECT_EQ(rbPtrArrayPop(array), P(5));
  // Pop nulls the slot it vacates, so index 4 reads null once count is back to 4.
  EXPECT_EQ(array->items[4], nullptr);
  rbPtrArrayDelete(array);
  // Deleting a null array is accepted.
  rbPtrArrayDelete(nullptr);
}

TEST(RigidPtrArray, RemoveMovesTheLastItemIntoTheHole) {
  rbPtrArray* array = rbPtrArrayCreate();
  for (int i = 1; i <= 4; i++) rbPtrArrayPush(array, P(i));
  // Removing P(2) from [P1,P2,P3,P4] moves P4 into index 1, which gives [P1,P4,P3], so order is
  // not kept.
  rbPtrArrayRemoveItem(array, P(2));
  ASSERT_EQ(array->count, 3);
  EXPECT_EQ(array->items[1], P(4));
  EXPECT_EQ(array->items[3], nullptr);
  rbPtrArrayRemoveItem(array, P(9));  // absent: unchanged
  EXPECT_EQ(array->count, 3);
  rbPtrArrayDelete(array);

  array = rbPtrArrayCreate();
  rbPtrArrayPush(array, P(1));
  // When the only item is removed, the item moved into the gap is itself, and slot 0 still ends up
  // null.
  rbPtrArrayRemoveItem(array, P(1));
  EXPECT_EQ(array->count, 0);
  EXPECT_EQ(array->items[0], nullptr);
  rbPtrArrayDelete(array);
}

// Elements are ints; the key is a pointer to the int looked for.
bool IntEqual(const void* key, const void* element) {
  // Equality compares values, not pointers, so the distinct ints k and other (both 7) count as the
  // same key.
  return *(const int*)key == *(const int*)element;
}
int gTransforms = 0;
// Returns data unchanged. The global count shows how many inserts actually stored a new element.
void* CountingTransform(const void*, void* data) {
  gTransforms++;
  return data;
}

TEST(RigidKeyedSet, InsertFindRemove) {
  rbKeyedSet* set = rbKeyedSetCreate(IntEqual);
  int k = 7, other = 7, absent = 8, fallback = -1;
  // Find takes the hash and the key pointer; both must match a stored entry.
  EXPECT_EQ(rbKeyedSetFind(set, 7, &k), nullptr);  // empty set: the default, null until set
  rbKeyedSetSetDefaultValue(set, &fallback);
  EXPECT_EQ(rbKeyedSetFind(set, 7, &k), &fallback);

  EXPECT_EQ(rbKeyedSetInsert(set, 7, &k, &k, CountingTransform), &k);
  EXPECT_EQ(gTransforms, 1);
  // An equal key returns the stored element and does not transform again.
  EXPECT_EQ(rbKeyedSetInsert(set, 7, &other, &other, CountingTransform), &k);
  EXPECT_EQ(gTransforms, 1);
  EXPECT_EQ(set->entries, 1);

  EXPECT_EQ(rbKeyedSetRemove(set, 8, &absent), nullptr);
  EXPECT_EQ(set->entries, 1);
  // Removal by an equal but different key pointer returns the element that was stored, &k.
  EXPECT_EQ(rbKeyedSetRemove(set, 7, &other), &k);
  EXPECT_EQ(set->entries, 0);
  EXPECT_EQ(rbKeyedSetFind(set, 7, &k), &fallback);
  rbKeyedSetDelete(set);
  rbKeyedSetDelete(nullptr);
}

// The set grows when entries reach the bucket count (the fifth insertion into a new set), to the
// next prime above; bins move by their stored hash, so every element stays findable.
TEST(RigidKeyedSet, ResizesThroughThePrimeTable) {
  rbKeyedSet* set = rbKeyedSetCreate(IntEqual);
  // A new set starts with 5 buckets.
  EXPECT_EQ(set->size, 5);
  std::vector<int> values(200);
  for (int i = 0; i < 200; i++) {
    values[i] = i;
    // A null transform stores the data pointer as given, which is why Find later returns
    // &values[i].
    rbKeyedSetInsert(set, (rbHashValue)(i * 7919), &values[i], &values[i], nullptr);
    if (i == 3) {
      EXPECT_EQ(set->size, 5);
    }
    if (i == 4) {
      // The fifth insertion (i == 4) brings entries to 5, equal to the size of 5, which triggers
      // growth to 13.
      EXPECT_EQ(set->size, 13);
    }
    EXPECT_LT(set->entries, set->size);
  }
  // After 200 insertions the size is 389, and entries stayed below size after every step.
  EXPECT_EQ(set->size, 389);
  for (int i = 0; i < 200; i++)
    EXPECT_EQ(rbKeyedSetFind(set, (rbHashValue)(i * 7919), &values[i]), &values[i]);
  rbKeyedSetDelete(set);
}

// Appends the element's int to the vector passed as data.
void CollectInt(void* element, void* data) { ((std::vector<int>*)data)->push_back(*(int*)element); }
bool KeepEven(void* element, void*) { return *(int*)element % 2 == 0; }

TEST(RigidKeyedSet, ForEachVisitsBucketsInOrderAndFilterDrops) {
  rbKeyedSet* set = rbKeyedSetCreate(IntEqual);
  int v[4] = {0, 1, 2, 3};
  // Hashes 6 and 1 share bucket 1 of 5; 6 is inserted last so it leads the chain.
  rbKeyedSetInsert(set, 1, &v[1], &v[1], nullptr);
  rbKeyedSetInsert(set, 3, &v[3], &v[3], nullptr);
  rbKeyedSetInsert(set, 0, &v[0], &v[0], nullptr);
  rbKeyedSetInsert(set, 6, &v[2], &v[2], nullptr);
  std::vector<int> seen;
  rbKeyedSetForEach(set, CollectInt, &seen);
  // Buckets are hash mod 5: bucket 0 holds v[0], bucket 1 holds v[2] then v[1], and bucket 3 holds
  // v[3], which gives 0, 2, 1, 3.
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 1, 3}));

  // Filter keeps an element only where the callback returns true, so v[1] and v[3] are dropped.
  rbKeyedSetFilter(set, KeepEven, nullptr);
  EXPECT_EQ(set->entries, 2);
  seen.clear();
  rbKeyedSetForEach(set, CollectInt, &seen);
  EXPECT_EQ(seen, (std::vector<int>{0, 2}));
  // Freed bins are reused.
  rbKeyedSetInsert(set, 1, &v[1], &v[1], nullptr);
  EXPECT_EQ(set->allocatedBlocks->count, 1);
  rbKeyedSetDelete(set);
}

TEST(RigidKeyedSet, PairHashAndPrimes) {
  EXPECT_EQ(rbPairHash(1, 0), 3344921057u);
  EXPECT_EQ(rbPairHash(2, 0), (rbHashValue)(2ull * 3344921057ull));
  // The pair hash must not depend on argument order, including at the 32-bit extremes.
  for (rbHashValue a : {0u, 1u, 77u, 0xFFFFFFFFu})
    for (rbHashValue b : {0u, 3u, 123456u}) EXPECT_EQ(rbPairHash(a, b), rbPairHash(b, a));
  // rbNextPrime returns the smallest table prime at or above n: 0 gives 5, 13 stays 13, and 14
  // gives 23.
  EXPECT_EQ(rbNextPrime(0), 5);
  EXPECT_EQ(rbNextPrime(13), 13);
  EXPECT_EQ(rbNextPrime(14), 23);
  EXPECT_EQ(rbNextPrime(10000), 12289);
  // 1610612741 is the last table entry; asking for more aborts (see report_test).
  EXPECT_EQ(rbNextPrime(1610612741), 1610612741);
}

}  // namespace
