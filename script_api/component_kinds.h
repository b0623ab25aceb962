#pragma once
// The component kinds that script functions reach through an object, one description each, and
// the one lookup that serves them all.
//
// A per-kind lookup reads obIndex, actIndex, envIndex through GetObjectSafe and then reads the
// object's slot of its kind. An invalid object is reported twice: once by GetObjectSafe (under
// the caller's label, or under the lookup's own name where the kind says so) and once by the
// lookup itself; a valid object without the component once, by the lookup. The kinds differ only
// in their words and in which indices their messages quote, so each is a row of data.
//
// To add a kind: one description below, and one line in ComponentKinds() (component_kinds.cpp)
// that creates its component on the sweep's live object.

#include <lua.hpp>

#include <span>
#include <type_traits>

#include "script_api/binding.h"
#include "world/object.h"

// Whose name GetObjectSafe reports an invalid object under: the function's label or the lookup's.
enum class ObjectLabelE { kCaller, kLookup };

namespace component_detail {
template <class Slot>
struct SlotTraits;
template <class T>
struct SlotTraits<HandleC<T>> {
  using Component = T;
  static T* Get(const HandleC<T>& slot) { return slot.IsValid() ? slot.operator->() : nullptr; }
};
template <class T>
struct SlotTraits<RefC<T>> {
  using Component = T;
  static T* Get(const RefC<T>& slot) { return slot.IsNull() ? nullptr : slot.Get(); }
};
}  // namespace component_detail

// The words of one lookup, apart from its slot.
struct ComponentReportsC {
  const char* lookup;         // the lookup's name, the header of its reports
  ObjectLabelE objectLabel;   // the name GetObjectSafe reports under
  const char* invalidObject;  // message start for an invalid object, before the label
  QuotedIndicesE invalidQuotes;
  const char* missing;  // message start for an object without the component
  QuotedIndicesE missingQuotes;
};

// A kind: its words and the object's slot it reads (a counted handle or a shared reference).
template <class Slot>
struct ComponentKindC {
  using Component = typename component_detail::SlotTraits<Slot>::Component;
  ComponentReportsC reports;
  Slot ObjectC::*slot;

  // The component a slot names, or null when it names none.
  static Component* Get(const Slot& slot) { return component_detail::SlotTraits<Slot>::Get(slot); }
};

// ---- The kinds ---------------------------------------------------------------------------------

inline constexpr ComponentKindC<RefC<CollisionShapeC>> kCollisionKind = {
    {"GetCollisionSafeSpc", ObjectLabelE::kCaller,
     " attempted to access invalid object in call to: ", QuotedIndicesE::kEnvActOb,
     " object accessed did not have a valid collision object in call to: ",
     QuotedIndicesE::kEnvActOb},
    &ObjectC::collisionShape};

// The projectile lookup reads the collision slot too, in its own words.
inline constexpr ComponentKindC<RefC<CollisionShapeC>> kProjectileOwnerKind = {
    {"GetProjectileSafe", ObjectLabelE::kCaller,
     " object accessed was not valid in call to: ", QuotedIndicesE::kEnvActOb,
     " object accessed did not have a valid collision zorvel in call to: ",
     QuotedIndicesE::kEnvActOb},
    &ObjectC::collisionShape};

inline constexpr ComponentKindC<HandleC<SpriteC>> kSpriteKind = {
    {"GetSpriteSafeSpc", ObjectLabelE::kCaller,
     " object accessed was not valid in call to: ", QuotedIndicesE::kEnvActOb,
     " object accessed did not have a valid sprite in call to: ", QuotedIndicesE::kEnvActOb},
    &ObjectC::sprite};

// The fluid emitter is a sprite in the object's second sprite slot: sprite bodies serve it.
inline constexpr ComponentKindC<HandleC<SpriteC>> kFluidEmitterKind = {
    {"GetFluidEmitterSafeSpc", ObjectLabelE::kCaller,
     " object accessed was not valid in call to: ", QuotedIndicesE::kEnvActOb,
     " object accessed did not have a valid sprite in call to: ", QuotedIndicesE::kEnvActOb},
    &ObjectC::fluidEmitter};

inline constexpr ComponentKindC<HandleC<LightC>> kLightKind = {
    {"GetLightSafe", ObjectLabelE::kLookup,
     " object accessed was not valid in call to: ", QuotedIndicesE::kEnvAct,
     " object accessed did not have a valid light in call to: ", QuotedIndicesE::kEnvAct},
    &ObjectC::light};

inline constexpr ComponentKindC<HandleC<LightSpaceObjectC>> kLightObjectKind = {
    {"GetLightObjectSafe", ObjectLabelE::kCaller,
     " object accessed was not valid in call to: ", QuotedIndicesE::kEnvActOb,
     " object accessed did not have a valid light object in call to: ", QuotedIndicesE::kEnvAct},
    &ObjectC::lightObject};

inline constexpr ComponentKindC<HandleC<AgentC>> kAiAgentKind = {
    {"GetAgentSafeSPC", ObjectLabelE::kCaller,
     " object accessed was not valid in call to: ", QuotedIndicesE::kEnvActOb,
     " object accessed did not have a valid Character in call to: ", QuotedIndicesE::kEnvActOb},
    &ObjectC::aiAgent};

inline constexpr ComponentKindC<HandleC<SoundEmitterC>> kSoundEmitterKind = {
    {"GetSoundEmitterSafe", ObjectLabelE::kLookup,
     " object accessed was not valid in call to: ", QuotedIndicesE::kEnvAct,
     " object accessed did not have a valid sound Emitter in call to: ", QuotedIndicesE::kEnvAct},
    &ObjectC::soundEmitter};

inline constexpr ComponentKindC<HandleC<SoundOcclusionC>> kSoundOccluderKind = {
    {"GetSoundOcclusionSafe", ObjectLabelE::kLookup,
     " object accessed was not valid in call to: ", QuotedIndicesE::kEnvAct,
     " object accessed did not have a valid sound Occlusion in call to: ", QuotedIndicesE::kEnvAct},
    &ObjectC::soundOccluder};

inline constexpr ComponentKindC<HandleC<NavZoneC>> kNavZoneKind = {
    {"GetNavZoneSafe", ObjectLabelE::kCaller,
     " object accessed was not valid in call to: ", QuotedIndicesE::kEnvActOb,
     " object accessed did not have a valid navigation zone in call to: ", QuotedIndicesE::kEnvAct},
    &ObjectC::navZone};

inline constexpr ComponentKindC<HandleC<NavOccC>> kNavOccluderKind = {
    {"GetNavOccSafe", ObjectLabelE::kCaller,
     " object accessed was not valid in call to: ", QuotedIndicesE::kEnvActOb,
     " object accessed did not have a valid navigation occluder in call to: ",
     QuotedIndicesE::kEnvAct},
    &ObjectC::navOccluder};

inline constexpr ComponentKindC<HandleC<ParticleOccluderC>> kParticleOccluderKind = {
    {"GetParticleOccluderSafeSPC", ObjectLabelE::kCaller,
     " object accessed was not valid in call to: ", QuotedIndicesE::kEnvActOb,
     " object accessed did not have a valid particle occluder in call to: ",
     QuotedIndicesE::kEnvActOb},
    &ObjectC::particleOccluder};

inline constexpr ComponentKindC<RefC<NavAgentBaseC>> kNavAgentKind = {
    {"GetNavAgentSafe", ObjectLabelE::kCaller,
     " object accessed was not valid in call to: ", QuotedIndicesE::kEnvActOb,
     " object accessed did not have a valid navigation agent in call to: ",
     QuotedIndicesE::kEnvAct},
    &ObjectC::navAgent};

// Two lookups read the event slot: one reports under its own name and quotes two indices, the
// other under the caller's label with all three.
inline constexpr ComponentKindC<HandleC<EventSpaceObjectC>> kEventObjectKind = {
    {"GetEventObjectSafe", ObjectLabelE::kLookup,
     " object accessed was not valid in call to: ", QuotedIndicesE::kEnvAct,
     " object accessed did not have a valid event object in call to: ", QuotedIndicesE::kEnvAct},
    &ObjectC::eventObject};

inline constexpr ComponentKindC<HandleC<EventSpaceObjectC>> kEventZorvelKind = {
    {"GetEventSafeSPC", ObjectLabelE::kCaller,
     " object accessed was not valid in call to: ", QuotedIndicesE::kEnvActOb,
     " object accessed did not have a valid event zorvel in call to: ", QuotedIndicesE::kEnvActOb},
    &ObjectC::eventObject};

// ---- Kinds that address the thing itself -------------------------------------------------------

// The area at envIndex, read as GetAreaSafe reads and reports it. A failed read addresses area 0
// and leaves `indicesRead` set: the area's rows always acted on it.
struct AreaKindC {
  static AreaC* Resolve(lua_State* state, const char* label, ScriptAddressC& address);
};
inline constexpr AreaKindC kAreaKind{};

// The area at envIndex as the world answers it: the world reports a missing area in its own
// words (no GetAreaSafe report), and a failed read asks for area 0.
struct WorldAreaKindC {
  static AreaC* Resolve(lua_State* state, const char* label, ScriptAddressC& address);
};
inline constexpr WorldAreaKindC kWorldAreaKind{};

// The actor at (envIndex, actIndex), read and reported by GetActorSafe; when there is none,
// `notFound` (if any) adds the function's own report.
struct ActorKindC {
  void (*notFound)(const char* label, const ScriptAddressC& address);
  ActorC* Resolve(lua_State* state, const char* label, ScriptAddressC& address) const;
};

// The object at (envIndex, actIndex, obIndex), read and reported by GetObjectSafe; when there is
// none, the function adds its own report (when `invalid` is set) under its label: `invalid` +
// `call` + the quoted indices. The object functions differ in these words, so each text is a kind.
struct ObjectKindC {
  const char* invalid;
  const char* call;
  QuotedIndicesE quotes;
  ObjectC* Resolve(lua_State* state, const char* label, ScriptAddressC& address) const;
};

// ---- The lookup --------------------------------------------------------------------------------

// The object behind a kind's lookup, with GetObjectSafe's and the lookup's reports for an
// invalid object; `address` receives the indices read (envIndex for callers that need the area).
RefC<ObjectC> GetComponentObjectSafe(lua_State* state, const ComponentReportsC& reports,
                                     const char* label, ScriptAddressC& address);

// The component of kind `Kind` of the object at (envIndex, actIndex, obIndex), read from the
// stack, or null after the reports. The pointer is for this call only: it reaches into the
// space's pool, which a later creation may move.
//
// A kind that reaches its component through another component rather than an object slot (the
// AI agent's vision cone), or that addresses an area, an actor or an object itself, brings its
// own `Resolve(state, label, address)` (static or not) with the same contract.
template <const auto& Kind>
auto* GetComponentSafe(lua_State* state, const char* label, ScriptAddressC& address) {
  using KindT = std::remove_cvref_t<decltype(Kind)>;
  if constexpr (requires { Kind.Resolve(state, label, address); }) {
    return Kind.Resolve(state, label, address);
  } else {
    using Component = typename KindT::Component;
    const RefC<ObjectC> object = GetComponentObjectSafe(state, Kind.reports, label, address);
    if (object.IsNull()) return static_cast<Component*>(nullptr);
    Component* component = KindT::Get(object.Get()->*Kind.slot);
    if (component == nullptr) {
      ReportAddress(Kind.reports.lookup, Kind.reports.missing, label, address,
                    Kind.reports.missingQuotes);
    }
    return component;
  }
}

template <const auto& Kind>
auto* GetComponentSafe(lua_State* state, const char* label) {
  ScriptAddressC address;
  return GetComponentSafe<Kind>(state, label, address);
}

// As GetComponentSafe, but null (after the same reports) when an index read failed: for bodies
// that act only when every read succeeded. Missing indices read as 0, and object 0 of actor 0
// of area 0 usually exists.
template <const auto& Kind>
auto* GetComponentStrict(lua_State* state, const char* label) {
  ScriptAddressC address;
  auto* component = GetComponentSafe<Kind>(state, label, address);
  return address.indicesRead ? component : nullptr;
}

// ---- The sweep's live object -------------------------------------------------------------------

// How each kind's component is made on an object, so the sweep's live object carries one of
// every kind.
struct ComponentAttachC {
  const char* lookup;
  bool (*attach)(ObjectC& object, const ObjectSpacesC& spaces);
};
std::span<const ComponentAttachC> ComponentKinds();
