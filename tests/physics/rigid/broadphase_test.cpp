#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "physics/rigid/bounds_tree_internal.h"
#include "physics/rigid/grid_hash_internal.h"
#include "rigid_fixtures.h"

namespace {

using namespace rigidtest;

rbShape* Box10(rbBody* body) { return rbBoxShapeCreate(body, 10, 10); }
rbShape* Box8(rbBody* body) { return rbBoxShapeCreate(body, 8, 8); }
rbShape* Box22(rbBody* body) { return rbBoxShapeCreate(body, 22, 2); }

void Insert(rbBroadphase* index, Placed& placed) {
  rbBroadphaseInsert(index, placed.shape, placed.shape->id);
}

TEST(RigidBroadphase, AStaticIndexServesOneDynamicIndex) {
  rbBroadphase* shared = rbBoundsTreeCreate(nullptr);
  rbBroadphase* first = rbGridHashCreate(10, 100, shared);
  EXPECT_EQ(shared->dynamicIndex, first);
  EXPECT_DEATH(
      rbBoundsTreeCreate(shared),
      rigidtest::AbortReport("This static index is already associated with a dynamic index.",
                             "!staticIndex->dynamicIndex", "broadphase.cpp"));
  rbBroadphaseDelete(first);
  rbBroadphaseDelete(shared);
  rbBroadphaseDelete(nullptr);
}

TEST(RigidBoundsTree, InsertionShapesTheTree) {
  rbBroadphase* index = rbBoundsTreeCreate(nullptr);
  rbBoundsTree* tree = (rbBoundsTree*)index;
  Placed a(Box2, rbV(0, 0));
  Placed b(Box2, rbV(5, 0));
  Insert(index, a);
  ASSERT_NE(tree->root, nullptr);
  EXPECT_EQ(tree->root->entry, a.shape);  // the first leaf is the root
  Insert(index, b);
  ASSERT_EQ(tree->root->entry, nullptr);
  EXPECT_EQ(tree->root->children.a->entry, b.shape);  // the new leaf is A
  EXPECT_EQ(tree->root->children.b->entry, a.shape);
  EXPECT_EQ(tree->root->box.r, 6.0);
  Insert(index, b);  // already there: nothing changes
  EXPECT_EQ(rbBroadphaseCount(index), 2);
  EXPECT_EQ(tree->root->children.a->parent, tree->root);
  rbBroadphaseRemove(index, a.shape, a.shape->id);
  EXPECT_EQ(tree->root->entry, b.shape);
  EXPECT_EQ(tree->root->parent, nullptr);
  rbBroadphaseRemove(index, a.shape, a.shape->id);  // absent: nothing happens
  EXPECT_TRUE(rbBroadphaseContains(index, b.shape, b.shape->id));
  EXPECT_FALSE(rbBroadphaseContains(index, a.shape, a.shape->id));
  rbBroadphaseDelete(index);
}

rbVec2 FixedVelocity(void*) { return rbV(20, -15); }

TEST(RigidBoundsTree, LeafBoxesCarryAMarginAndLeadTheVelocity) {
  rbBroadphase* index = rbBoundsTreeCreate(nullptr);
  rbBoundsTreeSetVelocitySource(index, FixedVelocity);
  Placed box(Box10, rbV(0, 0));
  Insert(index, box);
  rbBounds leaf = ((rbBoundsTree*)index)->root->box;
  const double c = (double)0.1f;  // the margin fraction, from single precision
  EXPECT_EQ(leaf.l, -5 - 10 * c);
  EXPECT_EQ(leaf.b, -5 + -15 * c);
  EXPECT_EQ(leaf.r, 5 + 20 * c);
  EXPECT_EQ(leaf.t, 5 + 10 * c);
  rbBroadphaseDelete(index);

  rbBroadphase* hash = rbGridHashCreate(10, 100, nullptr);
  rbBoundsTreeSetVelocitySource(hash, FixedVelocity);  // not a tree: ignored
  rbBroadphaseDelete(hash);
}

struct PairLog {
  std::vector<std::pair<void*, void*>> pairs;
  static void Add(void* a, void* b, void* data) { ((PairLog*)data)->pairs.push_back({a, b}); }
};

// Moving inside the leaf box keeps the tree; moving beyond reinserts the leaf with fresh pairs.
TEST(RigidBoundsTree, OnlyLeavingTheLeafBoxReinserts) {
  rbBroadphase* index = rbBoundsTreeCreate(nullptr);
  rbBoundsTreeSetVelocitySource(index, FixedVelocity);
  rbBoundsTree* tree = (rbBoundsTree*)index;
  Placed a(Box10, rbV(0, 0));
  Placed b(Box10, rbV(9, 0));
  Insert(index, a);
  Insert(index, b);
  rbTreeNode* root = tree->root;
  rbTreeNode* leafA = root->children.b;
  ASSERT_EQ(leafA->entry, a.shape);
  ASSERT_NE(leafA->leaf.pairs, nullptr);

  a.MoveTo(rbV(0.5, 0));
  rbBroadphaseRefreshEntry(index, a.shape, a.shape->id);
  EXPECT_EQ(tree->root, root);
  EXPECT_EQ(root->children.b, leafA);
  rbTreePair* pair = leafA->leaf.pairs;
  EXPECT_NE(pair, nullptr);

  a.MoveTo(rbV(-30, 0));
  rbBroadphaseRefreshEntry(index, a.shape, a.shape->id);
  EXPECT_EQ(tree->root->children.a, leafA);  // reinserted as the new A
  EXPECT_EQ(leafA->leaf.pairs, nullptr);     // apart now: no pairs left
  EXPECT_EQ(tree->root->children.b->leaf.pairs, nullptr);

  PairLog log;
  rbBroadphaseRefreshAndCollide(index, PairLog::Add, &log);
  EXPECT_TRUE(log.pairs.empty());
  rbBroadphaseDelete(index);
}

double CountVisit(void*, void* entry, void* data) {
  ((std::set<void*>*)data)->insert(entry);
  return 0.0;  // the tree does not prune on answers
}

TEST(RigidBoundsTree, SegmentQueryOffersEveryEntry) {
  rbBroadphase* index = rbBoundsTreeCreate(nullptr);
  Placed a(Box2, rbV(0, 0));
  Placed b(Box2, rbV(50, 50));
  Placed c(Box2, rbV(-80, 10));
  Insert(index, a);
  Insert(index, b);
  Insert(index, c);
  std::set<void*> seen;
  rbBroadphaseQuerySegment(index, nullptr, rbV(100, 100), rbV(101, 100), 0.0, CountVisit, &seen);
  EXPECT_EQ(seen, (std::set<void*>{a.shape, b.shape, c.shape}));
  rbBroadphaseDelete(index);
}

std::set<uint32_t> CellsHolding(rbGridHash* hash, void* entry) {
  std::set<uint32_t> cells;
  for (int32_t i = 0; i < hash->numCells; i++)
    for (rbGridBin* bin = hash->table[i]; bin; bin = bin->next)
      if (bin->handle->entry == entry) cells.insert((uint32_t)i);
  return cells;
}

TEST(RigidGridHash, BoxesCoverTheirCells) {
  rbBroadphase* index = rbGridHashCreate(10, 10000, nullptr);
  rbGridHash* hash = (rbGridHash*)index;
  EXPECT_EQ(hash->numCells, 12289);
  EXPECT_EQ(hash->stamp, 1u);
  Placed box(Box10, rbV(0, 0));  // (-5, -5, 5, 5)
  Insert(index, box);
  std::set<uint32_t> expected;
  for (int i : {-1, 0})
    for (int j : {-1, 0}) expected.insert(rbGridHashCellIndex(i, j, 12289));
  EXPECT_EQ(CellsHolding(hash, box.shape), expected);
  EXPECT_EQ(rbGridHashCellIndex(1, 0, 12289), 1640531513u % 12289);
  rbBroadphaseDelete(index);
}

void LogQuery(void* probe, void* entry, void* data) {
  ((PairLog*)data)->pairs.push_back({probe, entry});
}

rbShape* HugeBox(rbBody* body) { return rbBoxShapeCreate(body, 1e8, 1e8); }

// A box over more cells than the table has bins goes into every bin once, and a query over such a
// box visits every bin once: walking 1e14 cells would never end.
TEST(RigidGridHash, AHugeBoxTakesEveryBinOnce) {
  rbBroadphase* index = rbGridHashCreate(10, 1000, nullptr);
  rbGridHash* hash = (rbGridHash*)index;
  Placed huge(HugeBox, rbV(0, 0));
  Placed probe(Box2, rbV(3e7, -2e7));
  Insert(index, huge);
  EXPECT_EQ(CellsHolding(hash, huge.shape).size(), (size_t)hash->numCells);
  PairLog log;
  rbBroadphaseQueryBounds(index, probe.shape, rbBoundsMake(-1e30, -1e30, 1e30, 1e30), LogQuery,
                          &log);
  ASSERT_EQ(log.pairs.size(), 1u);
  EXPECT_EQ(log.pairs[0].second, (void*)huge.shape);
  rbBroadphaseDelete(index);
}

TEST(RigidGridHash, QueriesReportOnceAndPurgeRemovedEntries) {
  rbBroadphase* index = rbGridHashCreate(10, 1000, nullptr);
  rbGridHash* hash = (rbGridHash*)index;
  Placed wide(Box22, rbV(0, 0));  // spans x cells -2..1
  Placed probe(Box2, rbV(0, 0));
  Insert(index, wide);
  PairLog log;
  rbBroadphaseQueryBounds(index, probe.shape, rbBoundsMake(-30, -5, 30, 5), LogQuery, &log);
  ASSERT_EQ(log.pairs.size(), 1u);
  EXPECT_EQ(log.pairs[0], std::make_pair((void*)probe.shape, (void*)wide.shape));
  log.pairs.clear();
  rbBroadphaseQueryBounds(index, wide.shape, rbBoundsMake(-30, -5, 30, 5), LogQuery, &log);
  EXPECT_TRUE(log.pairs.empty());  // never reported against itself

  std::set<uint32_t> before;
  for (int32_t i = 0; i < hash->numCells; i++)
    if (hash->table[i]) before.insert((uint32_t)i);
  ASSERT_EQ(before.size(), 8u);
  rbBroadphaseRemove(index, wide.shape, wide.shape->id);
  EXPECT_EQ(rbBroadphaseCount(index), 0);
  // The stale bins stay until a query walks their cell.
  uint32_t cell = rbGridHashCellIndex(-2, 0, hash->numCells);
  EXPECT_NE(hash->table[cell], nullptr);
  rbBroadphaseQueryBounds(index, probe.shape, rbBoundsMake(-15, 1, -14, 2), LogQuery, &log);
  EXPECT_TRUE(log.pairs.empty());
  EXPECT_EQ(hash->table[cell], nullptr);
  EXPECT_NE(hash->table[rbGridHashCellIndex(1, 0, hash->numCells)], nullptr);
  rbBroadphaseDelete(index);
}

// The pass that rebuilds the cells reports the pairs whose boxes meet, touching edges and corners
// included, and none of the entries that merely share a cell.
TEST(RigidGridHash, CollidingReportsTheBoxesThatMeet) {
  rbBroadphase* index = rbGridHashCreate(10, 1000, nullptr);
  Placed a(Box2, rbV(2, 2));       // (1, 1, 3, 3)
  Placed edge(Box2, rbV(4, 2));    // shares a's right edge
  Placed corner(Box2, rbV(6, 4));  // meets edge's top right corner only
  Placed apart(Box2, rbV(8, 8));   // the same cell, touching nothing
  for (Placed* placed : {&a, &edge, &corner, &apart}) Insert(index, *placed);
  using Pair = std::set<void*>;
  auto collide = [&] {
    PairLog log;
    rbBroadphaseRefreshAndCollide(index, PairLog::Add, &log);
    std::set<Pair> pairs;
    for (auto [x, y] : log.pairs) EXPECT_TRUE(pairs.insert(Pair{x, y}).second) << "reported twice";
    return pairs;
  };
  EXPECT_EQ(collide(), (std::set<Pair>{{a.shape, edge.shape}, {edge.shape, corner.shape}}));

  apart.MoveTo(rbV(6, 6));  // (5, 5, 7, 7): on corner's top edge
  EXPECT_EQ(collide(),
            (std::set<Pair>{
                {a.shape, edge.shape}, {edge.shape, corner.shape}, {corner.shape, apart.shape}}));
  apart.MoveTo(rbV(6, 10.5));  // (5, 9.5, 7, 11.5): two cells, meets nothing
  EXPECT_EQ(collide(), (std::set<Pair>{{a.shape, edge.shape}, {edge.shape, corner.shape}}));
  rbBroadphaseDelete(index);
}

// A clear must empty every slot filled since the last one, also a slot a purge emptied and an
// insertion filled again, and also once more slots were filled than the table has.
TEST(RigidGridHash, ClearingEmptiesRefilledSlots) {
  for (int rounds : {0, 1, 30}) {
    rbBroadphase* index = rbGridHashCreate(10, 1, nullptr);
    rbGridHash* hash = (rbGridHash*)index;
    Placed wide(Box22, rbV(0, 0));
    Placed probe(Box2, rbV(0, 0));
    Insert(index, wide);
    const std::set<uint32_t> slots = CellsHolding(hash, wide.shape);
    ASSERT_GT(slots.size(), 1u);
    PairLog log;
    for (int i = 0; i < rounds; i++) {
      rbBroadphaseRemove(index, wide.shape, wide.shape->id);
      rbBroadphaseQueryBounds(index, probe.shape, rbBoundsMake(-1e30, -1e30, 1e30, 1e30), LogQuery,
                              &log);
      Insert(index, wide);
    }
    EXPECT_TRUE(log.pairs.empty());
    rbBroadphaseRefreshAll(index);
    size_t bins = 0;
    for (int32_t i = 0; i < hash->numCells; i++)
      for (rbGridBin* bin = hash->table[i]; bin; bin = bin->next) bins++;
    EXPECT_EQ(bins, slots.size()) << rounds;
    EXPECT_EQ(CellsHolding(hash, wide.shape), slots) << rounds;
    rbBroadphaseDelete(index);
  }
}

// A segment that starts exactly on a cell border and runs toward lower cells begins in the lower
// cell at once; walking the start cell a whole cell width first would shift the walk and miss
// entries along it.
TEST(RigidGridHash, SegmentFromABorderTowardLowerCells) {
  rbBroadphase* index = rbGridHashCreate(10, 1000, nullptr);
  Placed box(Box8, rbV(15, 5));  // (11, 1, 19, 9): cell (1, 0) only
  Insert(index, box);
  for (rbVec2 a : {rbV(20, 5), rbV(15, 10)}) {
    std::set<void*> seen;
    rbBroadphaseQuerySegment(index, nullptr, a, rbV(12, 5), 1.0, CountVisit, &seen);
    EXPECT_EQ(seen, std::set<void*>{box.shape}) << a;
  }
  rbBroadphaseDelete(index);
}

// Static shapes moved by a refresh of the whole static index must meet dynamic shapes that do not
// move afterwards.
TEST(RigidBroadphase, MovedStaticShapesMeetUnmovedDynamicOnes) {
  struct Kind {
    const char* what;
    rbBroadphase* (*makeStatic)();
    rbBroadphase* (*makeDynamic)(rbBroadphase*);
  };
  const Kind kinds[] = {
      {"trees", [] { return rbBoundsTreeCreate(nullptr); },
       [](rbBroadphase* s) { return rbBoundsTreeCreate(s); }},
      {"hashes", [] { return rbGridHashCreate(10, 10000, nullptr); },
       [](rbBroadphase* s) { return rbGridHashCreate(10, 10000, s); }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    rbBroadphase* staticIndex = kind.makeStatic();
    rbBroadphase* dynamicIndex = kind.makeDynamic(staticIndex);
    Placed wall(Box2, rbV(40, 0));
    Placed ball(Box2, rbV(0, 0));
    Insert(staticIndex, wall);
    Insert(dynamicIndex, ball);
    PairLog log;
    rbBroadphaseRefreshAndCollide(dynamicIndex, PairLog::Add, &log);
    EXPECT_TRUE(log.pairs.empty());

    wall.MoveTo(rbV(1, 0));
    rbBroadphaseRefreshAll(staticIndex);
    for (int step = 0; step < 2; step++) {
      log.pairs.clear();
      rbBroadphaseRefreshAndCollide(dynamicIndex, PairLog::Add, &log);
      ASSERT_EQ(log.pairs.size(), 1u);
      std::set<void*> pair = {log.pairs[0].first, log.pairs[0].second};
      EXPECT_EQ(pair, (std::set<void*>{wall.shape, ball.shape}));
    }
    rbBroadphaseDelete(dynamicIndex);
    rbBroadphaseDelete(staticIndex);
  }
}

}  // namespace
