// Particle space, CPU particle buffer, occluders and fluid emitters, without a graphics device.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "foundation/config.h"
#include "foundation/unique_id.h"
#include "scene/cpu_particle_buffer.h"
#include "scene/particle_space.h"
#include "tests/support/test_support.h"

namespace {

using vptest::StdoutCapture;

// A spawn request for `count` particles at one point with one velocity and one life.
BatchParticleC At(float x, float y, uint32_t count, float life = 10.0f, float speed = 0.0f,
                  float direction = 0.0f) {
  BatchParticleC request;
  request.minX = request.maxX = x;
  request.minY = request.maxY = y;
  request.minSpeed = request.maxSpeed = speed;
  request.direction = direction;
  request.minLife = request.maxLife = life;
  request.count = count;
  return request;
}

// A particle space of area 0 with its collision and sprite spaces ready, and one CPU buffer
// "testCpu" with gravity 9.8.
class ParticleSpaceTest : public testing::Test {
 protected:
  ParticleSpaceTest() {
    // Both sprite spaces cover the square from -512 to 512 on each axis, beyond every position
    // these tests use. The collision space is initialised before any occluder is created.
    space.GetCollisionSpace()->Initialize();
    space.GetCollisionSpace()->debugDraw = 0;
    space.GetOccluderSpriteSpace().Initialize({-512.0f, -512.0f}, {512.0f, 512.0f}, 16.0f);
    space.GetFluidEmitterSpriteSpace().Initialize({-512.0f, -512.0f}, {512.0f, 512.0f}, 16.0f);
    // The gravity constant added here is what updates read back as the buffer's gravity: the first
    // test sees GetGravity return 9.8 after its updates.
    buffer = space.CreateCpuBuffer("testCpu", CpuParticleBufferDescC());
    buffer->AddConstant("gravity", 9.8f);
  }
  ~ParticleSpaceTest() override {
    // The capture swallows whatever the deletions and the release print, so teardown output does
    // not mix with test output.
    StdoutCapture quiet;
    buffer = RefC<ParticleBufferC>();  // the space deletes it
    // This deletes every occluder still listed. A test that deletes its own occluder clears this
    // list first, so the occluder is not deleted twice.
    for (auto& occluder : occluders) space.DeleteOccluder(occluder);
    space.Release();
  }

  // The space hands the buffer back as the base type. Tests that look into the pool cast it to the
  // CPU type the constructor created.
  CpuParticleBufferC& Cpu() { return *buffer.CastPtr<CpuParticleBufferC>(); }
  // A box occluder of width by height centred at (x, y).
  HandleC<ParticleOccluderC>& Occluder(float x, float y, float width, float height) {
    // Every occluder made here gets host id 7 and index 2. The ids test checks that these two
    // values are stored as given.
    occluders.push_back(space.CreateOccluder(7, 2));
    occluders.back()->AddBox(width, height);
    occluders.back()->SetPosition(x, y);
    // This returns a reference into the vector, which the next push_back may invalidate. A caller
    // that keeps it copies the handle, as the deletion test does.
    return occluders.back();
  }
  // It collects the y of each alive slot in pool order. Dead slots keep their place in the pool
  // and are skipped.
  std::vector<float> LiveHeights() {
    std::vector<float> heights;
    for (const ParticleC& particle : Cpu().GetParticles().Pool())
      if (particle.alive) heights.push_back(particle.y);
    return heights;
  }

  ParticleSpaceC space{0};
  RefC<ParticleBufferC> buffer;
  std::vector<HandleC<ParticleOccluderC>> occluders;
};

TEST_F(ParticleSpaceTest, ParticlesFallUnderGravityAndDieWithinOneStepOfTouchingAnOccluder) {
  Occluder(0.0f, -1.0f, 40.0f, 2.0f);  // top at y = 0
  buffer->QueueSpawn(At(0.0f, 1.0f, 3));

  // The same fixed step, in the same float arithmetic.
  float y = 1.0f, vy = 0.0f;
  int updates = 0;
  // The loop mirrors one update: position moves by the old velocity over a 1/60 step, then gravity
  // lowers the velocity. So after update 2, y = 1 - 0.16333/60 = 0.99728. After 27 updates y is
  // about 0.0445, and the 28th crosses 0.
  while (y > 0.0f) {
    space.Update(0.5);  // the frame time does not matter
    ++updates;
    y += vy / 60.0f;
    vy -= 9.8f / 60.0f;
    if (y > 0.0f) {
      // While above the box's top, all three particles stay alive at exactly the mirrored height.
      ASSERT_EQ(LiveHeights(), std::vector<float>(3, y)) << "update " << updates;
    }
    // This guards against an endless loop; the crossing comes at about update 28.
    ASSERT_LT(updates, 100);
  }
  EXPECT_TRUE(LiveHeights().empty()) << "the update that crosses the top kills them";
  EXPECT_FLOAT_EQ(buffer->GetGravity(), 9.8f);
  // The render list holds what was alive at the start of the update.
  EXPECT_EQ(buffer->GetParticleCount(), 3u);
  space.Update(0.0);
  // One more update rebuilds the list from a pool whose particles are all dead.
  EXPECT_EQ(buffer->GetParticleCount(), 0u);
}

TEST_F(ParticleSpaceTest, DeletedOccluderLetsFlyingParticlesPass) {
  HandleC<ParticleOccluderC> occluder = Occluder(0.0f, -1.0f, 40.0f, 2.0f);
  // Clearing the fixture's list leaves the deletion to this test, so the destructor does not
  // delete the occluder a second time.
  occluders.clear();
  buffer->QueueSpawn(At(0.0f, 0.5f, 4));
  // After five updates y = 0.5 - 0.0027222 * 10, about 0.473, still above the box top at 0, so all
  // four live.
  for (int i = 0; i < 5; ++i) space.Update(0.0);
  ASSERT_EQ(LiveHeights().size(), 4u);

  // Deletion invalidates the handle and removes the occluder's sprite from the occluder sprite
  // space.
  space.DeleteOccluder(occluder);
  EXPECT_FALSE(occluder.IsValid());
  EXPECT_EQ(space.GetOccluderSpriteSpace().GetNumSprites(), 0);
  // After 65 updates in all, y is about 0.5 - 0.0027222 * 2080, near -5.2, well below the box
  // spanning -2 to 0.
  for (int i = 0; i < 60; ++i) space.Update(0.0);
  const std::vector<float> heights = LiveHeights();
  ASSERT_EQ(heights.size(), 4u);
  EXPECT_LT(heights[0], -1.0f);
}

TEST_F(ParticleSpaceTest, ParticleSpawnedInsideAnOccluderDiesAndItsSlotIsReused) {
  Occluder(10.0f, 10.0f, 2.0f, 2.0f);
  buffer->QueueSpawn(At(0.0f, 50.0f, 2));
  // This request lands at the centre of the 2 by 2 box at (10, 10).
  buffer->QueueSpawn(At(10.0f, 10.0f, 1));
  // One update spawns all three into slots 0, 1 and 2 in request order. The one inside the box
  // dies within that same update, which frees slot 2.
  space.Update(0.0);
  EXPECT_EQ(LiveHeights().size(), 2u);
  EXPECT_EQ(Cpu().GetParticles().FreeIndices(), std::deque<size_t>{2});

  // The next spawn takes the freed slot 2 instead of appending, so the pool stays at three.
  buffer->QueueSpawn(At(-5.0f, 50.0f, 1));
  space.Update(0.0);
  const auto& pool = Cpu().GetParticles().Pool();
  ASSERT_EQ(pool.size(), 3u) << "the pool did not grow";
  EXPECT_TRUE(pool[2].alive);
  EXPECT_NEAR(pool[2].x, -5.0f, 1e-6f);
}

TEST_F(ParticleSpaceTest, OccluderBlocksOnlyOnceItHasPartsAndEachBoxAdds) {
  // A freshly created occluder already has a collision shape and a sprite but no boxes, so a point
  // query at the origin finds nothing.
  HandleC<ParticleOccluderC> occluder = space.CreateOccluder(1, 1);
  occluders.push_back(occluder);
  RefC<CollisionShapeC> body = occluder->GetCollisionShape();
  ASSERT_FALSE(body.IsNull());
  EXPECT_TRUE(occluder->GetSprite().IsValid());
  EXPECT_FALSE(space.GetCollisionSpace()->NearestPointQueryAny({0.0f, 0.0f}, 0.0f));
  // Each AddBox adds one component to the same shape: two boxes give two components.
  occluder->AddBox(2.0f, 2.0f);
  occluder->AddBox(1.0f, 1.0f);
  EXPECT_EQ(body->GetNumComponents(), 2);
  // SetPosition moves both the sprite and the collision body. (100.5, 0.5) lies inside the 2 by 2
  // box centred at 100.
  occluder->SetPosition(100.0f, 0.0f);
  EXPECT_FLOAT_EQ(occluder->GetSprite()->GetPosition().x, 100.0f);
  EXPECT_TRUE(space.GetCollisionSpace()->NearestPointQueryAny({100.5f, 0.5f}, 0.0f));
  EXPECT_FALSE(space.GetCollisionSpace()->NearestPointQueryAny({0.0f, 0.0f}, 0.0f));
  // Disabling takes the body out of point queries, and enabling brings it back at the same place.
  occluder->DisableCollision();
  EXPECT_FALSE(space.GetCollisionSpace()->NearestPointQueryAny({100.5f, 0.5f}, 0.0f));
  occluder->EnableCollision();
  EXPECT_TRUE(space.GetCollisionSpace()->NearestPointQueryAny({100.5f, 0.5f}, 0.0f));
}

TEST_F(ParticleSpaceTest, OccluderBodyAndSpriteAreSetOnceAndNeverMixed) {
  HandleC<ParticleOccluderC> occluder = space.CreateOccluder(1, 1);
  occluders.push_back(occluder);
  RefC<CollisionShapeC> body = occluder->GetCollisionShape();
  {
    StdoutCapture capture;
    // A second SetColAndFluidOcc on an occluder that already has its parts is refused with a
    // report. The original shape stays in place.
    occluder->SetColAndFluidOcc(RefC<CollisionShapeC>(), HandleC<SpriteC>());
    EXPECT_NE(capture.Text().find(
                  "HACK ERROR: cannot yet reset SetColAndFluidOcc after they have been set once"),
              std::string::npos);
  }
  EXPECT_EQ(occluder->GetCollisionShape().Get(), body.Get());

  // This occluder is built outside the space. Passing a valid shape with an invalid sprite mixes
  // the two, so the call is refused and the shape stays null.
  ParticleOccluderC fresh(1, 1, 99);
  StdoutCapture capture;
  fresh.SetColAndFluidOcc(body, HandleC<SpriteC>());
  EXPECT_NE(
      capture.Text().find("ERROR: both colOcc and fluidOcc must be NULL or valid, cannot be mixed"),
      std::string::npos);
  EXPECT_TRUE(fresh.GetCollisionShape().IsNull());
}

TEST(ParticleOccluder, IdsComeFromTheWorldWideCounterInEveryArea) {
  ParticleSpaceC space(3);
  space.GetCollisionSpace()->Initialize();
  space.GetOccluderSpriteSpace().Initialize({-64.0f, -64.0f}, {64.0f, 64.0f}, 16.0f);
  // The occluder's id must be the one after this draw from the shared counter, whatever the
  // space's area (3 here).
  const unsigned next = GetNewUniqueId(0) + 1;
  HandleC<ParticleOccluderC> occluder = space.CreateOccluder(4, 5);
  EXPECT_EQ(occluder->GetUniqueId(), next);
  EXPECT_EQ(occluder->hostUniqueId, 4);
  EXPECT_EQ(occluder->hostObjectIndex, 5);
  // Without a fixture, the test cleans up itself: the occluder first, then the space.
  space.DeleteOccluder(occluder);
  space.Release();
}

TEST_F(ParticleSpaceTest, FluidEmittersAreSpritesOfTheSecondSpace) {
  HandleC<SpriteC> emitter = space.CreateFluidEmitter();
  ASSERT_TRUE(emitter.IsValid());
  EXPECT_EQ(space.GetFluidEmitterSpriteSpace().GetNumSprites(), 1);
  EXPECT_EQ(space.GetOccluderSpriteSpace().GetNumSprites(), 0);
  // Deleting the emitter brings the fluid emitter space back to zero sprites.
  space.DeleteFluidEmitter(emitter);
  EXPECT_EQ(space.GetFluidEmitterSpriteSpace().GetNumSprites(), 0);
}

TEST_F(ParticleSpaceTest, BufferNamesClashAndReleaseKeepsNames) {
  StdoutCapture capture;
  // A second buffer under a taken name yields a null reference, and the stored buffer stays
  // reachable by that name.
  EXPECT_TRUE(space.CreateCpuBuffer("testCpu", CpuParticleBufferDescC()).IsNull());
  EXPECT_NE(capture.Text().find("cannot create new CPU buffer, name testCpu was taken"),
            std::string::npos);
  EXPECT_EQ(space.GetBuffer("testCpu").Get(), buffer.Get());

  // A clash deletes the buffer passed in, never the stored one.
  struct Probe : CpuParticleBufferC {
    explicit Probe(bool& released)
        : CpuParticleBufferC(CpuParticleBufferDescC(), "probe"), released(released) {}
    // Release is overridden to record the call rather than free anything, so the test can see that
    // a clash releases the buffer passed in.
    void Release() override { released = true; }
    bool& released;
  };
  bool released = false;
  EXPECT_TRUE(space.AddParticleBuffer("testCpu", RefC<ParticleBufferC>(new Probe(released), true))
                  .IsNull());
  EXPECT_TRUE(released);
  EXPECT_NE(capture.Text().find("buffer by name: testCpu already existed"), std::string::npos);
  EXPECT_NE(capture.Text().find(
                "WARNING: deleting buffer pointer to prevent memory leaks, do not Delete again"),
            std::string::npos);
  // The stored buffer still holds the fixture's gravity of 9.8, so the clash left it untouched.
  EXPECT_EQ(space.GetBuffer("testCpu")->GetConstant("gravity"), 9.8f);

  EXPECT_TRUE(space.GetBuffer("none").IsNull());
  EXPECT_NE(capture.Text().find("buffer by name: none not found"), std::string::npos);

  // After Release the lookup fails without any "not found" report, unlike the lookup of "none"
  // above.
  space.Release();
  capture.Clear();
  EXPECT_TRUE(space.GetBuffer("testCpu").IsNull());
  EXPECT_EQ(capture.Text(), "");
  // The fixture's reference is dropped here, and the destructor's Release then runs on an emptied
  // space.
  buffer = RefC<ParticleBufferC>();
}

TEST_F(ParticleSpaceTest, ConstantsAreAddedSetAndReadByName) {
  StdoutCapture capture;
  // AddConstant returns false for an existing name and leaves its value alone. SetConstant only
  // succeeds for existing names. GetConstant returns 0 for a missing name. Exactly three reports
  // follow, in call order.
  EXPECT_FALSE(buffer->AddConstant("gravity", 1.0f));
  EXPECT_TRUE(buffer->SetConstant("gravity", 2.0f));
  EXPECT_EQ(buffer->GetConstant("gravity"), 2.0f);
  EXPECT_FALSE(buffer->SetConstant("wind", 1.0f));
  EXPECT_EQ(buffer->GetConstant("wind"), 0.0f);
  EXPECT_EQ(capture.Text(),
            "ERROR: attempted to add existing constant: gravity in particle type buffer testCpu\n"
            "ERROR: attempted to set non-existing constant: wind in particle type buffer testCpu\n"
            "ERROR: attempted to get missing constant: wind in particle type buffer testCpu\n");
}

TEST(CpuParticleBuffer, WithoutGravityOrCollisionSpaceItMovesFreelyAndReportsOnce) {
  // A buffer made outside a space has no collision space, and with no AddConstant it has no
  // gravity constant.
  CpuParticleBufferC buffer(CpuParticleBufferDescC(), "bare");
  // A speed of 60 along direction 0 moves the particle one unit per 1/60 step.
  buffer.QueueSpawn(At(0.0f, 0.0f, 1, 10.0f, 60.0f, 0.0f));  // 1 unit per update along x
  StdoutCapture capture;
  // After three updates x is 3, and velocityY stays 0, so the missing constant acts as no gravity.
  for (int i = 0; i < 3; ++i) buffer.Update(0.0);
  const ParticleC& particle = buffer.GetParticles().Pool()[0];
  EXPECT_NEAR(particle.x, 3.0f, 1e-5f);
  EXPECT_EQ(particle.y, 0.0f);
  EXPECT_EQ(particle.velocityY, 0.0f);
  // The reports appear only in checked builds. Equal find and rfind positions mean each message
  // was printed once over all three updates.
  if (kChecked) {
    const std::string text = capture.Text();
    EXPECT_EQ(text.find("has no constant gravity"), text.rfind("has no constant gravity"));
    EXPECT_NE(text.find("has no constant gravity"), std::string::npos);
    EXPECT_EQ(text.find("has no collision space"), text.rfind("has no collision space"));
    EXPECT_NE(text.find("has no collision space"), std::string::npos);
  }
}

TEST(CpuParticleBuffer, SpawnPicksExactValuesWithoutDrawingWhenRangesAreEmpty) {
  BatchParticleC request = At(3.0f, 4.0f, 1, 2.0f, 5.0f, 0.5f);
  request.angleBase = 0.25f;
  // Reseeding with 11 before Spawn and comparing the next rand shows that Spawn drew nothing when
  // every min equals its max and there is no spread.
  std::srand(11);
  const int first = std::rand();
  std::srand(11);
  const ParticleC particle = TestInitC::Spawn(request);
  EXPECT_EQ(std::rand(), first) << "no draw was taken";
  EXPECT_EQ(particle.x, 3.0f);
  EXPECT_EQ(particle.y, 4.0f);
  EXPECT_EQ(particle.life, 2.0f);
  EXPECT_EQ(particle.initialLife, 2.0f);
  EXPECT_EQ(particle.angle, 0.25f);
  // Velocity is speed along the direction: (cos 0.5, sin 0.5) times 5.
  EXPECT_FLOAT_EQ(particle.velocityX, std::cos(0.5f) * 5.0f);
  EXPECT_FLOAT_EQ(particle.velocityY, std::sin(0.5f) * 5.0f);
  EXPECT_TRUE(particle.alive);

  // Spread ranges stay inside their bounds.
  request.minX = -1.0f;
  request.maxX = 1.0f;
  // With a spread of 0.1 around 0.5, the velocity angle stays within 0.4 to 0.6 plus float slack.
  // x stays within minX to maxX.
  request.directionSpread = 0.1f;
  for (int i = 0; i < 100; ++i) {
    const ParticleC spread = TestInitC::Spawn(request);
    EXPECT_GE(spread.x, -1.0f);
    EXPECT_LE(spread.x, 1.0f);
    EXPECT_GE(std::atan2(spread.velocityY, spread.velocityX), 0.4f - 1e-5f);
    EXPECT_LE(std::atan2(spread.velocityY, spread.velocityX), 0.6f + 1e-5f);
  }
}

TEST(CpuParticleBuffer, LifeRunsOutInFixedStepsWhateverTheFrameTime) {
  CpuParticleBufferC buffer(CpuParticleBufferDescC(), "life");
  buffer.AddConstant("gravity", 0.0f);
  buffer.QueueSpawn(At(0.0f, 0.0f, 1, 1.0f));
  buffer.QueueSpawn(At(0.0f, 0.0f, 0));  // consumed, spawns nothing
  // This counts steps of 0.005 from 1 until life is no longer positive, giving the update on which
  // the particle dies: about 200 after float rounding.
  float life = 1.0f;
  int expected = 0;
  while (life > 0.0f) {
    life -= 0.005f;
    ++expected;
  }
  StdoutCapture quiet;
  // The first expected-1 updates, with frame times 10, 20 and so on, all leave it alive, because
  // each update takes the same fixed step.
  for (int i = 1; i < expected; ++i) buffer.Update(i * 10.0);
  // The count-0 request is consumed by the first update without taking a pool slot.
  EXPECT_TRUE(buffer.GetSpawnQueue().empty());
  ASSERT_EQ(buffer.GetParticles().Pool().size(), 1u);
  EXPECT_TRUE(buffer.GetParticles().Pool()[0].alive);
  // The expected-th update brings life to zero or below and kills the particle.
  buffer.Update(0.0);
  EXPECT_FALSE(buffer.GetParticles().Pool()[0].alive);
  EXPECT_NEAR(expected, 200, 1);
}

TEST(CpuParticleBuffer, WorkOnCopiesStillConsumesTheQueue) {
  CpuParticleBufferDescC desc;
  // GetGravity gives initialGravity 3 before any update. After one update it reads the constant 6,
  // even when working on copies.
  desc.workOnCopies = 1;
  desc.initialGravity = 3.0f;
  CpuParticleBufferC buffer(desc, "copies");
  EXPECT_EQ(buffer.GetGravity(), 3.0f);
  buffer.AddConstant("gravity", 6.0f);
  buffer.QueueSpawn(At(0.0f, 0.0f, 5));
  StdoutCapture quiet;
  // The update still empties the spawn queue and places all five particles in the pool.
  buffer.Update(0.0);
  EXPECT_TRUE(buffer.GetSpawnQueue().empty());
  EXPECT_EQ(buffer.GetParticles().Pool().size(), 5u);
  EXPECT_EQ(buffer.GetGravity(), 6.0f);
}

TEST(CpuParticleBuffer, LockMisuseIsReportedAndLeavesTheFlag) {
  CpuParticleBufferC buffer(CpuParticleBufferDescC(), "snow");
  StdoutCapture capture;
  // Unlocking an unlocked buffer and locking a locked one each report and change nothing.
  // Initialize on a locked buffer also reports.
  buffer.Unlock();
  EXPECT_FALSE(buffer.IsLocked());
  buffer.Lock();
  buffer.Lock();
  EXPECT_TRUE(buffer.IsLocked());
  buffer.Initialize();
  EXPECT_EQ(capture.Text(),
            "ERROR: attempt to unlock cpu particle buffer snow that was not locked\n"
            "ERROR: attempt to lock cpu particle buffer snow that was already locked\n"
            "ERROR:" +
                std::string(VP_METHOD("CpuParticleBufferC<class ParticleC,class TestInitC,class "
                                      "TestUpdateC,class TestRenderC>::Initialize")) +
                "\n buffer snow was locked\n");
  // An update leaves the buffer locked, and the next one unlocks it first without a report.
  capture.Clear();
  buffer.AddConstant("gravity", 0.0f);
  // The buffer is still locked from the second Lock. Each update unlocks it first without a
  // report, and the last one leaves it locked.
  buffer.Update(0.0);
  buffer.Update(0.0);
  EXPECT_TRUE(buffer.IsLocked());
  EXPECT_EQ(capture.Text().find("lock cpu particle buffer"), std::string::npos);
}

TEST(RecycleBuffer, FreedSlotsComeBackInTheOrderTheyWereFreed) {
  recycleBuffer<ParticleC> pool;
  ParticleC live;
  live.alive = true;
  live.life = 1.0f;
  // Inserts into an empty pool append, returning indices 0 to 5.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(pool.Insert(live), i);
  pool.remove(3);
  pool.remove(0);
  // Sweep frees slots whose life is 0 or below in index order, 1 then 5. These queue behind 3 and
  // 0, which remove already freed.
  pool.Pool()[5].life = 0.0f;
  pool.Pool()[1].life = -1.0f;
  pool.Sweep();  // frees 1, then 5
  EXPECT_FALSE(pool.Pool()[3].alive);
  // A removed slot is marked dead and its life is zeroed.
  EXPECT_EQ(pool.Pool()[3].life, 0.0f);
  // Inserts reuse freed slots first in, first out: 3, 0, 1, 5. Only then does the pool grow to
  // index 6, making 7 elements.
  for (size_t expected : {3u, 0u, 1u, 5u, 6u}) EXPECT_EQ(pool.Insert(live), expected);

  StdoutCapture capture;
  // Slot 2 is marked dead by hand, so remove refuses it. Index 40 lies past the 7 elements and is
  // refused as well. Neither enters the free list.
  pool.Pool()[2].alive = false;
  pool.remove(2);
  pool.remove(40);
  EXPECT_EQ(pool.FreeIndices().size(), 0u);
  if (kChecked) {
    EXPECT_NE(capture.Text().find(
                  " attempted to remove element: 2 in recycle buffer that was already dead"),
              std::string::npos);
    EXPECT_NE(
        capture.Text().find(" attempted to remove element: 40 in recycle buffer with 7 elements"),
        std::string::npos);
    EXPECT_NE(capture.Text().find("recycleBuffer<class ParticleC>::remove"), std::string::npos);
  }
}

TEST(ParticleRender, BatchesHold512AndMatchTheParticlesInOrder) {
  // 513 particles is one more than a batch holds.
  std::vector<ParticleC> particles(513);
  for (size_t i = 0; i < particles.size(); ++i) {
    ParticleC& p = particles[i];
    p.x = static_cast<float>(i);
    p.y = -static_cast<float>(i);
    p.instanceValue = 0.5f;
    p.life = 0.25f * static_cast<float>(i);
    p.initialLife = 2.0f;
    p.tag = static_cast<uint32_t>(i % 7);
    p.alive = true;
  }
  TestRenderC::BatchC batch;
  std::vector<uint32_t> counts;
  size_t next = 0;
  bool matches = true;
  // Counts of 512 then 1 show that Batch calls back when 512 slots are filled and again for the
  // remainder. The callback itself sets count back to 0.
  TestRenderC::Batch(
      particles.data(), particles.data() + particles.size(), batch, [&](TestRenderC::BatchC& full) {
        counts.push_back(full.count);
        for (uint32_t k = 0; k < full.count; ++k, ++next) {
          const ParticleC& p = particles[next];
          // Each slot packs position as (x, y, 0, instanceValue) and life as (life, initialLife,
          // tag as a float, 0), in particle order.
          const float position[4] = {p.x, p.y, 0.0f, p.instanceValue};
          const float life[4] = {p.life, p.initialLife, static_cast<float>(p.tag), 0.0f};
          matches = matches && std::equal(position, position + 4, full.block.position[k]) &&
                    std::equal(life, life + 4, full.block.life[k]);
        }
        full.count = 0;
      });
  EXPECT_EQ(counts, (std::vector<uint32_t>{512, 1}));
  EXPECT_EQ(next, particles.size());
  EXPECT_TRUE(matches);
}

TEST(BatchParticle, ExpiresOnlyStrictlyAfterItsLifetime) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float start, lifetime;
    double now;
    bool expired;
  } cases[] = {
      {1.0f, 2.0f, 3.0, false},  // equal is not expired
      {1.0f, 2.0f, 3.5, true},  {1.0f, 2.0f, 0.0, false},
      {1.0f, nan, 5.0, false},  {1.0f, 2.0f, std::nan(""), false},
  };
  // IsExpired is true only when now exceeds start plus lifetime: 3.5 > 3, but 3.0 is not. A NaN
  // lifetime or NaN now fails the comparison, so it never expires.
  for (const Case& c : cases) {
    BatchParticleC batch;
    batch.startTime = c.start;
    batch.lifetime = c.lifetime;
    EXPECT_EQ(batch.IsExpired(c.now), c.expired) << c.start << " " << c.lifetime << " " << c.now;
  }
}

TEST_F(ParticleSpaceTest, DebugDrawPushesParticlesOnlyWithTheFlagButOccludersAlways) {
  Occluder(0.0f, -10.0f, 4.0f, 2.0f);
  buffer->QueueSpawn(At(0.0f, 5.0f, 2, 4.0f));
  space.Update(0.0);
  // The render list is built at the start of an update, so the second update is the first whose
  // list holds the particles the first one spawned.
  space.Update(0.0);  // the render list now holds both
  DebugShapeQueueC withFlag;
  space.DebugDraw(withFlag);
  size_t quads = 0;
  // This counts quad shapes. With the flag on there are at least the two particle quads.
  for (const auto& shape : withFlag) quads += shape->kind == kDebugQuad;
  EXPECT_GE(quads, 2u);

  space.SetDebugDraw(false);
  DebugShapeQueueC withoutFlag;
  space.DebugDraw(withoutFlag);
  // Switching the flag off drops exactly the two particle shapes, while the occluder's shapes are
  // still pushed.
  EXPECT_EQ(withFlag.size() - withoutFlag.size(), 2u) << "only the particle quads went";
  // Clearing releases the shapes each queue holds.
  ClearDebugShapes(withFlag);
  ClearDebugShapes(withoutFlag);
}

}  // namespace
