// The fluid emitter library in a live area: emitters made and shaped from Lua sit in the
// object's second sprite slot, in the particle space's own sprite space, and particles let go
// where a script put the emitter stop on a particle occluder a script placed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/config.h"
#include "scene/cpu_particle_buffer.h"
#include "scene/particle_space.h"
#include "tests/support/lua_fixture.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"

namespace {

// Matches a fragment anywhere in the text. The console checks below need this because each report
// ends in a varying tail, such as the env index or the object's description.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class FluidEmitterTest : public vptest::AreaWorldTest {
 protected:
  // Sets the Lua global `env` to the area's index before any test body runs. Every Cpp call in the
  // scripts takes `env` as its first argument.
  FluidEmitterTest() { Run(first_, "env = " + std::to_string(first_)); }

  // Run answers with the printed results, for example "3\n". std::stoi stops at the newline, so
  // that text reads as 3.
  int Global(const std::string& expression) {
    return std::stoi(Run(first_, "return " + expression));
  }
  // Both indices come from script globals read through Global. The C++ side can then inspect the
  // very object the script built. The result is dereferenced without a check, so only names the
  // script surely set may be passed.
  ObjectC& Object(int act, int ob) {
    ActorC& actor = *Area(first_).GetActorSet()->GetActor(act, "test").operator->();
    return *actor.GetObjectA(ob);
  }
};

TEST_F(FluidEmitterTest, EmitterIsTheObjectsSecondSpriteDrivenByTheSpriteBodies) {
  // An empty answer means every expectation in the script held. The console is taken at once so
  // the reports the script logged can be searched after further Run calls add nothing to it.
  EXPECT_EQ(RunScript(first_, "fluid_emitter.lua"), "");
  const std::string console = TakeConsole();
  ObjectC& object = Object(Global("emitter.act"), Global("emitter.ob"));
  ASSERT_TRUE(object.fluidEmitter.IsValid());
  ASSERT_TRUE(object.sprite.IsValid());
  ParticleSpaceC& particles = Area(first_).Particles();
  // The emitter counts in the particle space's own sprite space. The area's sprite space counts
  // its two sprites separately from it.
  EXPECT_EQ(particles.GetFluidEmitterSpriteSpace().GetNumSprites(), 1);
  EXPECT_EQ(Area(first_).GetSpriteSpace()->GetNumSprites(), 2);

  const SpriteC& emitter = *object.fluidEmitter.operator->();
  EXPECT_EQ(emitter.GetScale(), (Vector2{2.0f, 5.0f}));
  EXPECT_EQ(emitter.GetDepth(), 7);
  EXPECT_EQ(emitter.GetColor().g, 0.25f);
  // The script sets the emitter's position, but the object's sync moves it. So the value read here
  // is where the sync left it.
  EXPECT_EQ(emitter.GetPosition(), (Vector2{-6.0f, 9.0f})) << "the object's sync moves it";
  // The emitter's calls never reach the sprite beside it.
  const SpriteC& sprite = *object.sprite.operator->();
  EXPECT_EQ(sprite.GetDepth(), 0);
  EXPECT_FALSE(sprite.HasValidClip());
  // The object named spriteOnly has a plain sprite. Its opacity must read 0.25.
  const SpriteC& spriteOnly =
      *Object(Global("emitter.act"), Global("emitter.spriteOnly")).sprite.operator->();
  EXPECT_EQ(spriteOnly.GetOpacity(), 0.25f);
  EXPECT_TRUE(particles.GetDebugDraw());

  // Reports are searched only where kChecked is set. Each fragment stands for one failing call in
  // the script: an out-of-range area, objects without a valid emitter sprite, a failed allocation,
  // an invalid object, and an emitter without a clip.
  if (kChecked) {
    EXPECT_TRUE(Contains(console, "ERROR: WorldC::GetArea\n")) << console;
    EXPECT_TRUE(Contains(console,
                         "ERROR: GetFluidEmitterSafeSpc\n object accessed did not have a "
                         "valid sprite in call to: LuaSetFluidEmitOpacity envIndex: "))
        << console;
    EXPECT_TRUE(Contains(console,
                         "did not have a valid sprite in call to: "
                         "LuaGetSecondsOfClipPlayed envIndex: "));
    EXPECT_TRUE(Contains(console,
                         "ERROR: LuaCreateFluidEmitZorvel\n zorvel allocation failed "
                         "for object. Object was:"));
    EXPECT_TRUE(Contains(console,
                         " object accessed was not valid in call to: "
                         "LuaCreateFluidEmitZorvel() envIndex: "));
    EXPECT_TRUE(Contains(console,
                         "ERROR: LuaGetClipImageDimensionsFluidEmit\n sprite zorvel did "
                         "not have valid clip"));
  }
}

// The engine lets particles go from a buffer of the particle space; here they start where the
// script put the emitter, once above the occluder and once beside it.
TEST_F(FluidEmitterTest, ParticlesFromTheEmitterStopOnAnOccluderPlacedFromLua) {
  // The emitter sits at (0, 3) above a 40-by-2 box placed at (0, -1). Particles spawned at the
  // emitter's x fall onto the box; those shifted by 100 fall beside it. The threshold x = 50 below
  // tells the two groups apart.
  Run(first_, R"(
    a = CppCreateActor(env, "")
    source = CppCreateObject(env, a)
    wall = CppCreateObject(env, a)
    CppCreateFluidEmitZorvel(env, a, source)
    CppSetFluidEmitPosition(env, a, source, 0, 3)
    CppPlayFluidEmit(env, a, source)
    CppCreateParticleOccZorvel(env, a, wall)
    CppParticleOccAddBox(env, a, wall, 40, 2)
    CppParticleOccSetPosition(env, a, wall, 0, -1)  -- its top at y = 0
  )");
  // Any console text means a script call failed. The test stops before reading objects that may
  // not exist.
  ASSERT_EQ(TakeConsole(), "");
  ParticleSpaceC& particles = Area(first_).Particles();
  // The buffer's pool is read directly, so each particle's position and alive flag can be checked
  // after every update.
  RefC<ParticleBufferC> buffer = particles.CreateCpuBuffer("fluid", CpuParticleBufferDescC());
  ASSERT_FALSE(buffer.IsNull());
  buffer->AddConstant("gravity", 9.8f);
  const auto& pool = buffer.CastPtr<CpuParticleBufferC>()->GetParticles().Pool();

  // The minimum and maximum are equal, so every particle of a batch starts exactly at the
  // emitter's position shifted by dx. Each lives 10 seconds, longer than the 2 seconds simulated
  // below. A particle that is no longer alive at the end was therefore ended by something other
  // than age.
  auto emitFrom = [&](float dx, uint32_t count) {
    const SpriteC& emitter = *Object(Global("a"), Global("source")).fluidEmitter.operator->();
    BatchParticleC batch;
    batch.minX = batch.maxX = emitter.GetPosition().x + dx;
    batch.minY = batch.maxY = emitter.GetPosition().y;
    batch.minLife = batch.maxLife = 10.0f;
    batch.count = count;
    buffer->QueueSpawn(batch);
  };
  emitFrom(0.0f, 3);
  emitFrom(100.0f, 2);  // beside the wall: nothing stops them
  // Starts at the spawn height 3. It keeps the lowest y any live particle over the wall reached on
  // any frame, so the final check sees whether one ever dipped under the box's top at 0.
  float lowestStopped = 3.0f;
  // 120 frames of 1/60 s make two seconds of simulated time.
  for (int frame = 0; frame < 120; ++frame) {
    particles.Update(1.0 / 60.0);
    for (const ParticleC& particle : pool)
      if (particle.alive && particle.x < 50.0f) lowestStopped = std::min(lowestStopped, particle.y);
  }
  // At the end, none of the three particles over the wall is alive. The two spawned beside it are
  // alive and have fallen below -10.
  int above = 0;
  int beside = 0;
  for (const ParticleC& particle : pool) {
    if (!particle.alive) continue;
    (particle.x < 50.0f ? above : beside) += 1;
    if (particle.x >= 50.0f) {
      EXPECT_LT(particle.y, -10.0f);
    }
  }
  EXPECT_EQ(above, 0);
  EXPECT_EQ(beside, 2);
  EXPECT_GE(lowestStopped, 0.0f) << "none passed the occluder's top";

  // Moved away by the script, the occluder stops nothing more.
  Run(first_, "CppParticleOccSetPosition(env, a, wall, 500, 500)");
  emitFrom(0.0f, 1);
  for (int frame = 0; frame < 120; ++frame) particles.Update(1.0 / 60.0);
  int fallen = 0;
  // The bool adds 0 or 1. The earlier three over-the-wall particles are no longer alive, so only
  // the new one can count.
  for (const ParticleC& particle : pool) fallen += particle.alive && particle.x < 50.0f;
  EXPECT_EQ(fallen, 1);
}

}  // namespace
