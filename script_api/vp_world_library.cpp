// What a script can see of the world's bookkeeping: which area it runs in, how many actors,
// objects and components an area holds, where each component of one object stands, and where a
// module entity stands. The flat functions set positions but read few of them back, so a game
// (or its tests) could not otherwise check that a release left nothing behind or that the
// engine's sync keeps every component on its body.

#include <array>
#include <iterator>
#include <optional>

#include "audio/sound_emitter.h"
#include "audio/sound_space.h"
#include "events/event_space.h"
#include "navigation/nav_space.h"
#include "navigation/nav_zone.h"
#include "physics/collision_space.h"
#include "scene/light.h"
#include "scene/light_space.h"
#include "scene/light_space_object.h"
#include "scene/sprite.h"
#include "scene/sprite_space.h"
#include "script_api/area_environment.h"
#include "script_api/manifest.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/object.h"
#include "world/world.h"

namespace {

unsigned int CountBodies(const RigidCollisionSpaceC& space) {
  unsigned int count = 0;
  for (uint32_t slot = 0; slot < space.GetNumBodySlots(); ++slot)
    count += space.ComponentAt(slot) != nullptr ? 1u : 0u;
  return count;
}

int ComponentCounts(lua_State* state, const char* label) {
  unsigned int envIndex = 0;
  PopUnsignedInteger(state, envIndex, label);
  const RefC<AreaC> area = WorldC::Instance()->GetArea(envIndex);
  if (area.IsNull()) return kScriptFailure;
  ActorSetC& actors = *area->GetActorSet();
  LightSpaceC& lights = *area->GetLightSpace();
  return PushRecord(state, "actors", actors.GetPool().GetNumAlive(), "objects",
                    static_cast<unsigned int>(actors.GetNumObjectIds()), "sprites",
                    area->GetSpriteSpace()->GetSpriteCache().GetNumAlive(), "bodies",
                    CountBodies(*area->GetCollisionSpace()), "lights",
                    lights.GetLightCache().GetNumAlive(), "lightObjects",
                    lights.GetLightObjectCache().GetNumAlive(), "navOccluders",
                    area->GetNavSpace()->Occluders().GetNumAlive(), "soundEmitters",
                    area->GetSoundSpace()->GetEmitterPool().GetNumAlive(), "events",
                    area->GetEventSpace()->GetPool().GetNumAlive());
}

// Where one kind of component of an object stands, when the object has one.
struct ComponentPositionC {
  const char* key;
  std::optional<Vector2> (*of)(ObjectC& object);
};

template <class Point>
std::optional<Vector2> At(const Point& p) {
  return Vector2{p.x, p.y};
}

constexpr ComponentPositionC kComponentPositions[] = {
    {"object", [](ObjectC& o) { return At(o); }},
    {"body",
     [](ObjectC& o) {
       return o.collisionShape.IsNull() ? std::nullopt : At(o.collisionShape->GetPosition());
     }},
    {"sprite",
     [](ObjectC& o) { return o.sprite.IsValid() ? At(o.sprite->GetPosition()) : std::nullopt; }},
    {"light",
     [](ObjectC& o) { return o.light.IsValid() ? At(o.light->GetPosition()) : std::nullopt; }},
    {"lightObject",
     [](ObjectC& o) {
       return o.lightObject.IsValid() ? At(o.lightObject->GetPosition()) : std::nullopt;
     }},
    {"navOccluder",
     [](ObjectC& o) {
       if (!o.navOccluder.IsValid() || o.navOccluder->GetCollisionShape().IsNull())
         return std::optional<Vector2>();
       return At(o.navOccluder->GetCollisionShape()->GetPosition());
     }},
    {"soundEmitter",
     [](ObjectC& o) {
       return o.soundEmitter.IsValid() ? At(o.soundEmitter->GetPosition()) : std::nullopt;
     }},
    {"event",
     [](ObjectC& o) {
       return o.eventObject.IsValid() ? At(o.eventObject->GetPosition()) : std::nullopt;
     }},
};

// Each component the object has, keyed by its kind, as {x, y}.
int ZorvelPositions(lua_State* state, const char* label) {
  ScriptAddressC address;
  RefC<ObjectC> object = GetObjectSafe(state, label, address);
  if (object.IsNull()) return kScriptFailure;
  lua_createtable(state, 0, static_cast<int>(std::size(kComponentPositions)));
  for (const ComponentPositionC& position : kComponentPositions) {
    const std::optional<Vector2> p = position.of(*object);
    if (!p) continue;
    const std::array<float, 2> point{p->x, p->y};
    PushList<float>(state, point);
    lua_setfield(state, -2, position.key);
  }
  return 1;
}

// An entity's position read in one engine call: the vorpane module makes this function the
// entities' `position` method itself, so `entity:position()` runs no Lua function of the
// module's and costs what the flat read costs. The entity keeps its identity triple in its
// entries 1 to 3, which are read raw (no string key to intern, no metamethod): named fields cost
// a read more than the flat call itself. It answers the body's position, or the object's when
// the object has no body.
int EntityPosition(lua_State* state, const char* label) {
  if (!lua_istable(state, 1)) {
    ReportError(label, " expects an entity table ({envIndex, actIndex, obIndex, ...}), got: ",
                luaL_typename(state, 1));
    return kScriptFailure;
  }
  // The identity triple on top, where the object readers take it.
  lua_rawgeti(state, 1, 1);
  lua_rawgeti(state, 1, 2);
  lua_rawgeti(state, 1, 3);
  ScriptAddressC address;
  const RefC<ObjectC> object = GetObjectSafe(state, label, address);
  if (object.IsNull()) return kScriptFailure;
  const ObjectC& o = *object;
  if (o.collisionShape.IsNull()) return Push(state, o.x, o.y);
  const Vector4 p = o.collisionShape->GetPosition();
  return Push(state, p.x, p.y);
}

// The index of the area whose state calls, so a module needs no global set by the game.
int EnvironmentIndex(lua_State* state, const char*) {
  return Push(state, static_cast<unsigned int>(GetEnvironmentIndex(state)));
}

constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"VpGetEnvironmentIndex", EnvironmentIndex, ScriptFamilyE::kNoFailure, "", "envIndex number",
     "The index (0-49) of the area whose Lua state calls: the `envIndex` every other function "
     "takes, with no global needed."},
    {"VpGetComponentCounts", ComponentCounts, kGetter, "envIndex unsigned", "counts table",
     "A {record} of how many live actors, objects, sprites, bodies, lights, lightObjects, "
     "navOccluders, soundEmitters and events area `envIndex` holds, keyed by those names."},
    {"VpGetZorvelPositions", ZorvelPositions, kGetter, VP_SCRIPT_IDENTITY, "positions table",
     "Where the object and each component it has stand, in world units: a {record} keyed by "
     "`object`, `body`, `sprite`, `light`, `lightObject`, `navOccluder`, `soundEmitter`, `event`, "
     "each a point; kinds it lacks are absent."},
    {"VpGetEntityPosition", EntityPosition, kGetter, "entity table", "x number, y number",
     "The position in world units of the object a table addresses in its entries 1 to 3 "
     "(envIndex, actIndex, obIndex, as every vorpane module entity keeps them): its body's, or "
     "the object's when it has no body. The module's `entity:position()` is this function, so a "
     "read costs one engine call."},
};

}  // namespace

const ScriptLibraryC kVpWorldLibrary = {
    "vp world",
    "RegisterVpWorldLibrary",
    kFunctions,
    {},
    "What a script can read back of the world's bookkeeping: which area it runs in, how many "
    "actors, objects and components an area holds (to check that a release left nothing), and "
    "where each component of one object stands (to check the engine's sync)."};
