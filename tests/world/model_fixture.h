/*
 * Builds every component space of an area for tests, all under area id 5, initializing them in the
 * constructor and releasing them in the destructor while their output is captured. All() bundles
 * the spaces into the ObjectSpacesC that object code takes, and Count() reads back how many live
 * components each pool holds. kEmpty is the exact Count() text when every pool is empty, so a test
 * can compare one string. CountingExtC is an actor type whose prototype and clones all write into
 * one shared ExtLog, so a test can count clones, releases, destructions and summed update time.
 */
#pragma once
// Every space that holds components of objects, set up as an area sets them up, without a
// graphics device (sprites and lights need none until they are drawn) and with the sound space
// on its null output. Count() answers how many components each space still holds.

#include <string>

#include "audio/sound_space.h"
#include "navigation/ai_space.h"
#include "navigation/ground_nav.h"
#include "navigation/nav_space.h"
#include "physics/collision_space.h"
#include "scene/light_space.h"
#include "scene/particle_space.h"
#include "scene/sprite_space.h"
#include "tests/support/test_support.h"
#include "tests/world/stub_actor_ext.h"
#include "events/event_space.h"
#include "world/extensions.h"
#include "world/actor_set.h"

namespace modeltest {

// Each space gets this same area id, so components from different spaces agree on their area.
inline constexpr uint32_t kArea = 5;

// The null backend lets the sound space initialize and hold emitters and occluders without an
// audio device.
inline sound::SystemDesc NullSound() {
  sound::SystemDesc desc;
  desc.backend = sound::Backend::kNull;
  return desc;
}

struct AreaSpacesC {
  RigidCollisionSpaceC collision{kArea};
  EventSpaceC events{kArea};
  SpriteSpaceC sprites{kArea};
  LightSpaceC lights{kArea};
  SoundSpaceC sound{kArea, NullSound()};
  NavSpaceC navigation{kArea};
  ParticleSpaceC particles{kArea};
  AiSpaceC ai{kArea};

  AreaSpacesC() {
    // The capture swallows what the spaces print while they initialize; it stops capturing when
    // the constructor returns.
    vptest::StdoutCapture quiet;
    collision.Initialize();
    events.Initialize(-100.0f, -100.0f, 100.0f, 100.0f, 20, 20);
    events.debugDraw = false;
    sprites.Initialize({-2048.0f, -2048.0f}, {2048.0f, 2048.0f}, 30.0f);
    // The particle space holds its own collision space and two sprite spaces, and each needs its
    // own Initialize call.
    particles.GetCollisionSpace()->Initialize();
    particles.GetOccluderSpriteSpace().Initialize({-512.0f, -512.0f}, {512.0f, 512.0f}, 16.0f);
    particles.GetFluidEmitterSpriteSpace().Initialize({-512.0f, -512.0f}, {512.0f, 512.0f}, 16.0f);
    particles.SetDebugDraw(false);
    ai.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f);
    lights.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f);
    lights.SetDebugDraw(false);
    sound.Initialize();
    navigation.Initialize();
    navigation.debugDraw = false;
    // Count() looks this buffer up by the name "ground", so the name here and there must match.
    navigation.CreateBuffer<GroundNavC>("ground")->SetupSpace();
  }

  ~AreaSpacesC() {
    vptest::StdoutCapture quiet;
    events.Release();
    lights.Release();
    sound.Release();
    sprites.Release();
    particles.Release();
    collision.Release();
  }

  // The braced list fills ObjectSpacesC in the order its members are declared, so this pointer
  // order has to follow that declaration.
  ObjectSpacesC All() {
    return {&collision, &events, &sprites, &lights, &sound, &navigation, &particles, &ai};
  }

  // Live components per space, in one text so a failure shows every pool at once.
  std::string Count() {
    // Bodies are counted by scanning every body slot for a non-null component rather than from a
    // live count.
    uint32_t bodies = 0;
    for (uint32_t slot = 0; slot < collision.GetNumBodySlots(); ++slot) {
      bodies += collision.ComponentAt(slot) != nullptr ? 1 : 0;
    }
    return "bodies " + std::to_string(bodies) + " events " +
           std::to_string(events.GetPool().GetNumAlive()) + " sprites " +
           std::to_string(sprites.GetSpriteCache().GetNumAlive()) + " fluid " +
           std::to_string(particles.GetFluidEmitterSpriteSpace().GetSpriteCache().GetNumAlive()) +
           " particleOccluders " + std::to_string(particles.GetOccluderCache().GetNumAlive()) +
           " aiAgents " + std::to_string(ai.GetAgentCache().GetNumAlive()) + " lightObjects " +
           std::to_string(lights.GetLightObjectCache().GetNumAlive()) + " lights " +
           std::to_string(lights.GetLightCache().GetNumAlive()) + " emitters " +
           std::to_string(sound.GetEmitterPool().GetNumAlive()) + " occluders " +
           std::to_string(sound.GetOccluderPool().GetNumAlive()) + " navOccluders " +
           std::to_string(navigation.Occluders().GetNumAlive()) + " navZones " +
           std::to_string(navigation.Zones().GetNumAlive()) + " navAgents " +
           std::to_string(navigation.GetBuffer("ground")->Agents().size());
  }
};

// Must match Count() character for character, spaces included, because tests compare the two
// strings with equality.
inline const char* const kEmpty =
    "bodies 0 events 0 sprites 0 fluid 0 particleOccluders 0 aiAgents 0 lightObjects 0 lights 0 "
    "emitters 0 occluders 0 "
    "navOccluders 0 navZones 0 navAgents 0";

// An actor type that counts what happens to its instances.
struct ExtLog {
  int clones = 0;
  int releases = 0;
  int destroyed = 0;
  // Sum of dt over every Update of every instance that shares the log, e.g. two instances updated
  // with 0.5 each give 1.0.
  float updated = 0.0f;
};

class CountingExtC : public vptest::StubActorExtC {
 public:
  explicit CountingExtC(ExtLog* log) : StubActorExtC("CountingCpp"), log_(log) {}
  // Counts destructor runs separately from Release calls, so a test can tell a released instance
  // from a freed one.
  ~CountingExtC() override { ++log_->destroyed; }
  RefC<ActorExtC> Clone() override {
    ++log_->clones;
    // The clone gets the same log pointer, so counts from the prototype and all its clones add up
    // in one ExtLog.
    return RefC<ActorExtC>(new CountingExtC(log_), true);
  }
  void Update(float dt) override { log_->updated += dt; }
  void Release() override {
    ++log_->releases;
    // Counts first, then runs the base Release, so the base behaviour is kept.
    ActorExtC::Release();
  }

 private:
  // Not owned: the ExtLog must outlive every instance, because the destructor still writes to it.
  ExtLog* log_;
};

}  // namespace modeltest
