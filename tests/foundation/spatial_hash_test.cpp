// Spatial hash: queries must agree with a brute-force scan whatever the owners do, cells change
// only through Update, and every misuse is reported without touching the hash.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/spatial_hash.h"
#include "platform/os/console.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

using vptest::CheckedOnly;
using vptest::ErrorText;
using vptest::StdoutCapture;
using vptest::TwoLine;

namespace {

using Handle = SpatialHashC::HandleT;
using Pairs = std::vector<SpatialHashC::HostPairC>;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// 10 x 10 cells of 10 x 10 over 0..100.
struct HashFixtureC {
  SpatialHashC hash{1, "spriteHash"};
  HashFixtureC() { hash.Create(0.0f, 0.0f, 100.0f, 100.0f, 10, 10); }
  Pairs Query(float x, float y, float r) {
    Pairs result{{-9, -9}};  // a query replaces what was there
    hash.QueryCircle({x, y}, r, result);
    return result;
  }
};

Pairs Sorted(Pairs pairs) {
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// --- Differential test ---------------------------------------------------------------------

struct ModelEntityC {
  Handle handle;
  int32_t host = 0;
  float x = 0, y = 0, r = 0;
  // What the hash saw at the last Update that handled the entity, and the cells it entered.
  float lastX = 0, lastY = 0, lastR = 0;
  bool entered = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct CellRange {
  int x0, y0, x1, y1;
};

CellRange RangeOf(const DatalessGridC& grid, float x, float y, float r) {
  Vector2 low, high;
  grid.GetCellIndexAtPosition(x - r, y - r, low);
  grid.GetCellIndexAtPosition(x + r, y + r, high);
  return {int(low.x), int(low.y), int(high.x), int(high.y)};
}

// The positions straddle the grid's edges, so border clamping is exercised too.
float RandomCoordinate(std::mt19937& rng) {
  return std::uniform_real_distribution<float>(-20.0f, 120.0f)(rng);
}
float RandomRadius(std::mt19937& rng) {
  const float r = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
  return r < 0.1f ? 0.0f : r * r * 30.0f;  // many small, some covering several cells
}

TEST(SpatialHashDifferential, AgreesWithBruteForceUnderChurn) {
  HashFixtureC f;
  const DatalessGridC& grid = f.hash.GetGrid();
  std::mt19937 rng(20261214);
  std::vector<ModelEntityC> live;
  int32_t nextHost = 1;

  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // Cells any entity left or entered in this round.
    std::vector<bool> dirty(100, false);
    auto markRange = [&](int x0, int y0, int x1, int y1) {
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) dirty[std::size_t(y * 10 + x)] = true;
    };

    const int creates = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int i = 0; i < creates; ++i) {
      ModelEntityC e;
      e.host = nextHost++;
      e.x = RandomCoordinate(rng);
      e.y = RandomCoordinate(rng);
      e.r = RandomRadius(rng);
      e.handle = f.hash.CreateEntity(e.r, e.x, e.y, e.host, -e.host);
      live.push_back(std::move(e));
    }
    for (ModelEntityC& e : live) {
      if (std::uniform_int_distribution<int>(0, 2)(rng) != 0) continue;
      e.x = RandomCoordinate(rng);
      e.y = RandomCoordinate(rng);
      if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) e.r = RandomRadius(rng);
      e.handle->x = e.x;
      e.handle->y = e.y;
      e.handle->radius = e.r;
    }
    const int deletes = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int i = 0; i < deletes && !live.empty(); ++i) {
      const std::size_t victim =
          std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(rng);
      f.hash.DeleteEntity(live[victim].handle);
      EXPECT_FALSE(live[victim].handle.IsValid());
      live.erase(live.begin() + std::ptrdiff_t(victim));
    }

    f.hash.Update();
    for (ModelEntityC& e : live) {
      if (e.x == e.lastX && e.y == e.lastY && e.r == e.lastR) continue;
      // Both the cells left and the cells entered read as dirty.
      if (e.entered) markRange(e.x0, e.y0, e.x1, e.y1);
      const CellRange now = RangeOf(grid, e.x, e.y, e.r);
      markRange(now.x0, now.y0, now.x1, now.y1);
      e.entered = true;
      e.x0 = now.x0, e.y0 = now.y0, e.x1 = now.x1, e.y1 = now.y1;
      e.lastX = e.x, e.lastY = e.y, e.lastR = e.r;
    }
    for (int cell = 0; cell < 100; ++cell) {
      const Vector2 inside{(float(cell % 10) + 0.1f) * 10.0f, (float(cell / 10) + 0.1f) * 10.0f};
      EXPECT_EQ(f.hash.IsRegionDirty(inside, 0.0f), dirty[std::size_t(cell)]) << "cell " << cell;
    }

    // Queries agree with a scan of the live entities, each entity at most once.
    for (int q = 0; q < 25; ++q) {
      const float qx = RandomCoordinate(rng);
      const float qy = RandomCoordinate(rng);
      const float qr = std::uniform_real_distribution<float>(0.0f, 25.0f)(rng);
      Pairs expected;
      for (const ModelEntityC& e : live) {
        const float dx = qx - e.x;
        const float dy = qy - e.y;
        const float reach = qr + e.r;
        if (dx * dx + dy * dy <= reach * reach) expected.emplace_back(e.host, -e.host);
      }
      const Pairs got = f.Query(qx, qy, qr);
      EXPECT_EQ(Sorted(got), Sorted(expected)) << "query " << qx << ", " << qy << " r " << qr;
    }
  }
}

// --- Cells and queries ---------------------------------------------------------------------

TEST(SpatialHashQuery, EdgeCases) {
  struct Row {
    const char* name;
    float r, x, y;     // the one entity
    float qx, qy, qr;  // the query after one Update
    bool found;
  } rows[] = {
      // Its values equal the initial last values, so Update never enters it.
      {"radius 0 at the origin stays out of the cells", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, false},
      {"radius 0 elsewhere is entered", 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 5.0f, true},
      // Distance 3 equals the sum of the radii.
      {"touching circles", 1.0f, 50.0f, 50.0f, 53.0f, 50.0f, 2.0f, true},
      {"a hair apart", 1.0f, 50.0f, 50.0f, 53.0001f, 50.0f, 2.0f, false},
      {"spanning many cells, reported once", 40.0f, 50.0f, 50.0f, 50.0f, 50.0f, 45.0f, true},
      // Both lie far outside; their corners clamp into the same border cell.
      {"query wholly outside meets a border entity", 1.0f, -500.0f, -500.0f, -500.0f, -501.0f, 1.0f,
       true},
      {"beyond the far corner", 1.0f, 900.0f, 900.0f, 899.0f, 899.0f, 1.0f, true},
      // NaN and infinity are clamped before any conversion to a cell.
      {"infinite radius meets every query", kInf, 50.0f, 50.0f, 5.0f, 95.0f, 1.0f, true},
      {"huge coordinates", 1.0f, 3e38f, -3e38f, 3e38f, -3e38f, 1.0f, true},
      {"NaN position is never accepted", 1.0f, kNaN, 10.0f, 0.0f, 10.0f, 50.0f, false},
      {"NaN query centre finds nothing", 1.0f, 0.5f, 0.5f, kNaN, 0.5f, 5.0f, false},
      {"infinite query radius", 1.0f, 95.0f, 95.0f, 5.0f, 5.0f, kInf, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HashFixtureC f;
    Handle h = f.hash.CreateEntity(row.r, row.x, row.y, 7, 8);
    f.hash.Update();
    const Pairs expected = row.found ? Pairs{{7, 8}} : Pairs{};
    EXPECT_EQ(f.Query(row.qx, row.qy, row.qr), expected);
  }
}

TEST(SpatialHashQuery, FlaggedEntityIsEnteredAndItsCellsDirty) {
  HashFixtureC f;
  Handle h = f.hash.CreateEntity(0.0f, 0.0f, 0.0f, 1, 2);
  f.hash.Update();
  EXPECT_FALSE(f.hash.IsRegionDirty({0.0f, 0.0f}, 1.0f));
  h->changed = true;
  f.hash.Update();
  EXPECT_EQ(f.Query(0.0f, 0.0f, 1.0f), (Pairs{{1, 2}}));
  EXPECT_TRUE(f.hash.IsRegionDirty({0.0f, 0.0f}, 1.0f));
  EXPECT_FALSE(h->changed);
  // Flagging an entity that stays in its cells still marks them.
  h->changed = true;
  f.hash.Update();
  EXPECT_TRUE(f.hash.IsRegionDirty({0.0f, 0.0f}, 1.0f));
  EXPECT_EQ(h->cellEntries.size(), 1u);
}

TEST(SpatialHashQuery, ResultOrderFollowsRowsColumnsAndListPositions) {
  HashFixtureC f;
  Handle a = f.hash.CreateEntity(1.0f, 72.0f, 22.0f, 1, 0);  // row 2, column 7
  Handle b = f.hash.CreateEntity(1.0f, 12.0f, 22.0f, 2, 0);  // row 2, column 1
  Handle c = f.hash.CreateEntity(1.0f, 72.0f, 2.0f, 3, 0);   // row 0, column 7
  Handle d = f.hash.CreateEntity(1.0f, 73.0f, 2.0f, 4, 0);   // row 0, column 7, after c
  f.hash.Update();
  EXPECT_EQ(f.Query(50.0f, 20.0f, 60.0f), (Pairs{{3, 0}, {4, 0}, {2, 0}, {1, 0}}));
}

TEST(SpatialHashUpdate, MovedEntityLivesOnlyInItsNewCells) {
  HashFixtureC f;
  Handle h = f.hash.CreateEntity(1.0f, 12.0f, 12.0f, 5, 6);
  f.hash.Update();
  h->x = 82.0f;
  h->y = 82.0f;
  f.hash.Update();
  EXPECT_TRUE(f.hash.IsRegionDirty({12.0f, 12.0f}, 0.0f));
  EXPECT_TRUE(f.hash.IsRegionDirty({82.0f, 82.0f}, 0.0f));
  EXPECT_FALSE(f.hash.IsRegionDirty({42.0f, 42.0f}, 5.0f));
  // Moved back without an Update: the cells still say it is at (82, 82).
  h->x = 12.0f;
  h->y = 12.0f;
  EXPECT_EQ(f.Query(12.0f, 12.0f, 1.0f), Pairs{});
  for (const auto& [cell, position] : h->cellEntries) {
    const auto& slots = f.hash.GetGrid().storage.cells[std::size_t(cell)].slots;
    EXPECT_EQ(slots[std::size_t(position)], h.index);
  }
  // Nothing changed since: nothing is dirty anywhere.
  h->x = 82.0f;
  h->y = 82.0f;
  f.hash.Update();
  EXPECT_FALSE(f.hash.IsRegionDirty({50.0f, 50.0f}, 1000.0f));
}

TEST(SpatialHashUpdate, HolesAreRefilledAndCellsNeverShrink) {
  HashFixtureC f;
  Handle a = f.hash.CreateEntity(1.0f, 2.0f, 2.0f, 1, 0);
  Handle b = f.hash.CreateEntity(1.0f, 3.0f, 2.0f, 2, 0);
  f.hash.Update();
  const auto& cell0 = f.hash.GetGrid().storage.cells[0].slots;
  ASSERT_EQ(cell0, (std::vector<unsigned int>{0, 1}));
  f.hash.DeleteEntity(a);
  EXPECT_EQ(cell0, (std::vector<unsigned int>{kFreeEntry, 1}));
  Handle c = f.hash.CreateEntity(1.0f, 3.0f, 3.0f, 3, 0);
  f.hash.Update();
  EXPECT_EQ(cell0, (std::vector<unsigned int>{0, 1}));  // slot 0 reused, hole refilled
  EXPECT_EQ(f.Query(2.0f, 2.0f, 3.0f), (Pairs{{3, 0}, {2, 0}}));
}

TEST(SpatialHashEntities, DeletedSlotsAreReusedFirstInFirstOut) {
  HashFixtureC f;
  std::vector<Handle> handles;
  for (int i = 0; i < 4; ++i) handles.push_back(f.hash.CreateEntity(1.0f, 5.0f, 5.0f, i, 0));
  Handle stale = handles[2];
  f.hash.DeleteEntity(handles[2]);
  f.hash.DeleteEntity(handles[0]);
  Handle first = f.hash.CreateEntity(1.0f, 5.0f, 5.0f, 10, 0);
  Handle second = f.hash.CreateEntity(1.0f, 5.0f, 5.0f, 11, 0);
  Handle third = f.hash.CreateEntity(1.0f, 5.0f, 5.0f, 12, 0);
  EXPECT_EQ(first.index, 2u);
  EXPECT_EQ(second.index, 0u);
  EXPECT_EQ(third.index, 4u);
  // The reused slot has a new id, so the old handle stays dead; counts restart from the new one.
  EXPECT_FALSE(stale.IsValid());
  EXPECT_NE(first.uniqueId, stale.uniqueId);
  EXPECT_EQ(f.hash.GetHandleCounts()[2], 1u);
  EXPECT_EQ(first->hostA, 10);
  EXPECT_EQ(first->firstCell, -1);
  EXPECT_TRUE(first->cellEntries.empty());
}

TEST(SpatialHashEntities, UnusableBeforeCreateAndAfterRelease) {
  // Without cells nothing is entered, found or dirty, and nothing is read out of range.
  SpatialHashC hash(0, "eventHash");
  Handle h = hash.CreateEntity(5.0f, 1.0f, 1.0f, 1, 1);
  hash.Update();
  Pairs result{{1, 1}};
  hash.QueryCircle({1.0f, 1.0f}, 10.0f, result);
  EXPECT_TRUE(result.empty());
  EXPECT_FALSE(hash.IsRegionDirty({1.0f, 1.0f}, 10.0f));
  hash.DeleteEntity(h);

  HashFixtureC f;
  Handle kept = f.hash.CreateEntity(1.0f, 5.0f, 5.0f, 1, 1);
  f.hash.Update();
  {
    StdoutCapture out;
    f.hash.Release();
  }
  EXPECT_FALSE(kept.IsValid());
  EXPECT_TRUE(f.hash.GetEntities().empty());
  f.hash.QueryCircle({5.0f, 5.0f}, 10.0f, result);
  EXPECT_TRUE(result.empty());
  // Set up again from scratch.
  f.hash.Create(0.0f, 0.0f, 10.0f, 10.0f, 2, 2);
  EXPECT_EQ(f.hash.GetGrid().storage.cells.size(), 4u);
  Handle again = f.hash.CreateEntity(1.0f, 5.0f, 5.0f, 2, 2);
  EXPECT_EQ(again.index, 0u);
  f.hash.Update();
  EXPECT_EQ(f.Query(5.0f, 5.0f, 1.0f), (Pairs{{2, 2}}));
}

// --- Reports -------------------------------------------------------------------------------

TEST(SpatialHashReports, RefusedAndLingeringDeletes) {
  const std::string invalid = ErrorText(
      "SpatialHashC::DeleteEntity",
      " attempted to delete an invalid handle in SpatialHashC::DeleteEntity. HASHNAME: spriteHash");
  const std::string lingering = TwoLine(
      "WARNING: ", "SpatialHashC::DeleteEntity",
      " deleting spatial hash object with lingering references in the program. Make sure all "
      "handles to an object are deleted before deleting the object!. HASHNAME: spriteHash");
  SpatialHashC other(1, "domainHash");
  other.Create(0.0f, 0.0f, 100.0f, 100.0f, 10, 10);

  struct Row {
    const char* name;
    std::function<void(HashFixtureC&, Handle&, Handle&)> prepare;  // (fixture, subject, copy)
    bool survives;
    std::string output;
  } rows[] = {
      {"sole handle", [](HashFixtureC&, Handle&, Handle&) {}, false, ""},
      {"with a second handle", [](HashFixtureC&, Handle& subject, Handle& copy) { copy = subject; },
       false, CheckedOnly(lingering)},
      {"null handle", [](HashFixtureC&, Handle& subject, Handle&) { subject = Handle(); }, true,
       CheckedOnly(invalid)},
      {"already deleted",
       [](HashFixtureC& f, Handle& subject, Handle& copy) {
         copy = subject;
         f.hash.DeleteEntity(copy);
       },
       false, CheckedOnly(lingering + invalid)},
      // Slot 0 of another hash is alive there; here it must not delete slot 0.
      {"handle of another hash",
       [&other](HashFixtureC&, Handle& subject, Handle&) {
         subject = other.CreateEntity(1.0f, 5.0f, 5.0f, 99, 99);
       },
       true, CheckedOnly(invalid)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HashFixtureC f;
    Handle subject = f.hash.CreateEntity(1.0f, 5.0f, 5.0f, 1, 1);
    Handle copy;
    StdoutCapture out;
    const unsigned long pauses = os::PauseCount();
    row.prepare(f, subject, copy);
    f.hash.Update();
    f.hash.DeleteEntity(subject);
    EXPECT_EQ(out.Text(), row.output);
    // Every report is two lines and stops for the user.
    const auto reports =
        static_cast<unsigned long>(std::count(row.output.begin(), row.output.end(), '\n') / 2);
    EXPECT_EQ(os::PauseCount() - pauses, reports);
    EXPECT_EQ(f.Query(5.0f, 5.0f, 1.0f).size(), row.survives ? 1u : 0u);
    // A refused delete leaves the caller's handle as it was; a done one clears every handle.
    EXPECT_FALSE(copy.IsValid());
    if (!row.survives) {
      EXPECT_FALSE(subject.IsValid());
    }
  }
  // The other hash's entity survived the attempt.
  other.Update();
  Pairs result;
  other.QueryCircle({5.0f, 5.0f}, 1.0f, result);
  EXPECT_EQ(result, (Pairs{{99, 99}}));
}

TEST(SpatialHashReports, ReleaseWarnsOncePerLiveEntity) {
  HashFixtureC f;
  Handle a = f.hash.CreateEntity(1.0f, 5.0f, 5.0f, 1, 1);
  Handle b = f.hash.CreateEntity(1.0f, 5.0f, 5.0f, 2, 2);
  Handle c = f.hash.CreateEntity(1.0f, 5.0f, 5.0f, 3, 3);
  f.hash.DeleteEntity(b);
  const unsigned long pauses = os::PauseCount();
  StdoutCapture out;
  f.hash.Release();
  const std::string warning = TwoLine(
      "WARNING: ", "SpatialHashC::Release",
      "releasing spatial hash with lingering references to external hash entities. HASHNAME: "
      "spriteHash");
  EXPECT_EQ(out.Text(), CheckedOnly(warning + warning));
  EXPECT_EQ(os::PauseCount() - pauses, kChecked ? 2u : 0u);
  EXPECT_TRUE(f.hash.GetEntities().empty());
  EXPECT_TRUE(f.hash.GetHandleCounts().empty());
  EXPECT_TRUE(f.hash.GetGrid().storage.cells.empty());
  // Handles into the released hash are dead and let go without touching freed counts.
  EXPECT_FALSE(a.IsValid());
  a.Invalidate();
}

}  // namespace
