/*
 * Turns a script's identity arguments into an area, actor or object, and lists how each component
 * kind is made on one object. Each Resolve takes a raw pointer out of the counted reference or
 * handle its lookup returned, or answers null once the lookup, and the kind's own words when set,
 * have reported. GetComponentObjectSafe serves every slot kind: it picks the name the object
 * lookup reports under, then adds the kind's own invalid-object line. The attach table pairs each
 * kind's lookup name with a function that fills its slot from the object's spaces. Two rows create
 * nothing and only confirm the slot the row before them filled.
 */
#include "script_api/component_kinds.h"

#include "world/actor.h"
#include "world/area.h"
#include "world/world.h"

AreaC* AreaKindC::Resolve(lua_State* state, const char* label, ScriptAddressC&) {
  const RefC<AreaC> area = GetAreaSafe(state, label);
  return area.IsNull() ? nullptr : area.Get();
}

AreaC* WorldAreaKindC::Resolve(lua_State* state, const char* label, ScriptAddressC&) {
  unsigned int envIndex = 0;
  // envIndex starts at 0, so a failed read still asks the world for area 0 rather than giving up.
  PopUnsignedInteger(state, envIndex, label);
  const RefC<AreaC> area = WorldC::Instance()->GetArea(envIndex);
  return area.IsNull() ? nullptr : area.Get();
}

ActorC* ActorKindC::Resolve(lua_State* state, const char* label, ScriptAddressC& address) const {
  const HandleC<ActorC> actor = GetActorSafe(state, label, address);
  if (actor.IsValid()) return actor.operator->();
  // GetActorSafe has already reported; notFound is optional and only appends the function's own
  // line.
  if (notFound != nullptr) notFound(label, address);
  return nullptr;
}

ObjectC* ObjectKindC::Resolve(lua_State* state, const char* label, ScriptAddressC& address) const {
  const RefC<ObjectC> object = GetObjectSafe(state, label, address);
  if (!object.IsNull()) return object.Get();
  // An ObjectKindC with a null `invalid` relies on GetObjectSafe's report alone.
  if (invalid != nullptr) ReportAddress(label, invalid, call, address, quotes);
  return nullptr;
}

RefC<ObjectC> GetComponentObjectSafe(lua_State* state, const ComponentReportsC& reports,
                                     const char* label, ScriptAddressC& address) {
  // For kLookup kinds such as kLightKind, GetObjectSafe reports under "GetLightSafe"; for kCaller
  // kinds it reports under the script function's label.
  const char* objectLabel = reports.objectLabel == ObjectLabelE::kLookup ? reports.lookup : label;
  RefC<ObjectC> object = GetObjectSafe(state, objectLabel, address);
  if (object.IsNull()) {
    // This second report always carries the lookup's name as its header and quotes the caller's
    // label, so an invalid object yields two lines.
    ReportAddress(reports.lookup, reports.invalidObject, label, address, reports.invalidQuotes);
  }
  return object;
}

namespace {

// The live object's components: plain ones, with the defaults a script would start from.
constexpr ComponentAttachC kKinds[] = {
    {kCollisionKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC& spaces) {
       return object.CreateCollisionShape(*spaces.collision, 1.0f, 1.0f, false);
     }},
    // The same slot as the kind above.
    {kProjectileOwnerKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC&) { return !object.collisionShape.IsNull(); }},
    {kSpriteKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC& spaces) {
       return object.CreateSprite(*spaces.sprites);
     }},
    {kFluidEmitterKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC& spaces) {
       return object.CreateFluidEmitter(*spaces.particles);
     }},
    {kLightKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC& spaces) {
       return object.CreateLight(*spaces.lights);
     }},
    {kLightObjectKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC& spaces) {
       return object.CreateLightObject(*spaces.lights);
     }},
    {kAiAgentKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC& spaces) { return object.CreateAiAgent(*spaces.ai); }},
    {kSoundEmitterKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC& spaces) {
       return object.CreateSoundEmitter(*spaces.sound);
     }},
    {kSoundOccluderKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC& spaces) {
       return object.CreateSoundOccluder(*spaces.sound);
     }},
    {kNavZoneKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC& spaces) {
       return object.CreateNavZone(*spaces.navigation);
     }},
    {kNavOccluderKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC& spaces) {
       return object.CreateNavOccluder(*spaces.navigation);
     }},
    {kParticleOccluderKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC& spaces) {
       return object.CreateParticleOccluder(*spaces.particles);
     }},
    {kNavAgentKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC& spaces) {
       return object.CreateNavAgent(*spaces.navigation, "ground");
     }},
    {kEventObjectKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC& spaces) {
       return object.CreateEventObject(*spaces.events);
     }},
    // The same slot as the kind above.
    {kEventZorvelKind.reports.lookup,
     [](ObjectC& object, const ObjectSpacesC&) { return object.eventObject.IsValid(); }},
};

}  // namespace

// The span views a namespace-scope constexpr array, so it stays valid for the whole program.
std::span<const ComponentAttachC> ComponentKinds() { return kKinds; }
