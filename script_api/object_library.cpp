// Objects for scripts: create and release them in an actor, place and turn them, read their
// unique id, and run one object's standard component sync. Placing and turning go on with the
// readers' defaults and report nothing of their own; the two scale functions only announce that
// they do nothing.

#include "foundation/config.h"
#include "foundation/streams.h"
#include "script_api/component_binding.h"
#include "script_api/manifest.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

constexpr const char* kNotValid = " object accessed was not valid in call to: ";
constexpr QuotedIndicesE kAllIndices = QuotedIndicesE::kEnvActOb;

// Placing and turning report nothing beyond GetObjectSafe; the other functions each name
// themselves in a report of their own.
constexpr ObjectKindC kObjectKind = {nullptr, nullptr, QuotedIndicesE::kNone};
constexpr ObjectKindC kSyncedObjectKind = {kNotValid, "LuaStandardZorvelSync()", kAllIndices};
constexpr ObjectKindC kPlacedObjectKind = {" object invalid in call to: ", "LuaGetObjectPosition()",
                                           QuotedIndicesE::kNone};
constexpr ObjectKindC kIdentifiedObjectKind = {kNotValid, "LuaGetObjectUniqueId()", kAllIndices};
constexpr ObjectKindC kTurnedObjectKind = {kNotValid, "LuaGetObjectRotation()", kAllIndices};

constexpr ActorKindC kOwnerKind = {[](const char* label, const ScriptAddressC&) {
  ReportError(VP_METHOD(label), " actor index invalid in call to: LuaCreateObject()");
}};

constexpr auto kCreateObject = [](ActorC& actor, const ScriptCallC& call) {
  ActorSetC& actors =
      *WorldC::Instance()->GetArea(static_cast<uint32_t>(call.address.envIndex))->GetActorSet();
  return actors.CreateObject(actors.GetActor(actor.GetActorIndex(), call.label));
};

constexpr auto kSetObjectScale = [](ObjectC&, const ScriptCallC& call, float, float) {
  ReportError(VP_METHOD(call.label), " LuaSetObjectScale() was not implemented!");
};

// Its own body: it answers (0, 0) whether or not the object exists, after a report either way.
int GetObjectScale(lua_State* state, const char* label) {
  ScriptAddressC address;
  if (GetObjectSafe(state, label, address).IsNull()) {
    ReportError(VP_METHOD(label), " object invalid in call to: LuaGetObjectScale()");
  } else {
    ReportError(VP_METHOD(label), " LuaGetObjectScale() was not implemented!");
  }
  return Push(state, 0.0f, 0.0f);
}

// Its own body: the indices are read here, not through GetObjectSafe, since the actor set checks
// them itself, and nothing is looked up after a failed read. An index that could not be read
// names no object, so nothing is released for it (the reader's default of 0 would release
// object 0 of actor 0).
int ReleaseObject(lua_State* state, const char* label) {
  int obIndex = 0;
  int actIndex = 0;
  int envIndex = 0;
  if (!ReadArgs(state, label, envIndex, actIndex, obIndex)) return kScriptFailure;
  const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(envIndex));
  if (area.IsNull()) {
    ReportError(VP_METHOD(label),
                " could not retrieve area in call to LuaReleaseObject(). envIndex: ", envIndex);
    return kScriptFailure;
  }
  return ActionResult(
      area->GetActorSet()->ReleaseObject(actIndex, obIndex, area->GetObjectSpaces()));
}

constexpr ScriptFamilyE kSilent = ScriptFamilyE::kSilentAction;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateObject", ComponentGetterDefaults<kOwnerKind, kCreateObject>,
     ScriptFamilyE::kMinusOneOnFailure, VP_SCRIPT_ACTOR, "obIndex number",
     "Creates an object in the actor and answers its index (a freed index is reused); components "
     "are then created on it."},
    {"CppStandardZorvelSync",
     ComponentActionDefaults<kSyncedObjectKind, &ObjectC::StandardZorvelSync>, kSilent,
     VP_SCRIPT_IDENTITY, "",
     "Syncs the object once: moves it to its collision body, if any, then each other component to "
     "it (see Sync above)."},
    {"CppGetObjectPosition", ComponentGetterDefaults<kPlacedObjectKind, &ObjectC::GetPosition>,
     ScriptFamilyE::kGetterPlaceholders, VP_SCRIPT_IDENTITY, "x number, y number",
     "Answers the object's position in world units (0, 0 when the object does not exist)."},
    {"CppSetObjectPosition",
     ComponentActionDefaults<kObjectKind, &ObjectC::SetPosition, float, float>, kSilent,
     VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Moves the object to (x, y) world units, and its collision body with it; the other "
     "components follow at the next sync."},
    {"CppGetObjectScale", GetObjectScale, ScriptFamilyE::kNoFailure, VP_SCRIPT_IDENTITY,
     "sx number, sy number",
     "Not implemented: always answers 0, 0, and reports so for an existing object."},
    {"CppSetObjectScale", ComponentActionDefaults<kObjectKind, kSetObjectScale, float, float>,
     kSilent, VP_SCRIPT_IDENTITY ", sx number, sy number", "",
     "Not implemented: reports so for an existing object and changes nothing."},
    {"CppGetObjectUniqueId",
     ComponentGetterDefaults<kIdentifiedObjectKind, FieldOf<&ObjectC::uniqueId>>,
     ScriptFamilyE::kGetter, VP_SCRIPT_IDENTITY, "id number",
     "Answers the object's unique id, which is never reused in the area."},
    {"CppReleaseObject", ReleaseObject, ScriptFamilyE::kMinusOneOnFailure, VP_SCRIPT_IDENTITY, "",
     "Releases the object and every component on it; its index may be reused."},
    {"CppGetObjectRotation", ComponentGetterDefaults<kTurnedObjectKind, &ObjectC::GetAngle>,
     ScriptFamilyE::kGetter, VP_SCRIPT_IDENTITY, "angle number",
     "Answers the object's rotation in radians, counter-clockwise."},
    {"CppSetObjectRotation", ComponentActionDefaults<kObjectKind, &ObjectC::SetRotation, float>,
     kSilent, VP_SCRIPT_IDENTITY ", angle number", "",
     "Turns the object to `angle` radians, and its collision body with it."},
};

}  // namespace

const ScriptLibraryC kObjectLibrary = {
    "object",
    "RegisterObjectLibrary",
    kFunctions,
    {},
    "Objects are the parts of an actor; each has a position, a rotation and at most one component "
    "of each kind. Create an actor first, then its objects; a sync moves an object's components "
    "to it."};
