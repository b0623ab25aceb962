// Whole actors for scripts: create and release them, read their id and alive-object count, sync
// their objects, add event listeners, and append sprite clips and sounds to the actor's own
// lists, which the component libraries then address by index.

#include "script_api/component_kinds.h"
#include "script_api/manifest.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

// Sheets described by a file carry their own frame sizes; this is the unit resolution of
// every sheet the engine builds from images.
constexpr float kSheetUnitResolution = 16.0f;

// The actor at (envIndex, actIndex), read from the stack, with its area; after GetActorSafe's
// report, the function's own report names the function when `report` is set.
struct ActorAtC {
  HandleC<ActorC> actor;
  RefC<AreaC> area;
  bool Valid() const { return actor.IsValid(); }
  ActorC& operator*() const { return *actor.operator->(); }
};

ActorAtC ResolveActor(lua_State* state, const char* label, bool report) {
  ScriptAddressC address;
  ActorAtC found;
  found.actor = GetActorSafe(state, label, address);
  if (found.actor.IsValid()) {
    found.area = WorldC::Instance()->GetArea(static_cast<uint32_t>(address.envIndex));
  } else if (report) {
    ReportError(VP_METHOD(label), " could not retrieve actor in call to ", label,
                "(). envIndex: ", address.envIndex);
  }
  return found;
}

RefC<AreaC> ResolveArea(const char* label, int envIndex) {
  RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(envIndex));
  if (area.IsNull()) {
    ReportError(VP_METHOD(label), " could not retrieve area in call to ", label,
                "(). envIndex: ", envIndex);
  }
  return area;
}

int GetActorId(lua_State* state, const char* label) {
  const ActorAtC actor = ResolveActor(state, label, true);
  if (!actor.Valid()) return kScriptFailure;
  return Push(state, (*actor).GetUniqueId());
}

// An unknown type creates nothing and fails: answering index 0 would hand the script another
// actor's index and id as if they were the new actor's.
int CreateActor(lua_State* state, const char* label) {
  int envIndex = 0;
  std::string typeName;
  ReadArgs(state, label, envIndex, typeName);
  const RefC<AreaC> area = ResolveArea(label, envIndex);
  if (area.IsNull()) return kScriptFailure;
  const uint32_t index = area->CreateActor(typeName);
  if (index == AreaC::kNoActor) return kScriptFailure;
  const HandleC<ActorC> actor = area->GetActorSet()->GetActor(index, label);
  if (!actor.IsValid()) return kScriptFailure;
  return Push(state, index, actor->GetUniqueId());
}

// Only a live actor named by two readable indices is released; anything else fails rather than
// releasing actor 0 for an index that could not be read.
int ReleaseActor(lua_State* state, const char* label) {
  int envIndex = 0;
  int actIndex = 0;
  const bool read = ReadArgs(state, label, envIndex, actIndex);
  const RefC<AreaC> area = ResolveArea(label, envIndex);
  if (area.IsNull() || !read) return kScriptFailure;
  ActorSetC& actors = *area->GetActorSet();
  if (!actors.GetActor(actIndex, label).IsValid()) return kScriptFailure;
  actors.ReleaseActor(actIndex, area->GetObjectSpaces());
  return 0;
}

int BatchObjectSync(lua_State* state, const char* label) {
  const ActorAtC actor = ResolveActor(state, label, true);
  if (!actor.Valid()) return kScriptFailure;
  (*actor).BatchObjectSync();
  return 0;
}

int NumAliveObjects(lua_State* state, const char* label) {
  const ActorAtC actor = ResolveActor(state, label, true);
  if (!actor.Valid()) return kScriptFailure;
  return Push(state, (*actor).CountAliveObjects());
}

int CreateClipHandle(lua_State* state, const char* label) {
  std::string sheetPath;
  std::string clipName;
  ReadArgs(state, label, sheetPath, clipName);
  const ActorAtC actor = ResolveActor(state, label, false);
  if (!actor.Valid()) return kScriptFailure;
  return Push(state, (*actor).CreateClipHandle(sheetPath, clipName, kSheetUnitResolution,
                                               *actor.area->GetSpriteSheetDatabase()));
}

int CreateClipHandleFromImage(lua_State* state, const char* label) {
  std::string imagePath;
  ReadArgs(state, label, imagePath);
  const ActorAtC actor = ResolveActor(state, label, false);
  if (!actor.Valid()) return kScriptFailure;
  return Push(state,
              (*actor).CreateClipHandleFromImage(imagePath, *actor.area->GetSpriteSheetDatabase()));
}

int CreateClipHandleFromSegmentedImage(lua_State* state, const char* label) {
  std::string imagePath;
  unsigned int frameWidth = 0, frameHeight = 0, numFramesX = 0, numFramesTotal = 0, unitRes = 0;
  float pivotX = 0.0f, pivotY = 0.0f;
  ReadArgs(state, label, imagePath, frameWidth, frameHeight, numFramesX, numFramesTotal, pivotX,
           pivotY, unitRes);
  const ActorAtC actor = ResolveActor(state, label, false);
  if (!actor.Valid()) return kScriptFailure;
  return Push(state,
              (*actor).CreateClipHandleFromSegmentedImage(
                  imagePath, frameWidth, frameHeight, numFramesX, numFramesTotal, pivotX, pivotY,
                  static_cast<float>(unitRes), *actor.area->GetSpriteSheetDatabase()));
}

int AddSound(lua_State* state, const char* label) {
  std::string fileName;
  bool is2d = false;
  ReadArgs(state, label, fileName, is2d);
  const ActorAtC actor = ResolveActor(state, label, false);
  if (!actor.Valid()) return kScriptFailure;
  return Push(state, (*actor).AddSound(fileName, is2d ? 0 : 1, *actor.area->GetSoundSpace()));
}

int GetSoundLength(lua_State* state, const char* label) {
  unsigned int index = 0;
  ReadArgs(state, label, index);
  const ActorAtC actor = ResolveActor(state, label, false);
  if (!actor.Valid()) return kScriptFailure;
  const HandleC<SoundC> sound = (*actor).GetSound(index);
  if (!sound.IsValid()) return kScriptFailure;
  return Push(state, sound->GetLength());
}

int SetAutoBatchSync(lua_State* state, const char* label) {
  bool enabled = false;
  ReadArgs(state, label, enabled);
  const ActorAtC actor = ResolveActor(state, label, true);
  if (!actor.Valid()) return kScriptFailure;
  (*actor).autoSync = enabled ? 1 : 0;
  return 0;
}

int AddListener(lua_State* state, const char* label) {
  unsigned int kind = 0;
  ReadArgs(state, label, kind);
  const ActorAtC actor = ResolveActor(state, label, true);
  if (!actor.Valid()) return kScriptFailure;
  (*actor).AddZorvelEventListener(static_cast<int32_t>(kind));
  return 0;
}

constexpr ScriptFamilyE kMinusOne = ScriptFamilyE::kMinusOneOnFailure;
constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppGetActorId", GetActorId, kMinusOne, VP_SCRIPT_ACTOR, "id number",
     "Answers the actor's unique id, which is never reused in the area (its index is)."},
    {"CppCreateActor", CreateActor, kMinusOne, "envIndex integer, typeName string",
     "actIndex number, id number",
     "Creates an actor of the native type `typeName` (\"\" for a plain actor) and answers its "
     "index and unique id; objects and clips are then added to it."},
    {"CppReleaseActor", ReleaseActor, kMinusOne, VP_SCRIPT_ACTOR, "",
     "Releases the actor with all its objects and their components; its index may be reused."},
    {"CppActorBatchObjectSync", BatchObjectSync, kMinusOne, VP_SCRIPT_ACTOR, "",
     "Syncs every object of the actor once: each moves to its collision body, if any, and its "
     "other components move to it."},
    {"CppNumAliveObjectsActor", NumAliveObjects, kMinusOne, VP_SCRIPT_ACTOR, "count number",
     "Answers how many of the actor's objects are alive."},
    {"CppCreateClipHandle", CreateClipHandle, kGetter,
     VP_SCRIPT_ACTOR ", sheetPath string, clipName string", "clipIndex number",
     "Loads the sprite sheet described by the `.sps` file at `sheetPath` (once per area) and adds "
     "its clip `clipName` to the actor; answers the clip number for `CppSetSpriteClip`."},
    {"CppCreateClipHandleFromImage", CreateClipHandleFromImage, kGetter,
     VP_SCRIPT_ACTOR ", imagePath string", "clipIndex number",
     "Loads the image as a one-frame clip, pivot at its centre, 16 pixels per unit, and adds it "
     "to the actor; answers the clip number."},
    {"CppCreateClipHandleFromSegmentedImage", CreateClipHandleFromSegmentedImage, kGetter,
     VP_SCRIPT_ACTOR ", imagePath string, frameWidth unsigned, frameHeight unsigned, "
                     "numFramesX unsigned, numFramesTotal unsigned, pivotX number, "
                     "pivotY number, unitRes unsigned",
     "clipIndex number",
     "Cuts the image into frames of `frameWidth` by `frameHeight` pixels, `numFramesX` to a row "
     "and `numFramesTotal` in all, with the pivot at (pivotX, pivotY) in fractions of a frame and "
     "`unitRes` pixels per unit; adds the clip to the actor and answers its number."},
    {"CppSoundEmitAddSound", AddSound, kGetter, VP_SCRIPT_ACTOR ", fileName string, is2d boolean",
     "soundIndex number",
     "Loads the sound file (once per area; `is2d` true for a sound that is not positioned) and "
     "adds it to the actor; answers the sound number for the emitter's play calls."},
    {"CppGetSoundLength", GetSoundLength, kGetter, VP_SCRIPT_ACTOR ", soundIndex unsigned",
     "seconds number", "Answers the length in seconds of the actor's sound number `soundIndex`."},
    {"CppActorSetAutoBatchObjectSync", SetAutoBatchSync, kMinusOne,
     VP_SCRIPT_ACTOR ", enabled boolean", "",
     "When true, syncs every object of the actor every frame after the scripts ran: components "
     "follow their object, and objects their collision body, with no call per frame."},
    {"CppActorAddZorvelEventListener", AddListener, kMinusOne, VP_SCRIPT_ACTOR ", kind unsigned",
     "",
     "Makes the engine call `TestPassZorvelEventsToActors` for the actor when one of its bodies "
     "is awake (kind 1), has collision records (kind 2) or has projectile hits (kind 3)."},
};

}  // namespace

const ScriptLibraryC kActorLibrary = {
    "actor",
    "RegisterActorLibrary",
    kFunctions,
    {},
    "Actors are the things of a game; an area creates them by type name (\"\" for a plain actor) "
    "and they hold objects, clips and sounds. The actor's automatic sync spares a script from "
    "copying each body's position to its sprite, light and emitter every frame."};
