// Whole actors for scripts: create and release them, read their id and alive-object count, sync
// their objects, add event listeners, and append sprite clips and sounds to the actor's own
// lists, which the component libraries then address by index.

#include <optional>
#include <string>
#include <utility>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "script_api/component_binding.h"
#include "script_api/manifest.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

// Sheets described by a file carry their own frame sizes; this is the unit resolution of
// every sheet the engine builds from images.
constexpr float kSheetUnitResolution = 16.0f;

// Most actor functions add a report of their own when the actor is not found; the clip and sound
// functions leave it to GetActorSafe's.
constexpr ActorKindC kActorKind = {[](const char* label, const ScriptAddressC& address) {
  ReportError(VP_METHOD(label), " could not retrieve actor in call to ", label,
              "(). envIndex: ", address.envIndex);
}};
constexpr ActorKindC kQuietActorKind = {nullptr};

// Creating and releasing name the area by an integer index, with a report of their own; an index
// that could not be read fails a release, not a creation.
struct ActorAreaKindC {
  static AreaC* Resolve(lua_State* state, const char* label, ScriptAddressC& address) {
    if (!PopInteger(state, address.envIndex, label)) address.indicesRead = false;
    const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(address.envIndex));
    if (!area.IsNull()) return area.Get();
    ReportError(VP_METHOD(label), " could not retrieve area in call to ", label,
                "(). envIndex: ", address.envIndex);
    return nullptr;
  }
};
constexpr ActorAreaKindC kActorAreaKind{};

AreaC& AreaOf(const ActorC& actor) { return *WorldC::Instance()->GetArea(actor.GetAreaIndex()); }

// An unknown type creates nothing and fails: answering index 0 would hand the script another
// actor's index and id as if they were the new actor's.
constexpr auto kCreateActor =
    [](AreaC& area, const ScriptCallC& call,
       const std::string& typeName) -> std::optional<std::pair<uint32_t, uint32_t>> {
  const uint32_t index = area.CreateActor(typeName);
  if (index == AreaC::kNoActor) return std::nullopt;
  const HandleC<ActorC> actor = area.GetActorSet()->GetActor(index, call.label);
  if (!actor.IsValid()) return std::nullopt;
  return std::pair{index, actor->GetUniqueId()};
};

// Only a live actor named by two readable indices is released; anything else fails rather than
// releasing actor 0 for an index that could not be read.
constexpr auto kReleaseActor = [](AreaC& area, const ScriptCallC& call, int actIndex) {
  ActorSetC& actors = *area.GetActorSet();
  if (!actors.GetActor(actIndex, call.label).IsValid()) return false;
  actors.ReleaseActor(actIndex, area.GetObjectSpaces());
  return true;
};

constexpr auto kCreateClip = [](ActorC& actor, const std::string& sheetPath,
                                const std::string& clipName) {
  return actor.CreateClipHandle(sheetPath, clipName, kSheetUnitResolution,
                                *AreaOf(actor).GetSpriteSheetDatabase());
};

constexpr auto kCreateClipFromImage = [](ActorC& actor, const std::string& imagePath) {
  return actor.CreateClipHandleFromImage(imagePath, *AreaOf(actor).GetSpriteSheetDatabase());
};

constexpr auto kCreateClipFromSegmentedImage =
    [](ActorC& actor, const std::string& imagePath, unsigned int frameWidth,
       unsigned int frameHeight, unsigned int numFramesX, unsigned int numFramesTotal, float pivotX,
       float pivotY, unsigned int unitRes) {
      return actor.CreateClipHandleFromSegmentedImage(
          imagePath, frameWidth, frameHeight, numFramesX, numFramesTotal, pivotX, pivotY,
          static_cast<float>(unitRes), *AreaOf(actor).GetSpriteSheetDatabase());
    };

constexpr auto kAddSound = [](ActorC& actor, const std::string& fileName, bool is2d) {
  return actor.AddSound(fileName, is2d ? 0 : 1, *AreaOf(actor).GetSoundSpace());
};

constexpr auto kSoundLength = [](ActorC& actor, unsigned int index) -> std::optional<double> {
  const HandleC<SoundC> sound = actor.GetSound(index);
  if (!sound.IsValid()) return std::nullopt;
  return sound->GetLength();
};

constexpr ScriptFamilyE kMinusOne = ScriptFamilyE::kMinusOneOnFailure;
constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppGetActorId", ComponentGetterDefaults<kActorKind, &ActorC::GetUniqueId>, kMinusOne,
     VP_SCRIPT_ACTOR, "id number",
     "Answers the actor's unique id, which is never reused in the area (its index is)."},
    {"CppCreateActor", ComponentGetterDefaults<kActorAreaKind, kCreateActor, std::string>,
     kMinusOne, "envIndex integer, typeName string", "actIndex number, id number",
     "Creates an actor of the native type `typeName` (\"\" for a plain actor) and answers its "
     "index and unique id; objects and clips are then added to it."},
    {"CppReleaseActor", ComponentAction<kActorAreaKind, kReleaseActor, int>, kMinusOne,
     VP_SCRIPT_ACTOR, "",
     "Releases the actor with all its objects and their components; its index may be reused."},
    {"CppActorBatchObjectSync", ComponentActionDefaults<kActorKind, &ActorC::BatchObjectSync>,
     kMinusOne, VP_SCRIPT_ACTOR, "",
     "Syncs every object of the actor once: each moves to its collision body, if any, and its "
     "other components move to it."},
    {"CppNumAliveObjectsActor", ComponentGetterDefaults<kActorKind, &ActorC::CountAliveObjects>,
     kMinusOne, VP_SCRIPT_ACTOR, "count number",
     "Answers how many of the actor's objects are alive."},
    {"CppCreateClipHandle",
     ComponentGetterDefaults<kQuietActorKind, kCreateClip, std::string, std::string>, kGetter,
     VP_SCRIPT_ACTOR ", sheetPath string, clipName string", "clipIndex number",
     "Loads the sprite sheet described by the `.sps` file at `sheetPath` (once per area) and adds "
     "its clip `clipName` to the actor; answers the clip number for `CppSetSpriteClip`."},
    {"CppCreateClipHandleFromImage",
     ComponentGetterDefaults<kQuietActorKind, kCreateClipFromImage, std::string>, kGetter,
     VP_SCRIPT_ACTOR ", imagePath string", "clipIndex number",
     "Loads the image as a one-frame clip, pivot at its centre, 16 pixels per unit, and adds it "
     "to the actor; answers the clip number."},
    {"CppCreateClipHandleFromSegmentedImage",
     ComponentGetterDefaults<kQuietActorKind, kCreateClipFromSegmentedImage, std::string,
                             unsigned int, unsigned int, unsigned int, unsigned int, float, float,
                             unsigned int>,
     kGetter,
     VP_SCRIPT_ACTOR ", imagePath string, frameWidth unsigned, frameHeight unsigned, "
                     "numFramesX unsigned, numFramesTotal unsigned, pivotX number, "
                     "pivotY number, unitRes unsigned",
     "clipIndex number",
     "Cuts the image into frames of `frameWidth` by `frameHeight` pixels, `numFramesX` to a row "
     "and `numFramesTotal` in all, with the pivot at (pivotX, pivotY) in fractions of a frame and "
     "`unitRes` pixels per unit; adds the clip to the actor and answers its number."},
    {"CppSoundEmitAddSound", ComponentGetterDefaults<kQuietActorKind, kAddSound, std::string, bool>,
     kGetter, VP_SCRIPT_ACTOR ", fileName string, is2d boolean", "soundIndex number",
     "Loads the sound file (once per area; `is2d` true for a sound that is not positioned) and "
     "adds it to the actor; answers the sound number for the emitter's play calls."},
    {"CppGetSoundLength", ComponentGetterDefaults<kQuietActorKind, kSoundLength, unsigned int>,
     kGetter, VP_SCRIPT_ACTOR ", soundIndex unsigned", "seconds number",
     "Answers the length in seconds of the actor's sound number `soundIndex`."},
    {"CppActorSetAutoBatchObjectSync",
     ComponentActionDefaults<kActorKind, Assign<&ActorC::autoSync>, bool>, kMinusOne,
     VP_SCRIPT_ACTOR ", enabled boolean", "",
     "When true, syncs every object of the actor every frame after the scripts ran: components "
     "follow their object, and objects their collision body, with no call per frame."},
    {"CppActorAddZorvelEventListener",
     ComponentActionDefaults<kActorKind, &ActorC::AddZorvelEventListener, unsigned int>, kMinusOne,
     VP_SCRIPT_ACTOR ", kind unsigned", "",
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
