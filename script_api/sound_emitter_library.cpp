// Sound emitters on objects and the channels their plays return. A channel is named by its
// emitter's object and the unique id a play answered; the channel functions say on the console,
// not in a report, when the emitter or the channel is gone, because ended channels are an
// ordinary part of a script's life.

#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "audio/channel.h"
#include "audio/sound_emitter.h"
#include "audio/sound_space.h"
#include "foundation/streams.h"
#include "host/script_args.h"
#include "script_api/component_binding.h"
#include "script_api/component_creator.h"
#include "script_api/manifest.h"
#include "world/actor.h"

namespace {

void SayOnConsole(const char* line) {
  StreamLockC lock(StreamMutex());
  std::cout << line << std::endl;
}

void SayInvalidEmitter() { SayOnConsole("invalid emitter. Early return."); }
void SayInvalidChannel() { SayOnConsole("invalid channel. Early return."); }

// The channel filed under the id when it is still valid, else null.
ChannelC* LiveChannel(SoundEmitterC& emitter, uint32_t channelId) {
  ChannelC* channel = emitter.FindChannel(channelId);
  return channel != nullptr && channel->IsValid() ? channel : nullptr;
}

// The emitter of the channel functions: the emitter lookup's reports, then a word on the console.
struct ChannelEmitterKindC {
  static SoundEmitterC* Resolve(lua_State* state, const char* label, ScriptAddressC& address) {
    SoundEmitterC* emitter = GetComponentSafe<kSoundEmitterKind>(state, label, address);
    if (emitter == nullptr) SayInvalidEmitter();
    return emitter;
  }
};
constexpr ChannelEmitterKindC kChannelEmitterKind{};

// The operation on the live channel filed under the id; a channel gone is said and changes
// nothing, which is no failure: ended channels are ordinary.
template <auto Operation>
constexpr auto kOnLiveChannel =
    [](SoundEmitterC& emitter, unsigned int channelId, const auto&... values) {
      ChannelC* channel = LiveChannel(emitter, channelId);
      if (channel == nullptr) {
        SayInvalidChannel();
        return;
      }
      std::invoke(Operation, *channel, values...);
    };

// The query of the live channel filed under the id; for a channel gone there is no answer.
template <auto Query>
constexpr auto kOfLiveChannel = [](SoundEmitterC& emitter, unsigned int channelId) {
  using Answer = std::invoke_result_t<decltype(Query), const ChannelC&>;
  const ChannelC* channel = LiveChannel(emitter, channelId);
  if (channel == nullptr) {
    SayInvalidChannel();
    return std::optional<Answer>();
  }
  return std::optional<Answer>(std::invoke(Query, *channel));
};

// The channel group: the value and the channel id are read without testing the reads (a failed
// read leaves 0 or false), so only the emitter and the channel decide.
template <auto Operation, class... Values>
constexpr ScriptBodyFn ChannelAction =
    ComponentActionDefaults<kChannelEmitterKind, kOnLiveChannel<Operation>, unsigned int,
                            Values...>;

template <auto Query>
constexpr ScriptBodyFn ChannelQuery =
    ComponentGetterDefaults<kChannelEmitterKind, kOfLiveChannel<Query>, unsigned int>;

constexpr auto kIsPlaying = [](const ChannelC& channel) { return channel.GetIsPlaying(); };
constexpr auto kIsValid = [](const SoundEmitterC& emitter, uint32_t id) {
  return emitter.IsChannelValid(id);
};
// Only channels started paused carry the callback object that records hits; the others answer 0.
constexpr auto kHitCount = [](const ChannelC& channel) {
  std::vector<SyncPointC> hits;
  channel.GetHitSyncPoints(hits);
  return static_cast<double>(hits.size());
};

constexpr auto kSetDebugDraw = [](SoundEmitterC& emitter, bool flag) {
  emitter.debugDraw = flag ? 1 : 0;
};
constexpr auto kGetDebugDraw = [](const SoundEmitterC& emitter) { return emitter.debugDraw != 0; };

constexpr char kEmitterObjectLabel[] = "LuaCreateSoundEmitterZorvel";
constexpr auto kCreateEmitter = [](ObjectC& object, AreaC& area) {
  return object.CreateSoundEmitter(*area.GetSoundSpace());
};

// The lookup of the play functions: the object with its actor, whose sound list the index names.
// Its reports quote the play label whatever function called it.
struct EmitterAndActorC {
  HandleC<ActorC> actor;
  SoundEmitterC* emitter = nullptr;
};

EmitterAndActorC GetSoundEmitterAndActorSafe(lua_State* state) {
  static constexpr const char* kLookup = "GetSoundEmitterAndActorSafe";
  static constexpr const char* kLabel = "LuaSoundEmitPlaySound";
  const ComponentReportsC& reports = kSoundEmitterKind.reports;
  EmitterAndActorC found;
  ScriptAddressC address;
  const RefC<ObjectC> object = GetObjectActorPairSafe(state, reports.lookup, address, found.actor);
  if (object.IsNull()) {
    ReportAddress(kLookup, reports.invalidObject, kLabel, address, reports.invalidQuotes);
    return found;
  }
  found.emitter = kSoundEmitterKind.Get(object.Get()->soundEmitter);
  if (found.emitter == nullptr) {
    ReportAddress(kLookup, reports.missing, kLabel, address, reports.missingQuotes);
  }
  return found;
}

// The sound the actor's list holds at the index, or a null handle.
HandleC<SoundC> ActorSound(const EmitterAndActorC& found, int index) {
  if (!found.actor.IsValid() || found.emitter == nullptr) return HandleC<SoundC>();
  return found.actor->GetSound(index);
}

// Plays one sound; a play the sound layer refused (id 0) counts as a failure, so a script never
// takes a channel that does not exist for a started one.
template <bool kPaused>
int PlaySoundBody(lua_State* state, const char* label) {
  int index = 0;
  ReadArgs(state, label, index);
  const EmitterAndActorC found = GetSoundEmitterAndActorSafe(state);
  const HandleC<SoundC> sound = ActorSound(found, index);
  if (!sound.IsValid()) return kScriptFailure;
  SoundEmitterC& emitter = *found.emitter;
  const uint32_t id = kPaused ? emitter.PlaySoundPaused(sound) : emitter.PlaySound(sound);
  if (id == 0) return kScriptFailure;
  ChannelC& channel = emitter.GetChannel(id);
  if constexpr (kPaused) channel.SetSyncPointCallback(std::make_shared<DEBUGSyncPointFO>());
  return Push(state, channel.GetUniqueId());
}

// Plays several sounds of the actor's list in one script phase, so they start in one frame. A
// bad index ends the call with -1 alone; the channels started before it play on.
int PlaySyncedSounds(lua_State* state, const char* label) {
  std::vector<unsigned int> indices;
  if (!PopUintVector(indices, state)) return kScriptFailure;
  {
    StreamLockC lock(StreamMutex());
    std::cout << "DEBUG VECTOR:" << std::endl;
    for (unsigned int index : indices) std::cout << index << std::endl;
  }
  const EmitterAndActorC found = GetSoundEmitterAndActorSafe(state);
  if (!found.actor.IsValid() || found.emitter == nullptr) return kScriptFailure;
  int pushed = 0;
  for (unsigned int index : indices) {
    const HandleC<SoundC> sound = found.actor->GetSound(index);
    if (!sound.IsValid()) return kScriptFailure;
    const uint32_t id = found.emitter->PlaySound(sound);
    if (id == 0) return kScriptFailure;
    pushed += Push(state, id);
  }
  static_cast<void>(label);
  return pushed;
}

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppGetChannelPlaying", ChannelQuery<kIsPlaying>, ScriptFamilyE::kGetter,
     VP_SCRIPT_IDENTITY ", channelId unsigned", "playing boolean",
     "Answers whether the channel is playing."},
    {"CppSetSoundEmitDebugDraw", ComponentAction<kSoundEmitterKind, kSetDebugDraw, bool>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", flag boolean", "",
     "Turns the emitter's debug drawing on or off."},
    {"CppGetSoundEmitDebugDraw", ComponentGetter<kSoundEmitterKind, kGetDebugDraw>,
     ScriptFamilyE::kGetter, VP_SCRIPT_IDENTITY, "flag boolean",
     "Answers whether the emitter is debug-drawn."},
    {"CppGetChannelValid", ComponentGetterDefaults<kChannelEmitterKind, kIsValid, unsigned int>,
     ScriptFamilyE::kGetter, VP_SCRIPT_IDENTITY ", channelId unsigned", "valid boolean",
     "Answers whether the channel id names a channel of this emitter that still exists."},
    {"CppGetChannelHitSyncPoints", ChannelQuery<kHitCount>, ScriptFamilyE::kGetter,
     VP_SCRIPT_IDENTITY ", channelId unsigned", "count number",
     "Answers how many sync points (markers in the sound file) the channel passed in the last "
     "audio step."},
    {"CppEmitterSetAutoSyncVolumeDefault",
     ComponentNoRet<kSoundEmitterKind, &SoundEmitterC::SetAutoSyncDefault, bool>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", flag boolean", "",
     "Sets whether the channels this emitter starts from now on follow its volume (see "
     "`CppSetChannelAutoEmitSync`).",
     kNoRetLabel},
    {"CppCreateSoundEmitZorvel", CreateComponentBody<kCreateEmitter, kEmitterObjectLabel>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY, "",
     "Creates the object's sound emitter, a positioned source for the actor's sounds; sounds come "
     "from `CppSoundEmitAddSound`."},
    {"CppSetSoundEmitVolume", ComponentAction<kSoundEmitterKind, &SoundEmitterC::SetVolume, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", volume number", "",
     "Sets the emitter's volume, 0 to 1; other values are reported and the old one kept."},
    {"CppSetSoundEmitPosition",
     ComponentAction<kSoundEmitterKind, &SoundEmitterC::SetPosition, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Places the emitter at (x, y) world units; a sync of the object overwrites it."},
    {"CppSetSoundEmitPlaySound", PlaySoundBody<false>, ScriptFamilyE::kGetter,
     VP_SCRIPT_IDENTITY ", soundIndex integer", "channelId number",
     "Plays the actor's sound number `soundIndex` (from `CppSoundEmitAddSound`) on the emitter; "
     "answers the new channel's id.",
     "LuaSoundEmitPlaySound"},
    {"CppSoundEmitPlaySoundPaused", PlaySoundBody<true>, ScriptFamilyE::kGetter,
     VP_SCRIPT_IDENTITY ", soundIndex integer", "channelId number",
     "Starts the actor's sound number `soundIndex` paused, ready for `CppPlayChannel`, with its "
     "sync points counted; answers the channel's id.",
     "LuaSoundEmitPlaySound"},
    {"CppSoundEmitPlaySyncedSounds", PlaySyncedSounds, ScriptFamilyE::kMinusOneOnFailure,
     VP_SCRIPT_IDENTITY ", soundIndices table", "channelIds number?",
     "Starts the listed sounds (a {list} of sound indices) together, in step; answers one channel "
     "id per sound, in list order.",
     "LuaSoundEmitPlaySound"},
    {"CppSetChannelPersistent", ChannelAction<&ChannelC::SetPersistent, bool>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", channelId unsigned, persistent boolean", "",
     "When true (the default), the channel plays on after its emitter is released; when false, "
     "releasing the emitter stops it.",
     "LuaSetSoundPersistent"},
    {"CppSetChannelLoopCount", ChannelAction<&ChannelC::SetLoopCount, int>, ScriptFamilyE::kAction,
     VP_SCRIPT_IDENTITY ", channelId unsigned, loopCount integer", "",
     "Sets how often the channel repeats: -1 forever, 0 once, n repeats.", "LuaSetSoundLoop"},
    {"CppSetChannelVolume", ChannelAction<&ChannelC::SetVolume, float>, ScriptFamilyE::kAction,
     VP_SCRIPT_IDENTITY ", channelId unsigned, volume number", "",
     "Sets the channel's volume, 0 to 1."},
    {"CppSetChannelAutoEmitSync", ChannelAction<&ChannelC::SetAutoSync, bool>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", channelId unsigned, flag boolean", "",
     "When true, the channel's volume follows the emitter's volume every audio step, so a script "
     "need not set both."},
    {"CppPlayChannel", ChannelAction<&ChannelC::Play>, ScriptFamilyE::kAction,
     VP_SCRIPT_IDENTITY ", channelId unsigned", "", "Resumes a paused channel."},
    {"CppPauseChannel", ChannelAction<&ChannelC::Pause>, ScriptFamilyE::kAction,
     VP_SCRIPT_IDENTITY ", channelId unsigned", "", "Pauses the channel where it is."},
    {"CppStopChannel", ChannelAction<&ChannelC::Stop>, ScriptFamilyE::kAction,
     VP_SCRIPT_IDENTITY ", channelId unsigned", "",
     "Stops the channel; its id then names nothing."},
    {"CppSetChannelFrequency", ChannelAction<&ChannelC::SetFrequency, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", channelId unsigned, frequency number", "",
     "Sets the channel's playback rate in Hz (the sound's own rate plays it unchanged; double it "
     "for an octave up).",
     "LuaSetFrequency"},
};

}  // namespace

const ScriptLibraryC kSoundEmitterLibrary = {
    "sound emitter",
    "RegisterSoundEmitterLibrary",
    kFunctions,
    {},
    "Sound emitters play an actor's sounds at a place in the world: add sounds to the actor "
    "(`CppSoundEmitAddSound`), create the emitter on an object, and play a sound to get a channel "
    "id; the channel is then paused, stopped, looped and tuned by that id. Positions follow the "
    "object at each sync."};
