#pragma once
// The game's area type. The world keeps one prototype under "WobrinWorldC"; every area whose
// file names it gets its own clone, which registers the game's actor types, sets up the area's
// falling snow (the CPU particle buffer "testCpu") and its "ground" navigation map, and keeps
// the input state alive.

#include <span>

#include "foundation/type_name.h"
#include "world/extensions.h"

class WorldC;
struct ActorClassC;

class WobrinWorldC : public AreaExtC {
 public:
  static constexpr const char* kTypeName = "WobrinWorldC";

  WobrinWorldC() : AreaExtC(kTypeName) {}

  // Makes sure the process's input state exists; dt is not used.
  void Update(float dt) override;
  RefC<AreaExtC> Clone() override;
  void AddActorTypes() override;
  void InitializeParticles(ParticleSpaceC* particles) override;
  void InitializeNavigation(NavSpaceC* navigation) override;
};
VP_CLASS_NAME(WobrinWorldC)

// The game's part of start-up: registers its area type with the world.
void AddGameAreaTypes(WorldC& world);

// The script classes of the game's actor types, in registration order.
std::span<const ActorClassC* const> GameActorClasses();
