// The system: devices and contexts, start-up calls, the update step, listener and settings.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/os/counter.h"
#include "platform/sound/sound_internal.h"

namespace sound {

namespace {

// Each system takes its serial from here by pre-increment, so the first serial is 1 and 0 stays
// free to mean that no system's context was made current on a thread.
std::atomic<std::uint64_t> gSerial{0};
// The system whose context this thread has current; serials are never reused, so a context made
// at the address of a freed one is never mistaken for it. A thread that ends lets go of its
// context, or OpenAL would keep it alive for good.
struct ThreadContext {
  // 0 until MakeCurrent binds a context on this thread; set back to 0 by release and by a failed
  // MakeContext, which also unbind the thread.
  std::uint64_t serial = 0;
  ~ThreadContext() {
    // Only a thread that bound a context through MakeCurrent unbinds at exit; a thread that never
    // touched sound calls nothing here.
    if (serial != 0) alcSetThreadContext(nullptr);
  }
};
// Kept per thread because alcSetThreadContext binds a context to the calling thread only, so each
// thread must bind again.
thread_local ThreadContext tCurrent;

// Rate of the null output's mono loopback device; RenderNull turns elapsed time into frames at
// this rate, so 0.1 s owes 800 frames.
constexpr int kNullRate = 8000;
// OpenAL is only ever asked for whole groups of this many frames. The reverb of the OpenAL
// shipped here works in groups of four while it fades to new settings, and a render that ended
// inside a group left it a fade of fewer than four frames to do, which it took as none: it
// looped over zero frames until it wrote past its buffers.
constexpr int kRenderGranule = 4;
// A late update renders at most this much time on the null backend, so a long stall costs
// nothing more than a short one.
constexpr double kNullMaxStep = 0.5;

void WarnNoDevice() {
  static std::atomic<bool> warned{false};
  // exchange makes the warning print once per process, even when several systems on several
  // threads fall back to the null output.
  if (!warned.exchange(true)) {
    std::fprintf(stderr, "WARNING: no sound device could be opened; running without sound\n");
  }
}

struct ErrorText {
  Result result;
  const char* text;
};
// Searched in a straight line by ErrorString, so order does not matter; a Result missing here gets
// the unknown-error text.
constexpr ErrorText kErrorTexts[] = {
    {kOk, "No errors."},
    {kChannelStolen, "The channel was taken by a newer sound."},
    {kFileBad, "The file could not be read to its end."},
    {kFileNotFound, "The file was not found."},
    {kFormat, "The file is not a sound file that can be read."},
    {kInitialization, "The sound system has not been initialized."},
    {kInitialized, "This must be called before the sound system is initialized."},
    {kInternal, "The audio library refused a request."},
    {kInvalidHandle, "The channel has ended or is not a channel."},
    {kInvalidParam, "An invalid parameter was passed."},
    {kInvalidSyncPoint, "The sync point is not one of this sound."},
    {kNeeds3d, "This needs a 3D sound."},
    {kOutputCreateBuffer, "The output cannot be made in the chosen speaker mode."},
    {kOutputInit, "The sound output could not be started."},
};

// The loopback channel layout for a speaker mode; 0 for any other mode, which init answers with
// kOutputCreateBuffer.
ALCint LoopbackChannels(SpeakerMode mode) {
  switch (mode) {
    case SpeakerMode::kMono: return ALC_MONO_SOFT;
    case SpeakerMode::kStereo: return ALC_STEREO_SOFT;
    case SpeakerMode::kQuad: return ALC_QUAD_SOFT;
    case SpeakerMode::k5Point1: return ALC_5POINT1_SOFT;
    case SpeakerMode::k7Point1: return ALC_7POINT1_SOFT;
    default: return 0;
  }
}

// Floats per interleaved frame for a loopback layout; 0 for an unknown layout, which leaves
// renderLoopback's output empty.
int ChannelCount(ALCint channels) {
  switch (channels) {
    case ALC_MONO_SOFT: return 1;
    case ALC_STEREO_SOFT: return 2;
    case ALC_QUAD_SOFT: return 4;
    case ALC_5POINT1_SOFT: return 6;
    case ALC_7POINT1_SOFT: return 8;
    default: return 0;
  }
}

// A null pointer counts as not finite, so callers test for null before calling.
bool Finite(const Vector* v) {
  return v && std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z);
}

// What OpenAL takes for each reverb parameter (the EAX and the standard reverb share these).
// A value outside is brought to the nearest end, and a NaN to the generic room's value: OpenAL
// would refuse the one and may stop the process on the other.
struct ReverbRange {
  // A member pointer lets one loop clamp every listed field of a ReverbProperties.
  float ReverbProperties::*field;
  float min, max;
};
constexpr ReverbRange kReverbRanges[] = {
    {&ReverbProperties::density, AL_EAXREVERB_MIN_DENSITY, AL_EAXREVERB_MAX_DENSITY},
    {&ReverbProperties::diffusion, AL_EAXREVERB_MIN_DIFFUSION, AL_EAXREVERB_MAX_DIFFUSION},
    {&ReverbProperties::gain, AL_EAXREVERB_MIN_GAIN, AL_EAXREVERB_MAX_GAIN},
    {&ReverbProperties::gainHF, AL_EAXREVERB_MIN_GAINHF, AL_EAXREVERB_MAX_GAINHF},
    {&ReverbProperties::gainLF, AL_EAXREVERB_MIN_GAINLF, AL_EAXREVERB_MAX_GAINLF},
    {&ReverbProperties::decayTime, AL_EAXREVERB_MIN_DECAY_TIME, AL_EAXREVERB_MAX_DECAY_TIME},
    {&ReverbProperties::decayHFRatio, AL_EAXREVERB_MIN_DECAY_HFRATIO,
     AL_EAXREVERB_MAX_DECAY_HFRATIO},
    {&ReverbProperties::decayLFRatio, AL_EAXREVERB_MIN_DECAY_LFRATIO,
     AL_EAXREVERB_MAX_DECAY_LFRATIO},
    {&ReverbProperties::reflectionsGain, AL_EAXREVERB_MIN_REFLECTIONS_GAIN,
     AL_EAXREVERB_MAX_REFLECTIONS_GAIN},
    {&ReverbProperties::reflectionsDelay, AL_EAXREVERB_MIN_REFLECTIONS_DELAY,
     AL_EAXREVERB_MAX_REFLECTIONS_DELAY},
    {&ReverbProperties::lateReverbGain, AL_EAXREVERB_MIN_LATE_REVERB_GAIN,
     AL_EAXREVERB_MAX_LATE_REVERB_GAIN},
    {&ReverbProperties::lateReverbDelay, AL_EAXREVERB_MIN_LATE_REVERB_DELAY,
     AL_EAXREVERB_MAX_LATE_REVERB_DELAY},
    {&ReverbProperties::echoTime, AL_EAXREVERB_MIN_ECHO_TIME, AL_EAXREVERB_MAX_ECHO_TIME},
    {&ReverbProperties::echoDepth, AL_EAXREVERB_MIN_ECHO_DEPTH, AL_EAXREVERB_MAX_ECHO_DEPTH},
    {&ReverbProperties::modulationTime, AL_EAXREVERB_MIN_MODULATION_TIME,
     AL_EAXREVERB_MAX_MODULATION_TIME},
    {&ReverbProperties::modulationDepth, AL_EAXREVERB_MIN_MODULATION_DEPTH,
     AL_EAXREVERB_MAX_MODULATION_DEPTH},
    {&ReverbProperties::airAbsorptionGainHF, AL_EAXREVERB_MIN_AIR_ABSORPTION_GAINHF,
     AL_EAXREVERB_MAX_AIR_ABSORPTION_GAINHF},
    {&ReverbProperties::hfReference, AL_EAXREVERB_MIN_HFREFERENCE, AL_EAXREVERB_MAX_HFREFERENCE},
    {&ReverbProperties::lfReference, AL_EAXREVERB_MIN_LFREFERENCE, AL_EAXREVERB_MAX_LFREFERENCE},
    {&ReverbProperties::roomRolloffFactor, AL_EAXREVERB_MIN_ROOM_ROLLOFF_FACTOR,
     AL_EAXREVERB_MAX_ROOM_ROLLOFF_FACTOR},
};

// A pan vector of finite parts no longer than 1; anything else points nowhere.
void ClampPan(float (&pan)[3]) {
  // Any infinite or NaN part makes the length non-finite, so such a pan becomes zero; a long one
  // is scaled to length 1, e.g. (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0).
  const float length = std::sqrt(pan[0] * pan[0] + pan[1] * pan[1] + pan[2] * pan[2]);
  if (!std::isfinite(length)) {
    pan[0] = pan[1] = pan[2] = 0;
  } else if (length > 1) {
    for (float& v : pan) v /= length;
  }
}

// Works on a copy, so the caller's properties are left as given; the default-made ReverbProperties
// supplies the value that replaces a NaN.
ReverbProperties WithinReverbRanges(ReverbProperties p) {
  const ReverbProperties generic;
  for (const ReverbRange& range : kReverbRanges) {
    float& v = p.*range.field;
    v = std::isnan(v) ? generic.*range.field : std::clamp(v, range.min, range.max);
  }
  ClampPan(p.reflectionsPan);
  ClampPan(p.lateReverbPan);
  // Any nonzero value is sent as AL_TRUE, since OpenAL takes only the two boolean values.
  p.decayHFLimit = p.decayHFLimit != 0 ? AL_TRUE : AL_FALSE;
  return p;
}

// The EAX reverb takes every field; the standard reverb has no low-frequency, pan, echo,
// modulation or reference parameters, so those fields are not sent when it is the effect type.
void SetReverbEffect(ALuint effect, ALenum type, const ReverbProperties& p) {
  if (type == AL_EFFECT_EAXREVERB) {
    alEffectf(effect, AL_EAXREVERB_DENSITY, p.density);
    alEffectf(effect, AL_EAXREVERB_DIFFUSION, p.diffusion);
    alEffectf(effect, AL_EAXREVERB_GAIN, p.gain);
    alEffectf(effect, AL_EAXREVERB_GAINHF, p.gainHF);
    alEffectf(effect, AL_EAXREVERB_GAINLF, p.gainLF);
    alEffectf(effect, AL_EAXREVERB_DECAY_TIME, p.decayTime);
    alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, p.decayHFRatio);
    alEffectf(effect, AL_EAXREVERB_DECAY_LFRATIO, p.decayLFRatio);
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, p.reflectionsGain);
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, p.reflectionsDelay);
    alEffectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, p.reflectionsPan);
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, p.lateReverbGain);
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, p.lateReverbDelay);
    alEffectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, p.lateReverbPan);
    alEffectf(effect, AL_EAXREVERB_ECHO_TIME, p.echoTime);
    alEffectf(effect, AL_EAXREVERB_ECHO_DEPTH, p.echoDepth);
    alEffectf(effect, AL_EAXREVERB_MODULATION_TIME, p.modulationTime);
    alEffectf(effect, AL_EAXREVERB_MODULATION_DEPTH, p.modulationDepth);
    alEffectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.airAbsorptionGainHF);
    alEffectf(effect, AL_EAXREVERB_HFREFERENCE, p.hfReference);
    alEffectf(effect, AL_EAXREVERB_LFREFERENCE, p.lfReference);
    alEffectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.roomRolloffFactor);
    alEffecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, p.decayHFLimit);
  } else {
    alEffectf(effect, AL_REVERB_DENSITY, p.density);
    alEffectf(effect, AL_REVERB_DIFFUSION, p.diffusion);
    alEffectf(effect, AL_REVERB_GAIN, p.gain);
    alEffectf(effect, AL_REVERB_GAINHF, p.gainHF);
    alEffectf(effect, AL_REVERB_DECAY_TIME, p.decayTime);
    alEffectf(effect, AL_REVERB_DECAY_HFRATIO, p.decayHFRatio);
    alEffectf(effect, AL_REVERB_REFLECTIONS_GAIN, p.reflectionsGain);
    alEffectf(effect, AL_REVERB_REFLECTIONS_DELAY, p.reflectionsDelay);
    alEffectf(effect, AL_REVERB_LATE_REVERB_GAIN, p.lateReverbGain);
    alEffectf(effect, AL_REVERB_LATE_REVERB_DELAY, p.lateReverbDelay);
    alEffectf(effect, AL_REVERB_AIR_ABSORPTION_GAINHF, p.airAbsorptionGainHF);
    alEffectf(effect, AL_REVERB_ROOM_ROLLOFF_FACTOR, p.roomRolloffFactor);
    alEffecti(effect, AL_REVERB_DECAY_HFLIMIT, p.decayHFLimit);
  }
}

}  // namespace

// Unknown results, including any not listed in kErrorTexts, get a fixed text rather than null.
const char* ErrorString(Result result) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.result == result) return entry.text;
  }
  return "An unknown error occurred.";
}

// ---- State helpers

void System::State::MakeCurrent() {
  // Comparing serials rather than context pointers keeps a new context made at a freed one's
  // address from being taken as already current.
  if (context != nullptr && tCurrent.serial != serial) {
    alcSetThreadContext(context);
    tCurrent.serial = serial;
  }
}

// A handle is live only while its slot is active with the same generation; a handle whose
// generation was recorded when its slot was taken by a newer sound gets kChannelStolen, and the
// null handle's generation 0 never does.
Result System::State::Resolve(const Channel& channel, ChannelSlot** slot) {
  if (channel.system_ == nullptr) return kInvalidHandle;
  State& s = channel.system_->state();
  if (channel.slot_ >= s.slots.size()) return kInvalidHandle;
  ChannelSlot& c = s.slots[channel.slot_];
  if (c.active && c.generation == channel.generation_) {
    // Made current here so the caller's OpenAL calls on the returned slot go to this system's
    // context.
    s.MakeCurrent();
    *slot = &c;
    return kOk;
  }
  if (channel.generation_ != 0 && channel.generation_ == c.stolenGeneration) return kChannelStolen;
  return kInvalidHandle;
}

// Stopping the source and detaching its buffer lets the sound's buffer be deleted afterwards; the
// generation bump makes every old handle fail Resolve. For example, a slot at generation 5 taken
// with stolen true records 5 and moves to 6, so a handle holding 5 gets kChannelStolen.
void System::State::FreeSlot(ChannelSlot& slot, bool stolen) {
  alSourceStop(slot.source);
  alSourcei(slot.source, AL_BUFFER, 0);
  slot.stolenGeneration = stolen ? slot.generation : 0;
  ++slot.generation;
  // After 0xFFFFFFFF the count wraps to 0, which is skipped.
  if (slot.generation == 0) slot.generation = 1;  // 0 stays the null handle's
  ALuint source = slot.source;
  std::uint32_t generation = slot.generation, stolenGeneration = slot.stolenGeneration;
  // Every other field returns to its default, so the next Play starts clean; only the source and
  // the two generations survive.
  slot = ChannelSlot{};
  slot.source = source;
  slot.generation = generation;
  slot.stolenGeneration = stolenGeneration;
}

Result System::State::MakeContext() {
  // Called from init and from createSound, so a second call must do nothing; it uses the
  // attributes init worked out.
  if (context != nullptr) return kOk;
  context = alcCreateContext(device, contextAttributes.data());
  if (context == nullptr) return kOutputInit;
  MakeCurrent();

  // With no distance model OpenAL attenuates nothing itself.
  alDistanceModel(AL_NONE);  // every rolloff is computed here, per update
  std::vector<ALuint> sources(channelCount);
  // Clears any earlier error so the check below reflects only the source generation.
  alGetError();
  alGenSources(channelCount, sources.data());
  if (alGetError() != AL_NO_ERROR) {
    // Forgetting the serial and unbinding keeps this thread from holding the destroyed context,
    // and a later MakeContext binds the new one again.
    tCurrent.serial = 0;
    alcSetThreadContext(nullptr);
    alcDestroyContext(context);
    context = nullptr;
    return kOutputInit;
  }
  // Slot i owns source i for the life of the context; channel handles carry this index.
  slots.resize(channelCount);
  for (int i = 0; i < channelCount; ++i) slots[i].source = sources[i];

  efx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
  if (efx) {
    alGenFilters(1, &filter);
    alFilteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    alGenEffects(1, &reverbEffect);
    alEffecti(reverbEffect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    reverbType = AL_EFFECT_EAXREVERB;
    // An error reported here, including one left by the filter or effect creation above, makes the
    // effect fall back to the standard reverb type.
    if (alGetError() != AL_NO_ERROR) {
      alEffecti(reverbEffect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
      reverbType = AL_EFFECT_REVERB;
    }
    alGenAuxiliaryEffectSlots(1, &reverbSlot);
    // EFX counts as present only if no error remains after the fallback and the slot creation.
    efx = alGetError() == AL_NO_ERROR;
  }
  // The null output's time runs from here: before, nothing could play.
  os::QueryPerformanceCounter(clockLast);
  // Restarting the clock and the owed frames keeps the null output from rendering the time between
  // init and the first sound.
  nullFramesOwed = 0;
  // Reverb asked for while there was no context is applied now; it is dropped either way, so it is
  // applied once.
  if (efx && pendingReverb) ApplyReverb(*pendingReverb);
  pendingReverb.reset();
  return kOk;
}

// ---- Creation and start-up

Result CreateSystem(System** system, const SystemDesc& desc) {
  if (system == nullptr) return kInvalidParam;
  auto* state = new System::State;
  state->desc = desc;
  state->backend = desc.backend;
  // Serials only grow across the process, so two systems never share one.
  state->serial = ++gSerial;
  state->failInitPending = desc.failFirstInit;
  state->speakerMode =
      desc.backend == Backend::kLoopback ? desc.loopbackSpeakerMode : SpeakerMode::kStereo;
  if (state->backend == Backend::kDevice) {
    state->device = alcOpenDevice(nullptr);
    // A device that will not open turns this system into a null output rather than failing
    // creation; init later opens a loopback device for it.
    if (state->device == nullptr) state->backend = Backend::kNull;
  }
  if (state->backend == Backend::kNull) WarnNoDevice();
  *system = new System(state);
  state->self = *system;
  return kOk;
}

System::~System() { delete state_; }

Result System::getVersion(unsigned* version) {
  if (version == nullptr) return kInvalidParam;
  *version = kVersion;
  return kOk;
}

Result System::getNumDrivers(int* count) {
  if (count == nullptr) return kInvalidParam;
  *count = state_->backend == Backend::kNull ? 0 : 1;
  return kOk;
}

Result System::getDriverCaps(int id, unsigned* caps, int* outputRate, SpeakerMode* speakerMode) {
  State& s = *state_;
  if (id != 0 || s.backend == Backend::kNull) return kInvalidParam;
  if (caps) *caps = 0;
  if (outputRate) {
    ALCint rate = 0;
    if (s.backend == Backend::kLoopback)
      rate = s.desc.loopbackRate;
    else
      alcGetIntegerv(s.device, ALC_FREQUENCY, 1, &rate);
    *outputRate = rate;
  }
  if (speakerMode) {
    *speakerMode =
        s.backend == Backend::kLoopback ? s.desc.loopbackSpeakerMode : SpeakerMode::kStereo;
  }
  return kOk;
}

Result System::getDriverInfo(int id, char* name, int nameLength) {
  State& s = *state_;
  if (id != 0 || s.backend == Backend::kNull || name == nullptr || nameLength <= 0)
    return kInvalidParam;
  std::string text;
  if (s.backend == Backend::kLoopback) {
    text = s.desc.loopbackDriverName;
  } else {
    const ALCchar* specifier = alcGetString(s.device, ALC_DEVICE_SPECIFIER);
    text = specifier ? specifier : "";
  }
  // The name is cut to fit nameLength - 1 bytes and always ends in a zero byte.
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(nameLength - 1));
  std::memcpy(name, text.data(), n);
  name[n] = '\0';
  return kOk;
}

Result System::setOutput(OutputType output) {
  State& s = *state_;
  if (s.initialized) return kInitialized;
  if (output == OutputType::kAutoDetect) return kOk;
  if (output != OutputType::kNoSound) return kInvalidParam;
  // Closing the device here means init opens a loopback device for the null output instead.
  if (s.device != nullptr) {
    alcCloseDevice(s.device);
    s.device = nullptr;
  }
  s.backend = Backend::kNull;
  return kOk;
}

Result System::setSpeakerMode(SpeakerMode mode) {
  State& s = *state_;
  if (s.initialized) return kInitialized;
  if (static_cast<int>(mode) < 0 ||
      static_cast<int>(mode) > static_cast<int>(SpeakerMode::k7Point1)) {
    return kInvalidParam;
  }
  s.speakerMode = mode;
  return kOk;
}

Result System::setDSPBufferSize(unsigned length, int count) {
  if (state_->initialized) return kInitialized;
  // The sizes are checked but not kept: OpenAL chooses its own buffering.
  return length == 0 || count <= 0 ? kInvalidParam : kOk;
}

Result System::setSoftwareFormat(int rate, SoundFormat format, int outputChannels,
                                 int maxInputChannels, Resampler resampler) {
  State& s = *state_;
  if (s.initialized) return kInitialized;
  bool formatKnown = format == SoundFormat::kPcm16 || format == SoundFormat::kPcmFloat;
  // Four resampler values, 0 to 3, are accepted; the resampler itself is not stored.
  bool resamplerKnown = static_cast<int>(resampler) >= 0 && static_cast<int>(resampler) <= 3;
  if (rate < 8000 || rate > 192000 || !formatKnown || !resamplerKnown || outputChannels < 0 ||
      maxInputChannels < 0) {
    return kInvalidParam;
  }
  // Only the rate is kept; init passes it as the device's or the loopback's frequency.
  s.mixRate = rate;
  return kOk;
}

Result System::init(int maxChannels, unsigned flags, void* /*extraDriverData*/) {
  State& s = *state_;
  if (s.initialized) return kInitialized;
  if (maxChannels < 1 || maxChannels > 4093 || flags != kInitNormal) return kInvalidParam;
  // With failFirstInit the first init fails once with kOutputCreateBuffer and the flag clears, so
  // the next init proceeds.
  if (s.failInitPending) {
    s.failInitPending = false;
    return kOutputCreateBuffer;
  }

  // One auxiliary send per source feeds the single reverb slot; mono sources cover every channel,
  // and HRTF is asked off.
  std::vector<ALCint> attributes = {ALC_MAX_AUXILIARY_SENDS, 1, ALC_MONO_SOURCES, maxChannels,
                                    ALC_STEREO_SOURCES,      1, ALC_HRTF_SOFT,    ALC_FALSE};
  if (s.backend == Backend::kDevice) {
    if (s.mixRate > 0) attributes.insert(attributes.end(), {ALC_FREQUENCY, s.mixRate});
  } else {
    bool loopback = s.backend == Backend::kLoopback;
    // The null output renders mono at kNullRate, as RenderNull sizes its scratch buffer for one
    // channel.
    ALCint channels = loopback ? LoopbackChannels(s.speakerMode) : ALC_MONO_SOFT;
    ALCint rate = loopback ? (s.mixRate > 0 ? s.mixRate : s.desc.loopbackRate) : kNullRate;
    // The device is already open only for a device backend; the null and loopback outputs get a
    // loopback device here.
    if (s.device == nullptr) s.device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (s.device == nullptr) return kOutputInit;
    if (channels == 0 ||
        !alcIsRenderFormatSupportedSOFT(s.device, rate, channels, ALC_FLOAT_SOFT)) {
      return kOutputCreateBuffer;
    }
    attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, channels, ALC_FORMAT_TYPE_SOFT,
                                         ALC_FLOAT_SOFT, ALC_FREQUENCY, rate});
  }
  // alcCreateContext reads attributes up to a zero entry.
  attributes.push_back(0);
  s.contextAttributes = std::move(attributes);
  s.channelCount = maxChannels;
  // Nothing is heard on the null output, and OpenAL's context holds megabytes of voices from the
  // start: it is made there when the first sound needs it.
  if (s.backend != Backend::kNull) {
    Result made = s.MakeContext();
    if (made != kOk) return made;
  } else {
    // The null output has no context yet, but knowing EFX lets setReverbProperties keep reverb
    // pending until the context is made.
    s.efx = alcIsExtensionPresent(s.device, "ALC_EXT_EFX") == ALC_TRUE;
  }
  os::QueryPerformanceCounter(s.clockLast);
  s.initialized = true;
  return kOk;
}

// ---- The update step

void System::State::RenderNull() {
  std::int64_t now = 0, frequency = 0;
  if (!os::QueryPerformanceCounter(now) || !os::QueryPerformanceFrequency(frequency) ||
      frequency <= 0) {
    return;
  }
  // A counter that went backwards gives 0 seconds and a stall gives at most kNullMaxStep, so one
  // update renders no more than 4000 frames.
  double seconds = std::clamp(static_cast<double>(now - clockLast) / frequency, 0.0, kNullMaxStep);
  clockLast = now;
  // What falls short of a whole group is rendered with the next update.
  nullFramesOwed = std::min(nullFramesOwed + seconds * kNullRate, kNullMaxStep * kNullRate);
  // Whole groups only: 0.0131 s owes 104.8 frames, so 104 are rendered and 0.8 carries to the next
  // update.
  int frames = static_cast<int>(nullFramesOwed) / kRenderGranule * kRenderGranule;
  if (frames <= 0) return;
  nullFramesOwed -= frames;
  // Mono output, so one float per frame.
  scratch.resize(frames);
  alcRenderSamplesSOFT(device, scratch.data(), frames);
}

Result System::update() {
  State& s = *state_;
  if (!s.initialized) return kInitialization;
  // No context means no sources, so nothing can have played or ended.
  if (s.context == nullptr) return kOk;  // the null output before its first sound
  s.MakeCurrent();
  if (s.backend == Backend::kNull) s.RenderNull();
  // Filled by TrackChannels as flat pairs, read two at a time below.
  std::vector<std::uint32_t> ended;  // pairs of slot index and generation
  s.TrackChannels(ended);
  // Sync points are reported while their channel still answers, as the end comes after them.
  s.CallBack();
  // A callback may have stopped or replaced an ended channel; free only what is still the same.
  for (std::size_t i = 0; i < ended.size(); i += 2) {
    ChannelSlot& slot = s.slots[ended[i]];
    // Matching both active and generation skips a slot the callback freed or handed to a new
    // sound.
    if (slot.active && slot.generation == ended[i + 1]) s.FreeSlot(slot, false);
  }
  // Applied last, so changes made by the callbacks reach OpenAL in this same update.
  s.ApplyChannels();
  return kOk;
}

Result System::renderLoopback(int frames, std::vector<float>* interleaved, int* channels) {
  State& s = *state_;
  if (!s.initialized) return kInitialization;
  if (s.backend != Backend::kLoopback || frames < 0 || interleaved == nullptr) return kInvalidParam;
  ALCint format = 0;
  alcGetIntegerv(s.device, ALC_FORMAT_CHANNELS_SOFT, 1, &format);
  const std::size_t count = static_cast<std::size_t>(ChannelCount(format));
  // The output is cleared to the requested size first, so a zero-frame request returns empty and
  // keeps the frames held ahead.
  interleaved->assign(static_cast<std::size_t>(frames) * count, 0.0f);
  // Frames rendered ahead last time come first; the rest is rendered in whole groups, and what
  // a group holds beyond the request is kept for the next call, so the stream stays unbroken.
  std::vector<float>& ahead = s.loopbackAhead;
  const std::size_t taken = std::min(interleaved->size(), ahead.size());
  std::copy_n(ahead.begin(), taken, interleaved->begin());
  ahead.erase(ahead.begin(), ahead.begin() + static_cast<std::ptrdiff_t>(taken));
  // Frames still owed after the held-ahead ones; for 10 stereo frames with none held, left is 10,
  // whole 8 and rest 2.
  const int left = frames - static_cast<int>(count == 0 ? 0 : taken / count);
  const int whole = left / kRenderGranule * kRenderGranule;
  if (whole > 0) alcRenderSamplesSOFT(s.device, interleaved->data() + taken, whole);
  if (const int rest = left - whole; rest > 0) {
    std::vector<float> group(static_cast<std::size_t>(kRenderGranule) * count);
    alcRenderSamplesSOFT(s.device, group.data(), kRenderGranule);
    const std::size_t used = static_cast<std::size_t>(rest) * count;
    // The rest fills the end of the output; in that example 2 of the group's 4 frames are used and
    // 2 are held for the next call, which then needs only 8 more.
    std::copy_n(group.begin(), used, interleaved->end() - static_cast<std::ptrdiff_t>(used));
    ahead.assign(group.begin() + static_cast<std::ptrdiff_t>(used), group.end());
  }
  if (channels) *channels = static_cast<int>(count);
  return kOk;
}

// ---- Listener and settings

Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up) {
  State& s = *state_;
  // Only listener 0 exists.
  if (listener != 0) return kInvalidParam;
  // Every vector given is checked before any is stored, so a refused call changes nothing; a null
  // vector leaves that part of the listener as it was.
  if ((position && !Finite(position)) || (velocity && !Finite(velocity)) ||
      (forward && !Finite(forward)) || (up && !Finite(up))) {
    return kInvalidParam;
  }
  if (position) s.listenerPosition = *position;
  if (velocity) s.listenerVelocity = *velocity;
  if (forward) s.listenerForward = *forward;
  if (up) s.listenerUp = *up;
  // Marks the listener to be sent again; nothing reaches OpenAL until the update step.
  s.listenerDirty = true;
  return kOk;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) {
  State& s = *state_;
  // Every value must be finite; the distance factor must be positive and the others may be zero.
  if (!std::isfinite(dopplerScale) || !std::isfinite(distanceFactor) ||
      !std::isfinite(rolloffScale) || dopplerScale < 0 || distanceFactor <= 0 || rolloffScale < 0) {
    return kInvalidParam;
  }
  s.dopplerScale = dopplerScale;
  s.distanceFactor = distanceFactor;
  s.rolloffScale = rolloffScale;
  s.listenerDirty = true;
  return kOk;
}

Result System::setReverbProperties(const ReverbProperties* properties) {
  State& s = *state_;
  if (properties == nullptr) return kInvalidParam;
  if (!s.initialized) return kInitialization;
  // Without EFX the call succeeds and does nothing, so callers need not test for EFX.
  if (!s.efx) return kOk;  // no EFX: no reverb to set
  if (s.context == nullptr) {
    // Set when the context is made.
    s.pendingReverb = *properties;
    return kOk;
  }
  s.MakeCurrent();
  return s.ApplyReverb(*properties);
}

Result System::State::ApplyReverb(const ReverbProperties& properties) {
  alGetError();
  // A negative environment turns reverb off by leaving the slot with no effect; otherwise the
  // values are clamped and the effect is attached again.
  if (properties.environment < 0) {
    alAuxiliaryEffectSloti(reverbSlot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
  } else {
    SetReverbEffect(reverbEffect, reverbType, WithinReverbRanges(properties));
    alAuxiliaryEffectSloti(reverbSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(reverbEffect));
  }
  // Any OpenAL error since the clearing call above is reported as an invalid parameter.
  return alGetError() == AL_NO_ERROR ? kOk : kInvalidParam;
}

// ---- Release

Result System::release() {
  State& s = *state_;
  if (s.context != nullptr) {
    s.MakeCurrent();
    // Channels are freed first so their sources let go of the buffers that the sound releases
    // delete.
    for (ChannelSlot& slot : s.slots) {
      if (slot.active) s.FreeSlot(slot, false);
    }
  }
  while (!s.sounds.empty()) s.sounds.back()->release();
  while (!s.geometries.empty()) s.geometries.back()->release();
  if (s.context != nullptr) {
    // Sources are deleted only after every sound, whose release frees slots through them, is gone.
    for (ChannelSlot& slot : s.slots) alDeleteSources(1, &slot.source);
    if (s.efx) {
      alDeleteAuxiliaryEffectSlots(1, &s.reverbSlot);
      alDeleteEffects(1, &s.reverbEffect);
      alDeleteFilters(1, &s.filter);
    }
    // The thread is unbound before the context is destroyed, so no thread is left holding it.
    tCurrent.serial = 0;
    alcSetThreadContext(nullptr);
    alcDestroyContext(s.context);
  }
  if (s.device != nullptr) alcCloseDevice(s.device);
  // Deleting the System deletes its state too; the system pointer is invalid after this call.
  delete this;
  return kOk;
}

}  // namespace sound
