// Objects for scripts: create and release them in an actor, place and turn them, read their
// unique id, and run one object's standard component sync. Placing and turning go on with the
// readers' defaults and report nothing of their own; the two scale functions only announce that
// they do nothing.

#include "script_api/component_kinds.h"
#include "script_api/manifest.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

void ReportInvalidObject(const char* label, const char* call, const ScriptAddressC& address) {
  ReportAddress(label, " object accessed was not valid in call to: ", call, address,
                QuotedIndicesE::kEnvActOb);
}

int CreateObject(lua_State* state, const char* label) {
  ScriptAddressC address;
  const HandleC<ActorC> actor = GetActorSafe(state, label, address);
  if (!actor.IsValid()) {
    ReportError(VP_METHOD(label), " actor index invalid in call to: LuaCreateObject()");
    return kScriptFailure;
  }
  ActorSetC& actors = *WorldC::Instance()->GetArea(address.envIndex)->GetActorSet();
  return Push(state, actors.CreateObject(actor));
}

int StandardZorvelSync(lua_State* state, const char* label) {
  ScriptAddressC address;
  const RefC<ObjectC> object = GetObjectSafe(state, label, address);
  if (object.IsNull()) {
    ReportInvalidObject(label, "LuaStandardZorvelSync()", address);
    return kScriptFailure;
  }
  object->StandardZorvelSync();
  return 0;
}

int GetObjectPosition(lua_State* state, const char* label) {
  ScriptAddressC address;
  const RefC<ObjectC> object = GetObjectSafe(state, label, address);
  if (object.IsNull()) {
    ReportError(VP_METHOD(label), " object invalid in call to: LuaGetObjectPosition()");
    return kScriptFailure;
  }
  return Push(state, object->GetPosition());
}

int SetObjectPosition(lua_State* state, const char* label) {
  float x = 0.0f;
  float y = 0.0f;
  ReadArgs(state, label, x, y);
  ScriptAddressC address;
  const RefC<ObjectC> object = GetObjectSafe(state, label, address);
  if (object.IsNull()) return kScriptFailure;
  object->SetPosition(x, y);
  return 0;
}

int GetObjectScale(lua_State* state, const char* label) {
  ScriptAddressC address;
  if (GetObjectSafe(state, label, address).IsNull()) {
    ReportError(VP_METHOD(label), " object invalid in call to: LuaGetObjectScale()");
  } else {
    ReportError(VP_METHOD(label), " LuaGetObjectScale() was not implemented!");
  }
  return Push(state, 0.0f, 0.0f);
}

int SetObjectScale(lua_State* state, const char* label) {
  float sx = 0.0f;
  float sy = 0.0f;
  ReadArgs(state, label, sx, sy);
  ScriptAddressC address;
  if (GetObjectSafe(state, label, address).IsNull()) return kScriptFailure;
  ReportError(VP_METHOD(label), " LuaSetObjectScale() was not implemented!");
  return 0;
}

int GetObjectUniqueId(lua_State* state, const char* label) {
  ScriptAddressC address;
  const RefC<ObjectC> object = GetObjectSafe(state, label, address);
  if (object.IsNull()) {
    ReportInvalidObject(label, "LuaGetObjectUniqueId()", address);
    return kScriptFailure;
  }
  return Push(state, object->uniqueId);
}

// The indices are read here, not through GetObjectSafe: the actor set checks them itself. An
// index that could not be read names no object, so nothing is released for it (the reader's
// default of 0 would release object 0 of actor 0).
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

int GetObjectRotation(lua_State* state, const char* label) {
  ScriptAddressC address;
  const RefC<ObjectC> object = GetObjectSafe(state, label, address);
  if (object.IsNull()) {
    ReportInvalidObject(label, "LuaGetObjectRotation()", address);
    return kScriptFailure;
  }
  return Push(state, object->GetAngle());
}

int SetObjectRotation(lua_State* state, const char* label) {
  float angle = 0.0f;
  ReadArgs(state, label, angle);
  ScriptAddressC address;
  const RefC<ObjectC> object = GetObjectSafe(state, label, address);
  if (object.IsNull()) return kScriptFailure;
  object->SetRotation(angle);
  return 0;
}

constexpr ScriptFamilyE kSilent = ScriptFamilyE::kSilentAction;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateObject", CreateObject, ScriptFamilyE::kMinusOneOnFailure, VP_SCRIPT_ACTOR,
     "obIndex number",
     "Creates an object in the actor and answers its index (a freed index is reused); components "
     "are then created on it."},
    {"CppStandardZorvelSync", StandardZorvelSync, kSilent, VP_SCRIPT_IDENTITY, "",
     "Syncs the object once: moves it to its collision body, if any, then each other component to "
     "it (see Sync above)."},
    {"CppGetObjectPosition", GetObjectPosition, ScriptFamilyE::kGetterPlaceholders,
     VP_SCRIPT_IDENTITY, "x number, y number",
     "Answers the object's position in world units (0, 0 when the object does not exist)."},
    {"CppSetObjectPosition", SetObjectPosition, kSilent, VP_SCRIPT_IDENTITY ", x number, y number",
     "",
     "Moves the object to (x, y) world units, and its collision body with it; the other "
     "components follow at the next sync."},
    {"CppGetObjectScale", GetObjectScale, ScriptFamilyE::kNoFailure, VP_SCRIPT_IDENTITY,
     "sx number, sy number",
     "Not implemented: always answers 0, 0, and reports so for an existing object."},
    {"CppSetObjectScale", SetObjectScale, kSilent, VP_SCRIPT_IDENTITY ", sx number, sy number", "",
     "Not implemented: reports so for an existing object and changes nothing."},
    {"CppGetObjectUniqueId", GetObjectUniqueId, ScriptFamilyE::kGetter, VP_SCRIPT_IDENTITY,
     "id number", "Answers the object's unique id, which is never reused in the area."},
    {"CppReleaseObject", ReleaseObject, ScriptFamilyE::kMinusOneOnFailure, VP_SCRIPT_IDENTITY, "",
     "Releases the object and every component on it; its index may be reused."},
    {"CppGetObjectRotation", GetObjectRotation, ScriptFamilyE::kGetter, VP_SCRIPT_IDENTITY,
     "angle number", "Answers the object's rotation in radians, counter-clockwise."},
    {"CppSetObjectRotation", SetObjectRotation, kSilent, VP_SCRIPT_IDENTITY ", angle number", "",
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
