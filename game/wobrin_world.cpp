/*
 * Adds the game's content to each area that uses this extension. A constant table pairs a function
 * that registers one actor type on an area with that type's script class, so registration and the
 * class list come from the same rows in the same order. The world only gets a prototype; Clone
 * makes a fresh instance per area, and that instance registers every type in the table, builds the
 * snow particle buffer and builds the ground navigation buffer. The per-frame update does no game
 * work.
 */
#include "game/wobrin_world.h"

#include <iostream>

#include "foundation/stream_line.h"
#include "foundation/streams.h"
#include "game/crystal.h"
#include "game/hunter.h"
#include "game/sky.h"
#include "game/swarm.h"
#include "game/test_actor.h"
#include "game/torch.h"
#include "game/wobrin.h"
#include "host/input_driver.h"
#include "navigation/ground_nav.h"
#include "navigation/nav_space.h"
#include "scene/cpu_particle_buffer.h"
#include "scene/particle_space.h"
#include "world/area.h"
#include "world/world.h"

namespace {

// One row per actor type; "add" registers it on an area and "scriptClass" is what GameActorClasses
// returns at the same index.
struct GameActorTypeC {
  void (*add)(AreaExtC& area);
  const ActorClassC* scriptClass;
};

// Each instantiation is a plain function, so its address fits the constexpr table without a
// capture.
template <class T>
void AddType(AreaExtC& area) {
  area.AddExtType<T>();
}

// In registration order.
constexpr GameActorTypeC kActorTypes[] = {
    {&AddType<MyActorC>, &MyActorC::kScriptClass}, {&AddType<SwarmC>, &SwarmC::kScriptClass},
    {&AddType<WobrinC>, &WobrinC::kScriptClass},   {&AddType<HunterC>, &HunterC::kScriptClass},
    {&AddType<TorchC>, &TorchC::kScriptClass},     {&AddType<SkyC>, &SkyC::kScriptClass},
    {&AddType<CrystalC>, &CrystalC::kScriptClass},
};

// Evaluated at compile time. It copies each row's scriptClass, so the array always matches the
// table's length and order: with the seven rows below, index 2 holds WobrinC's class.
constexpr auto kActorClasses = [] {
  std::array<const ActorClassC*, std::size(kActorTypes)> classes{};
  for (std::size_t i = 0; i < classes.size(); ++i) classes[i] = kActorTypes[i].scriptClass;
  return classes;
}();

// Passed unchanged to the area's sprite sheet loader.
constexpr const char* kSnowTexture =
    "Scripts\\src\\Wobrin_Kesto\\Media\\Textures\\Particles\\Snow\\SnowTex.png";

}  // namespace

// Instance() is called only so the singleton exists; its result is discarded.
void WobrinWorldC::Update(float) { InputDriverC::Instance(); }

// The new instance is default-built; the prototype has no fields, so nothing is carried over.
RefC<AreaExtC> WobrinWorldC::Clone() {
  WriteStreamLine(gDebugStream, "DEBUG: spawning new instance of WobrinWorldC");
  return RefC<AreaExtC>(new WobrinWorldC());
}

void WobrinWorldC::AddActorTypes() {
  WriteStreamLine(gDebugStream, "DEBUG: Creatiing ext actor types for WobrinWorld");
  // Types are registered in table order, which is also the order GameActorClasses reports.
  for (const GameActorTypeC& type : kActorTypes) type.add(*this);
}

void WobrinWorldC::InitializeParticles(ParticleSpaceC* particles) {
  WriteStreamLine(gDebugStream, "DEBUG: Initializing particle system ext");
  // The debug line is written first; a null particle space or a host that is not an AreaC leaves
  // the area without snow and without output.
  auto* area = dynamic_cast<AreaC*>(GetHost());
  if (particles == nullptr || area == nullptr) return;
  CpuParticleBufferDescC desc;
  // GetOrLoad returns the sheet already loaded from this image if there is one.
  desc.sheet.handle = area->SpriteSheets().GetOrLoadSheetFromImage(kSnowTexture, 0.5f, 0.5f, 16.0f);
  // The buffer frees its render policy with itself (owned), and tests its particles against
  // this particle space's own collision space.
  desc.render =
      RefC<TestRenderC>(new TestRenderC(particles->GetRenderBlock().GetEffect(), desc.sheet), true);
  // A taken name leaves the new policy with no buffer to free it.
  if (particles->CreateCpuBuffer("testCpu", desc).IsNull()) desc.render.Delete();
  // Fetched by name rather than from CreateCpuBuffer's result, so whichever buffer holds "testCpu"
  // gets the gravity constant; a null result skips it.
  RefC<ParticleBufferC> snow = particles->GetBuffer("testCpu");
  if (!snow.IsNull()) snow->AddConstant("gravity", 9.8f);
  particles->SetDebugDraw(false);
}

void WobrinWorldC::InitializeNavigation(NavSpaceC* navigation) {
  if (navigation == nullptr) return;
  // A null buffer skips SetupSpace, so the area simply has no ground map.
  RefC<NavBufferC> ground = navigation->CreateBuffer<GroundNavC>("ground");
  if (!ground.IsNull()) ground->SetupSpace();
}

void AddGameAreaTypes(WorldC& world) { world.AddExtType<WobrinWorldC>(); }

std::span<const ActorClassC* const> GameActorClasses() { return kActorClasses; }
