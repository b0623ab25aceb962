/*
 * Tests the projectile pool that a rigid collision component hands out: how projectiles spawn, how
 * each step sweeps them, how hits are reported, and how slots are released and reused. The fixture
 * puts a gun body and static walls on the line y = 5. Run(n) advances the space, and each update
 * moves every live projectile and refills GetIntersections with that update's hits, which GetRuns
 * groups per projectile. A projectile is named by the pair of its slot index and its unique id,
 * and once the slot's id moves on, a stale pair finds nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "collision_fixtures.h"
#include "physics/collision_space.h"
#include "physics/projectile.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

namespace {

using collisiontest::SpaceFixture;
using vptest::ErrorText;
using vptest::StdoutCapture;

constexpr uint32_t kAll = 0xFFFFFFFFu;
// One step of 1/60: at speed 60 a projectile covers 1 unit per Run(1), and at speed 600 it covers
// 10 units.
constexpr double kDt = 1.0 / 60.0;

// A gun (a component without parts) and static boxes on the line y = 5.
struct Projectiles : SpaceFixture {
  // The pool belongs to this component, and the last test shows it is made once and goes away with
  // it.
  RigidCollisionShapeC* gun = Dynamic(0.0f, -50.0f);
  ProjectileSpaceC* pool = nullptr;

  Projectiles() {
    // The first GetProjectileSpace prints "DEBUG: allocating projectile object", and the capture
    // keeps that line out of the test output.
    StdoutCapture quiet;  // the pool announces itself
    pool = gun->GetProjectileSpace().GetPtr();
  }
  // A static box centred at (x, 5).
  void Wall(float x, float width, int32_t host) {
    // The second host value is host * 10, so a hit on the wall of host 1 reports hostId1 = 1 and
    // hostId2 = 10.
    RigidCollisionShapeC* wall =
        Rigid(space.CreateStaticBody(x, 5.0f, 0.0f, 0.0f, 0.0f, host, host * 10));
    // The first argument is the full width: Wall(5, 2) spans x 4..6.
    wall->AddBoxShape(width, 1.0f, 0.0f, 0.5f);
    wall->EnableCollisionDetectionAndResponse();
  }
  ProjectileIdC Fire(float speed, bool gatherAll = false, Vector2 target = {20, 5}) {
    // Every shot starts at (0, 5), on the walls' line, so a target on that line sends it straight
    // through them. terminalDistance is the distance from spawn to target, 20 for the default.
    return pool->SpawnProjectile({0, 5}, target, speed, 0, kAll, gatherAll);
  }
  // Holds only the latest update's hits: the next Run clears them.
  const std::vector<ProjectileHitC>& Hits() const { return pool->GetIntersections(); }
};

// The target is 10 units away at speed 60. The tail takes the previous head, so [tail, head] is
// exactly the one unit covered in that update.
TEST_F(Projectiles, EachUpdateSweepsTheSegmentTravelledInThatStep) {
  const ProjectileIdC id = pool->SpawnProjectile({0, 0}, {10, 0}, 60.0f, 0, kAll, false);
  const ProjectileC* p = pool->GetProjectile(id.index, id.uniqueId);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->direction.x, 1.0f);
  EXPECT_EQ(p->terminalDistance, 10.0f);
  Run(1);
  EXPECT_FLOAT_EQ(p->tail.x, 0.0f);
  EXPECT_FLOAT_EQ(p->head.x, 1.0f);
  Run(1);
  EXPECT_FLOAT_EQ(p->tail.x, 1.0f);
  EXPECT_FLOAT_EQ(p->head.x, 2.0f);
  EXPECT_FLOAT_EQ(p->distanceTraveled, 2.0f);
}

// Speed 600 covers 10 units a step: the first update crosses both walls but reports only the
// nearer; the projectile reaches its target in the second and dies in the third.
TEST_F(Projectiles, AProjectileReportsTheFirstShapeOnItsPathOnceAndDiesAfterItsTarget) {
  // The walls span x 4.5..5.5 and 7.5..8.5.
  Wall(5.0f, 1.0f, 1);
  Wall(8.0f, 1.0f, 2);
  const ProjectileIdC id = Fire(600.0f);
  // The first step sweeps x 0..10 and crosses both walls. Without gatherAll only the nearest entry
  // is kept: x = 4.5, with its normal pointing back toward the shooter.
  Run(1);
  ASSERT_EQ(Hits().size(), 1u);
  const ProjectileHitC& hit = Hits()[0];
  EXPECT_EQ(hit.hostId1, 1);
  EXPECT_EQ(hit.hostId2, 10);
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
  EXPECT_EQ(hit.entry, 1);
  EXPECT_EQ(hit.projectileUniqueId, id.uniqueId);
  EXPECT_EQ(hit.projectileIndex, id.index);
  ASSERT_EQ(pool->GetRuns().size(), 1u);
  EXPECT_TRUE(gun->HasProjectileIntersections());

  // The second step ends exactly at the target x = 20 with no wall in between. The projectile is
  // still alive afterwards and is removed only in the following update.
  Run(1);
  EXPECT_TRUE(Hits().empty());
  EXPECT_FALSE(gun->HasProjectileIntersections());
  EXPECT_NE(pool->GetProjectile(id.index, id.uniqueId), nullptr);
  Run(1);
  EXPECT_EQ(pool->GetProjectile(id.index, id.uniqueId), nullptr);
}

TEST_F(Projectiles, GatherAllReportsEntriesAndExitsInPathOrder) {
  Wall(5.0f, 2.0f, 1);  // x 4..6
  Wall(8.0f, 1.0f, 2);  // x 7.5..8.5
  // gatherAll keeps every entry and exit. The second shot goes straight up toward (0, 30) and
  // crosses no wall. The third follows the first one's path.
  const ProjectileIdC first = Fire(600.0f, true);
  const ProjectileIdC second =
      pool->SpawnProjectile({0, 5}, {0, 30}, 600.0f, 0, kAll, true);  // misses
  const ProjectileIdC third = Fire(600.0f, true);
  Run(1);
  struct Expected {
    float x;
    uint8_t entry;
    int32_t host;
    float normalX;
  };
  const Expected expected[] = {
      {4.0f, 1, 1, -1.0f}, {6.0f, 0, 1, 1.0f}, {7.5f, 1, 2, -1.0f}, {8.5f, 0, 2, 1.0f}};
  ASSERT_EQ(Hits().size(), 8u);
  // The first and third shots cross the same walls, so hits 0..3 and 4..7 repeat the same
  // expectations (hence i % 4). Each projectile's hits stay together in path order.
  for (size_t i = 0; i < 8; i++) {
    SCOPED_TRACE(i);
    const ProjectileHitC& hit = Hits()[i];
    const Expected& e = expected[i % 4];
    EXPECT_NEAR(hit.point.x, e.x, 1e-4f);
    EXPECT_NEAR(hit.distance, e.x, 1e-4f);  // from the tail at x = 0
    EXPECT_EQ(hit.entry, e.entry);
    EXPECT_EQ(hit.hostId1, e.host);
    EXPECT_NEAR(hit.normal.x, e.normalX, 1e-5f);
    EXPECT_EQ(hit.projectileUniqueId, i < 4 ? first.uniqueId : third.uniqueId);
  }
  // A projectile without hits gets no run, so there are two runs and not three.
  ASSERT_EQ(pool->GetRuns().size(), 2u);
  EXPECT_EQ(pool->GetRuns()[0].begin, 0u);
  EXPECT_EQ(pool->GetRuns()[0].end, 4u);
  EXPECT_EQ(pool->GetRuns()[1].begin, 4u);
  EXPECT_EQ(pool->GetRuns()[1].end, 8u);
  // After one step it has travelled 10 of its 30 units, so it is still alive.
  EXPECT_NE(pool->GetProjectile(second.index, second.uniqueId), nullptr);

  space.DebugDraw();
  EXPECT_TRUE(space.debugShapes.empty());  // only for a component that asks for it
  // Shapes appear only once the gun's debugDraw flag is set.
  gun->debugDraw = 1;
  space.DebugDraw();
  EXPECT_FALSE(space.debugShapes.empty());
  ClearDebugShapes(space.debugShapes);
}

TEST_F(Projectiles, ReleasingChecksIndexIdAndLife) {
  const ProjectileIdC id = Fire(10.0f);
  StdoutCapture out;
  EXPECT_TRUE(pool->ReleaseProjectile(id.uniqueId, id.index));
  // The slot's unique id no longer matches after release, so the second release fails with the
  // "did not match unique id" message.
  EXPECT_FALSE(pool->ReleaseProjectile(id.uniqueId, id.index));
  // The pool has only one slot, so index 5 is out of range, and so is -1.
  EXPECT_FALSE(pool->ReleaseProjectile(id.uniqueId, 5));
  EXPECT_FALSE(pool->ReleaseProjectile(id.uniqueId, -1));
  // An out-of-range index makes GetProjectile print an error and return null.
  EXPECT_EQ(pool->GetProjectile(7, id.uniqueId), nullptr);
  const std::string method = "ProjectileSpaceC::ReleaseProjectile";
  EXPECT_EQ(
      out.Text(),
      ErrorText(
          method,
          "  attempted to release already projectile in slot that did not match unique id in "
          "ProjectileSpaceC::ReleaseProjectile() (particle may be a copy that already died)") +
          ErrorText(method, "  attempted to release particle at out of range index: 5") +
          ErrorText(method, "  attempted to release particle at out of range index: -1") +
          ErrorText("ProjectileSpaceC::GetProjectile",
                    " index passed to GetProjectile() is out of range"));

  // The slot is reused with a new id; the old pair no longer finds it.
  const ProjectileIdC again = Fire(10.0f);
  // The freed slot is handed out again, but with a new unique id.
  EXPECT_EQ(again.index, id.index);
  EXPECT_NE(again.uniqueId, id.uniqueId);
  EXPECT_EQ(pool->GetProjectile(id.index, id.uniqueId), nullptr);
  EXPECT_TRUE(pool->ReleaseProjectile(again.uniqueId, again.index));
  // Spawning and releasing in turn always reuses the same slot, so the pool never grows past one.
  for (int i = 0; i < 100; i++) {
    const ProjectileIdC next = Fire(10.0f);
    EXPECT_TRUE(pool->ReleaseProjectile(next.uniqueId, next.index));
  }
  EXPECT_EQ(pool->GetNumSlots(), 1u);
}

// This wall spans x -0.5..0.5 around the spawn point. A projectile that moved even a little would
// hit it.
TEST_F(Projectiles, ATargetOnTheOriginDiesInTheFirstUpdateWithoutMoving) {
  Wall(0.0f, 1.0f, 1);  // around the origin: a moving projectile would hit it
  const ProjectileIdC id = Fire(60.0f, false, {0, 5});
  const ProjectileC* p = pool->GetProjectile(id.index, id.uniqueId);
  ASSERT_NE(p, nullptr);
  // The target equals the start, so there is no direction and terminalDistance is 0. The first
  // update removes it before any sweep, which leaves Hits empty.
  EXPECT_EQ(p->direction.x, 0.0f);
  EXPECT_EQ(p->direction.y, 0.0f);
  Run(1);
  EXPECT_FALSE(p->IsAlive());
  EXPECT_TRUE(Hits().empty());
  EXPECT_EQ(Fire(60.0f).index, id.index);  // its slot is free again
}

// Kept as scripts know it: a projectile of speed 0 is dead from the start and no release takes
// it, so its slot is never reused.
TEST_F(Projectiles, ASpeedOfZeroKeepsItsSlotForever) {
  // At speed 0, GetProjectile finds nothing right away, and release also fails because the
  // projectile is already dead. Its slot is not reclaimed by Run(2) either, so the next spawn
  // takes the slot after it.
  const ProjectileIdC id = Fire(0.0f);
  EXPECT_EQ(pool->GetProjectile(id.index, id.uniqueId), nullptr);
  StdoutCapture out;
  EXPECT_FALSE(pool->ReleaseProjectile(id.uniqueId, id.index));
  Run(2);
  EXPECT_EQ(Fire(10.0f).index, id.index + 1);
}

TEST_F(Projectiles, SettersChangeOnlyWhatTheyName) {
  const ProjectileIdC id = Fire(60.0f);
  ProjectileC* p = pool->GetProjectile(id.index, id.uniqueId);
  // The tail jumps to x = 3 along the original direction.
  p->SetDistanceTraveled(3.0f);
  // Neither the direction nor terminalDistance changes: it stays 20, the spawn-to-(20, 5)
  // distance.
  p->SetTerminalPath({0, 100});
  Run(1);
  EXPECT_FLOAT_EQ(p->tail.x, 3.0f);  // still along the spawn direction
  EXPECT_FLOAT_EQ(p->head.x, 4.0f);
  EXPECT_EQ(p->terminalDistance, 20.0f);
  StdoutCapture out;
  // Releasing by reference works once. The second call reports the projectile as already dead
  // instead of giving the id-mismatch message.
  EXPECT_TRUE(pool->ReleaseProjectile(*p));
  EXPECT_FALSE(pool->ReleaseProjectile(*p));
  EXPECT_EQ(out.Text(), ErrorText("ProjectileSpaceC::ReleaseProjectile",
                                  " attempted to release already dead projectile in "
                                  "ProjectileSpaceC::ReleaseProjectile()"));
}

TEST(ProjectilePool, ThePoolIsMadeOnceAndDeletedWithItsComponent) {
  RigidCollisionSpaceC space(0);
  space.Initialize();
  RefC<CollisionShapeC> gun = space.CreateBody(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0);
  auto* rigid = static_cast<RigidCollisionShapeC*>(gun.Get());
  StdoutCapture out;
  // The pool is created lazily on the first call and prints the debug line once. The second call
  // returns the same pointer without printing.
  ProjectileSpaceC* pool = rigid->GetProjectileSpace().GetPtr();
  EXPECT_EQ(rigid->GetProjectileSpace().GetPtr(), pool);
  EXPECT_EQ(out.Text(), "DEBUG: allocating projectile object\n");
  EXPECT_FALSE(rigid->HasProjectileIntersections());
  out.Clear();
  // Deleting the body and then releasing the space prints nothing, so the pool goes away without
  // any error output.
  space.DeleteBody(gun);
  space.Release();
  EXPECT_EQ(out.Text(), "");  // nothing leaked or left dangling
}

}  // namespace
