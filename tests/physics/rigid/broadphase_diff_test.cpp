// The bounding-box tree, the grid hash and a brute-force pass over every pair must agree on
// seeded random scenes: which pairs overlap after each round of moves, insertions and removals,
// and what box and segment queries find. The indexes may offer extra candidates (margins,
// shared cells); after the caller's own test the answers must be the same, and no candidate may
// be offered twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "physics/rigid/bounds_tree_internal.h"
#include "physics/rigid/grid_hash_internal.h"
#include "physics/rigid/shape.h"
#include "rigid_fixtures.h"

namespace {

using IdPair = std::pair<uint32_t, uint32_t>;

// Puts the smaller id first, so (a, b) and (b, a) count as the same pair.
IdPair Ordered(const rbShape* a, const rbShape* b) { return std::minmax(a->id, b->id); }

struct Item {
  rbBody* body;
  rbShape* shape;
  bool isStatic;
  // Whether the shape is currently in its index. Brute force and the query checks skip shapes that
  // are not.
  bool indexed = false;
};

// The dynamic tree's velocity source: it reads the velocity of the body that owns the entry's
// shape, and Place gives that body up to 30 per axis.
rbVec2 BodyVelocity(void* entry) { return ((rbShape*)entry)->body->v; }

struct Indexes {
  rbBroadphase* staticIndex;
  rbBroadphase* dynamicIndex;
};

struct Config {
  const char* what;
  Indexes (*make)();
};

Indexes TreeOverTree() {
  rbBroadphase* s = rbBoundsTreeCreate(nullptr);
  // Every dynamic index is built on its static index, which is why the pair check runs on the
  // dynamic index alone and still expects static-dynamic pairs.
  rbBroadphase* d = rbBoundsTreeCreate(s);
  rbBoundsTreeSetVelocitySource(d, BodyVelocity);
  return {s, d};
}
Indexes HashOverHash() {
  rbBroadphase* s = rbGridHashCreate(10.0, 10000, nullptr);
  return {s, rbGridHashCreate(10.0, 10000, s)};
}
Indexes FineHashOverHash() {
  rbBroadphase* s = rbGridHashCreate(2.5, 97, nullptr);  // few cells: many grid cells share a chain
  return {s, rbGridHashCreate(2.5, 97, s)};
}
Indexes TreeOverHash() {
  rbBroadphase* s = rbGridHashCreate(10.0, 1000, nullptr);
  return {s, rbBoundsTreeCreate(s)};
}

class Scene {
 public:
  Scene(unsigned seed, Indexes indexes) : rng_(seed), idx_(indexes) {
    // Every fourth shape is static: 30 static and 90 dynamic.
    for (int i = 0; i < 120; i++) Add(i % 4 == 0);
  }
  ~Scene() {
    // The indexes are deleted before the shapes they refer to.
    rbBroadphaseDelete(idx_.dynamicIndex);
    rbBroadphaseDelete(idx_.staticIndex);
    for (Item& item : items_) {
      rbShapeDelete(item.shape);
      rbBodyDelete(item.body);
    }
  }

  double Uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng_);
  }
  // Returns a whole number in 0..n-1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  // Whole numbers put shapes and segments exactly on cell borders now and then.
  double Coord() { return Pick(4) == 0 ? (double)(Pick(21) * 5 - 50) : Uniform(-50, 50); }

  void Add(bool isStatic) {
    rbBody* body = isStatic ? rbBodyCreateStatic() : rbBodyCreate(1, 1);
    rbShape* shape;
    // The three shape kinds are equally likely. A segment runs from the body origin to a random
    // end, with a radius up to 1.
    switch (Pick(3)) {
      case 0: shape = rbCircleShapeCreate(body, Uniform(0.2, 4), rbV(0, 0)); break;
      case 1: shape = rbBoxShapeCreate(body, Uniform(0.5, 8), Uniform(0.5, 8)); break;
      default:
        shape =
            rbSegShapeCreate(body, rbV(0, 0), rbV(Uniform(-6, 6), Uniform(-6, 6)), Uniform(0, 1));
        break;
    }
    items_.push_back({body, shape, isStatic});
    // Placing before inserting means the index sees bounds refreshed at the real position.
    Place(items_.back(), rbV(Coord(), Coord()));
    Insert(items_.back());
  }

  // Moves the body, turns it about a full random turn, gives it a new velocity and recomputes the
  // shape's bounds. Those bounds are what brute force compares.
  void Place(Item& item, rbVec2 p) {
    rbBodyMoveTo(item.body, p);
    rbBodyTurnTo(item.body, Uniform(0, 6.3));
    item.body->v = rbV(Uniform(-30, 30), Uniform(-30, 30));
    rbShapeRefresh(item.shape, item.body->p, item.body->rot);
  }

  rbBroadphase* IndexOf(const Item& item) {
    return item.isStatic ? idx_.staticIndex : idx_.dynamicIndex;
  }
  void Insert(Item& item) {
    rbBroadphaseInsert(IndexOf(item), item.shape, item.shape->id);
    item.indexed = true;
  }
  void Remove(Item& item) {
    rbBroadphaseRemove(IndexOf(item), item.shape, item.shape->id);
    item.indexed = false;
  }

  // One round: dynamic shapes drift or jump, a few leave or come back, and now and then the
  // static shapes move and their index is refreshed.
  void Shake() {
    for (Item& item : items_) {
      if (item.isStatic || !item.indexed) continue;
      // Half the dynamic shapes drift by up to 0.4 per axis, one in ten jumps anywhere, and the
      // rest stay put.
      int roll = Pick(10);
      if (roll < 5)
        Place(item, rbVecAdd(item.body->p, rbV(Uniform(-0.4, 0.4), Uniform(-0.4, 0.4))));
      else if (roll == 5)
        Place(item, rbV(Coord(), Coord()));
    }
    for (int k = 0; k < 4; k++) {
      // Any item can be toggled, static ones included, so the static index also sees insertions
      // and removals.
      Item& item = items_[Pick((int)items_.size())];
      if (item.indexed)
        Remove(item);
      else
        Insert(item);
    }
    // One round in three, about a quarter of the static shapes move and the whole static index is
    // refreshed. Otherwise at most one indexed static shape moves and only its entry is refreshed.
    if (Pick(3) == 0) {
      for (Item& item : items_)
        if (item.isStatic && Pick(4) == 0) Place(item, rbV(Coord(), Coord()));
      rbBroadphaseRefreshAll(idx_.staticIndex);
    } else {
      Item& item = items_[Pick((int)items_.size())];
      if (item.isStatic && item.indexed) {
        Place(item, rbV(Coord(), Coord()));
        rbBroadphaseRefreshEntry(idx_.staticIndex, item.shape, item.shape->id);
      }
    }
  }

  // Every pair of indexed shapes whose bounds overlap, except pairs where both shapes are static.
  std::set<IdPair> BrutePairs() const {
    std::set<IdPair> pairs;
    for (size_t i = 0; i < items_.size(); i++)
      for (size_t j = i + 1; j < items_.size(); j++) {
        const Item& a = items_[i];
        const Item& b = items_[j];
        if (!a.indexed || !b.indexed || (a.isStatic && b.isStatic)) continue;
        if (rbBoundsIntersects(a.shape->bounds, b.shape->bounds))
          pairs.insert(Ordered(a.shape, b.shape));
      }
    return pairs;
  }

  struct Reported {
    std::multiset<IdPair> all;
    std::set<IdPair> touching;
  };
  // Every offered pair goes into the multiset so repeats show up. Only pairs whose bounds really
  // overlap count toward the comparison, since indexes may offer extra candidates.
  static void Collect(void* a, void* b, void* data) {
    Reported* out = (Reported*)data;
    rbShape* sa = (rbShape*)a;
    rbShape* sb = (rbShape*)b;
    out->all.insert(Ordered(sa, sb));
    if (rbBoundsIntersects(sa->bounds, sb->bounds)) out->touching.insert(Ordered(sa, sb));
  }

  void CheckPairs() {
    Reported reported;
    // Shake moves dynamic shapes without refreshing their entries, so this call has to pick up the
    // new bounds as well as report pairs.
    rbBroadphaseRefreshAndCollide(idx_.dynamicIndex, Collect, &reported);
    EXPECT_EQ(reported.touching, BrutePairs());
    for (const IdPair& pair : reported.all) {
      EXPECT_NE(pair.first, pair.second);
      EXPECT_EQ(reported.all.count(pair), 1u)
          << pair.first << "-" << pair.second << " offered twice";
      EXPECT_TRUE(IsIndexed(pair.first) && IsIndexed(pair.second)) << "a removed shape was offered";
    }
  }

  // A linear search by id; an unknown id counts as not indexed.
  bool IsIndexed(uint32_t id) const {
    for (const Item& item : items_)
      if (item.shape->id == id) return item.indexed;
    return false;
  }

  struct Found {
    std::multiset<uint32_t> offered;
    std::set<uint32_t> kept;
    rbBounds box;
    rbVec2 a, b;
  };
  static void CollectInBox(void*, void* entry, void* data) {
    Found* out = (Found*)data;
    rbShape* shape = (rbShape*)entry;
    out->offered.insert(shape->id);
    if (rbBoundsIntersects(shape->bounds, out->box)) out->kept.insert(shape->id);
  }
  static double CollectOnSegment(void*, void* entry, void* data) {
    Found* out = (Found*)data;
    rbShape* shape = (rbShape*)entry;
    out->offered.insert(shape->id);
    rbSegmentHit hit;
    if (rbShapeCastSegment(shape, out->a, out->b, &hit)) out->kept.insert(shape->id);
    // Always returns 1.0, the value both segment queries below pass in, and every shape the
    // segment crosses is expected to be offered.
    return 1.0;
  }

  void CheckQueries() {
    for (int q = 0; q < 15; q++) {
      Found found;
      double l = Coord(), b = Coord();
      // The box has a random lower-left corner and sides up to 25.
      found.box = rbBoundsMake(l, b, l + Uniform(0, 25), b + Uniform(0, 25));
      found.a = rbV(Coord(), Coord());
      // One segment in three is vertical, and with whole-number coordinates it can run along a
      // cell border.
      found.b = Pick(3) == 0 ? rbV(found.a.x, Coord()) : rbV(Coord(), Coord());
      rbBroadphaseQueryBounds(idx_.dynamicIndex, nullptr, found.box, CollectInBox, &found);
      // Both indexes report into the same Found. A shape lives in only one index, so a count above
      // 1 means one index offered it twice.
      rbBroadphaseQueryBounds(idx_.staticIndex, nullptr, found.box, CollectInBox, &found);
      std::set<uint32_t> inBox, onSegment;
      for (const Item& item : items_) {
        if (!item.indexed) continue;
        if (rbBoundsIntersects(item.shape->bounds, found.box)) inBox.insert(item.shape->id);
        rbSegmentHit hit;
        if (rbShapeCastSegment(item.shape, found.a, found.b, &hit))
          onSegment.insert(item.shape->id);
      }
      EXPECT_EQ(found.kept, inBox);
      for (uint32_t id : found.offered) EXPECT_EQ(found.offered.count(id), 1u);

      Found along;
      along.a = found.a;
      along.b = found.b;
      rbBroadphaseQuerySegment(idx_.staticIndex, nullptr, along.a, along.b, 1.0, CollectOnSegment,
                               &along);
      rbBroadphaseQuerySegment(idx_.dynamicIndex, nullptr, along.a, along.b, 1.0, CollectOnSegment,
                               &along);
      EXPECT_EQ(along.kept, onSegment) << along.a << " to " << along.b;
      for (uint32_t id : along.offered) EXPECT_EQ(along.offered.count(id), 1u);
    }
  }

  std::mt19937 rng_;
  Indexes idx_;
  std::vector<Item> items_;
};

TEST(RigidBroadphaseDifferential, IndexesAgreeWithBruteForce) {
  // Four index pairings × three seeds × forty rounds, each on a fresh scene.
  const Config configs[] = {
      {"tree over tree", TreeOverTree},
      {"hash over hash", HashOverHash},
      {"fine hash over a small table", FineHashOverHash},
      {"tree over hash", TreeOverHash},
  };
  for (const Config& config : configs) {
    for (unsigned seed : {1u, 7u, 2024u}) {
      SCOPED_TRACE(testing::Message() << config.what << ", seed " << seed);
      Scene scene(seed, config.make());
      for (int round = 0; round < 40; round++) {
        scene.CheckPairs();
        // Stops at the first failure, because later rounds build on the broken state and would
        // only repeat it.
        if (HasFailure()) return;
        // Queries run on rounds 0, 8, 16, 24 and 32.
        if (round % 8 == 0) scene.CheckQueries();
        scene.Shake();
      }
    }
  }
}

}  // namespace
