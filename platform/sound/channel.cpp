// Channels: playing, stealing, the handle calls, and what update does for each channel.

#include <algorithm>
#include <cmath>

#include "platform/sound/sound_internal.h"

namespace sound {

namespace {

// The inverse rolloff of sounds without a custom curve: full volume within 1 unit, halved at 2,
// held from 10000 units on.
float InverseRolloff(float distance, float scale) {
  // Distances below 1 count as 1 and above 10000 as 10000; with scale 1, a distance of 2 gives 1 /
  // (1 + 1) = 0.5, and 0.5 gives 1.
  float d = std::clamp(distance, 1.0f, 10000.0f);
  return 1.0f / (1.0f + scale * (d - 1.0f));
}

// Rejects a vector if any component is NaN or infinite, so set3DAttributes never stores a value
// that would poison the distance and occlusion maths.
bool Finite(const Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// SetListenerVectors multiplies this by the world units per metre, so OpenAL receives the speed in
// world units.
constexpr float kSpeedOfSound = 343.3f;  // metres per second
// Bounds for distanceFactor, so the speed of sound and its reciprocal, the metres per unit, both
// stay within float range.
constexpr float kMinDistanceFactor = 1e-6f, kMaxDistanceFactor = 1e6f;

// Exact comparison, used to skip OpenAL calls and an occlusion recompute when nothing has changed
// since the last update.
bool Same(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// OpenAL is right-handed: the engine's z into the screen is OpenAL's -z.
void SetSourceVector(ALuint source, ALenum param, const Vector& v) {
  // Negates z for every source vector; SetListenerVectors does the same for the listener, so both
  // sides agree.
  alSource3f(source, param, v.x, v.y, -v.z);
}

}  // namespace

// ---- Playing

Result System::playSound(Sound* sound, bool paused, Channel* channel) {
  State& s = *state_;
  if (!s.initialized) return kInitialization;
  // A sound from another system would put a foreign buffer on this system's sources, so it is
  // refused.
  if (sound == nullptr || channel == nullptr || sound->state().system != &s) return kInvalidParam;
  // Makes this system's context current before Play issues any OpenAL call.
  s.MakeCurrent();
  return s.Play(sound->state(), paused, channel);
}

Result System::State::Play(Sound::State& sound, bool paused, Channel* channel) {
  auto freeSlot =
      std::find_if(slots.begin(), slots.end(), [](const ChannelSlot& c) { return !c.active; });
  // No inactive slot remains, so the slot with the smallest order is taken; that is the play
  // started longest ago.
  if (freeSlot == slots.end()) {
    freeSlot = std::min_element(
        slots.begin(), slots.end(),
        [](const ChannelSlot& a, const ChannelSlot& b) { return a.order < b.order; });
    // Passes true here, where Channel::stop passes false.
    FreeSlot(*freeSlot, true);
  }
  ChannelSlot& slot = *freeSlot;
  slot.active = true;
  slot.sound = &sound;
  // The counter only grows, so a later play always has a larger order than any earlier one.
  slot.order = ++playCounter;
  // The source is not started here; ApplyChannel calls alSourcePlay on the next update unless the
  // channel is paused.
  slot.paused = paused;
  slot.frequency = static_cast<float>(sound.rate);
  // Loop mode starts with -1 (repeat forever); otherwise the count is 0 (play once).
  slot.loopsLeft = (sound.mode & kModeLoopNormal) != 0 ? -1 : 0;
  // OpenAL accepts a new AL_BUFFER only on a stopped or initial source; rewinding also starts it
  // at frame 0.
  alSourceRewind(slot.source);
  alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(sound.buffer));
  *channel = Handle(static_cast<std::size_t>(freeSlot - slots.begin()));
  return kOk;
}

// ---- Channel calls

Result Channel::isPlaying(bool* playing) const {
  ChannelSlot* slot = nullptr;
  // The output is cleared first, so a failed lookup leaves it false.
  if (playing) *playing = false;
  if (Result r = System::State::Resolve(*this, &slot); r != kOk) return r;
  if (playing == nullptr) return kInvalidParam;
  bool ended = false;
  // Paused or not-yet-started channels have no started source, so they count as playing; only a
  // started source that OpenAL reports as AL_STOPPED has ended.
  if (slot->sourcePlaying) {
    ALint state = 0;
    alGetSourcei(slot->source, AL_SOURCE_STATE, &state);
    ended = state == AL_STOPPED;
  }
  *playing = !ended;
  return kOk;
}

Result Channel::getMode(unsigned* mode) const {
  ChannelSlot* slot = nullptr;
  if (Result r = System::State::Resolve(*this, &slot); r != kOk) return r;
  if (mode == nullptr) return kInvalidParam;
  *mode = slot->sound->mode;
  return kOk;
}

Result Channel::setVolume(float volume) const {
  ChannelSlot* slot = nullptr;
  if (Result r = System::State::Resolve(*this, &slot); r != kOk) return r;
  // A NaN would pass through std::clamp unchanged, so it is refused; 1.5 becomes 1 and -0.2
  // becomes 0.
  if (std::isnan(volume)) return kInvalidParam;
  slot->volume = std::clamp(volume, 0.0f, 1.0f);
  return kOk;
}

Result Channel::setFrequency(float hertz) const {
  ChannelSlot* slot = nullptr;
  if (Result r = System::State::Resolve(*this, &slot); r != kOk) return r;
  // !(hertz > 0) also catches NaN. ApplyChannel turns this into a pitch of hertz / rate, so 22050
  // on a 44100 sound plays at 0.5.
  if (!(hertz > 0) || !std::isfinite(hertz)) return kInvalidParam;
  slot->frequency = hertz;
  return kOk;
}

Result Channel::setPaused(bool paused) const {
  ChannelSlot* slot = nullptr;
  if (Result r = System::State::Resolve(*this, &slot); r != kOk) return r;
  // Only recorded; ApplyChannel pauses or starts the source on the next update.
  slot->paused = paused;
  return kOk;
}

Result Channel::stop() const {
  ChannelSlot* slot = nullptr;
  if (Result r = System::State::Resolve(*this, &slot); r != kOk) return r;
  system_->state().FreeSlot(*slot, false);
  return kOk;
}

Result Channel::setLoopCount(int count) const {
  ChannelSlot* slot = nullptr;
  if (Result r = System::State::Resolve(*this, &slot); r != kOk) return r;
  // -1 loops forever and n ≥ 0 is the number of wraps left. ApplyChannel keeps AL_LOOPING on while
  // the count is not 0, and TrackChannels decrements it at each wrap.
  if (count < -1) return kInvalidParam;
  slot->loopsLeft = count;
  return kOk;
}

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity) const {
  ChannelSlot* slot = nullptr;
  if (Result r = System::State::Resolve(*this, &slot); r != kOk) return r;
  if (!slot->sound->Is3d()) return kNeeds3d;
  // Both vectors are checked before either is stored, so a bad velocity leaves the position
  // unchanged as well; a null pointer leaves its attribute as it was.
  if ((position && !Finite(*position)) || (velocity && !Finite(*velocity))) return kInvalidParam;
  if (position) slot->position = *position;
  if (velocity) slot->velocity = *velocity;
  return kOk;
}

Result Channel::setUserData(void* data) const {
  ChannelSlot* slot = nullptr;
  if (Result r = System::State::Resolve(*this, &slot); r != kOk) return r;
  slot->userData = data;
  return kOk;
}

Result Channel::getUserData(void** data) const {
  ChannelSlot* slot = nullptr;
  if (data) *data = nullptr;
  if (Result r = System::State::Resolve(*this, &slot); r != kOk) return r;
  if (data == nullptr) return kInvalidParam;
  *data = slot->userData;
  return kOk;
}

Result Channel::setCallback(ChannelCallback callback) const {
  ChannelSlot* slot = nullptr;
  if (Result r = System::State::Resolve(*this, &slot); r != kOk) return r;
  slot->callback = callback;
  return kOk;
}

// ---- Update: play positions, sync points, loops and ends

void System::State::TrackChannels(std::vector<std::uint32_t>& ended) {
  // Events gathered by the previous update were consumed by CallBack; this starts a fresh list for
  // this pass.
  events.clear();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    ChannelSlot& slot = slots[i];
    // Paused or unstarted sources have not moved since the last pass.
    if (!slot.active || !slot.sourcePlaying) continue;
    const Sound::State& sound = *slot.sound;
    ALint state = 0, offset = 0;
    alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
    alGetSourcei(slot.source, AL_SAMPLE_OFFSET, &offset);
    bool stopped = state == AL_STOPPED;
    // A stopped source is placed at the sound's last frame so every remaining point counts; a
    // negative offset is read as 0.
    std::uint32_t now = stopped ? sound.frames : static_cast<std::uint32_t>(std::max(offset, 0));
    // Points in [from, to) were passed; a point at the very end is passed when the channel ends.
    auto passed = [&](std::uint32_t from, std::uint32_t to) {
      if (slot.callback == nullptr) return;
      for (std::size_t k = 0; k < sound.syncPoints.size(); ++k) {
        std::uint32_t frame = sound.syncPoints[k].frame;
        // With from 100 and to 300, a point at 100 is passed and one at 300 is not, unless the
        // channel has stopped with now equal to the sound's length.
        if (frame >= from && (frame < to || (stopped && frame == to))) {
          // The generation is recorded so CallBack can drop the event if the slot has been stopped
          // or reused by then.
          events.push_back({static_cast<std::uint32_t>(i), slot.generation, static_cast<int>(k)});
        }
      }
    };
    // A smaller offset means the source wrapped: with 1000 frames, last 900 and now 50, the passed
    // ranges are [900, 1000) and [0, 50).
    if (now >= slot.lastFrame) {
      passed(slot.lastFrame, now);
    } else {  // wrapped round a loop
      passed(slot.lastFrame, sound.frames);
      passed(0, now);
      // -1 never changes. With a count of 1, one wrap brings it to 0, ApplyChannel clears
      // AL_LOOPING, and the source stops after that second pass.
      if (slot.loopsLeft > 0) --slot.loopsLeft;
    }
    slot.lastFrame = now;
    // Appends the slot index and generation as two consecutive entries.
    if (stopped) ended.insert(ended.end(), {static_cast<std::uint32_t>(i), slot.generation});
  }
}

void System::State::CallBack() {
  for (const SyncEvent& event : events) {
    ChannelSlot& slot = slots[event.slot];
    // Each event is checked again, since an earlier callback in this loop may have stopped or
    // replayed the channel.
    if (!slot.active || slot.generation != event.generation || slot.callback == nullptr) continue;
    slot.callback(Handle(event.slot), ChannelCallbackType::kSyncPoint, event.index, 0);
  }
  events.clear();
}

// ---- Update: what OpenAL hears

void System::State::ApplyChannels() {
  // Defers all changes made below, so OpenAL applies them together at alProcessUpdatesSOFT.
  alDeferUpdatesSOFT();
  if (geometryDirty) {
    occluders.clear();
    for (Geometry* geometry : geometries) AppendOccluders(geometry->state(), occluders);
    geometryDirty = false;
    // Bumping the version makes every slot's cached occlusion stale, so ApplyChannel recomputes
    // it.
    ++occludersVersion;
  }
  if (listenerDirty) {
    SetListenerVectors();
    listenerDirty = false;
  }
  for (ChannelSlot& slot : slots) {
    if (slot.active) ApplyChannel(slot);
  }
  alProcessUpdatesSOFT();
}

void System::State::SetListenerVectors() {
  const Vector& p = listenerPosition;
  const Vector& v = listenerVelocity;
  const Vector& f = listenerForward;
  const Vector& u = listenerUp;
  alListener3f(AL_POSITION, p.x, p.y, -p.z);
  alListener3f(AL_VELOCITY, v.x, v.y, -v.z);
  const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
  alListenerfv(AL_ORIENTATION, orientation);
  alDopplerFactor(dopplerScale);
  // The distance factor is world units per metre. The reverb works in metres: it takes the
  // speed of sound times the metres per unit, so both are set and their product stays a real
  // speed of sound (a speed 100 times too high, with no metres per unit to match, made
  // OpenAL's reverb filters fail their own assertion). The clamp keeps both within a float.
  const float unitsPerMetre = std::clamp(distanceFactor, kMinDistanceFactor, kMaxDistanceFactor);
  // With 100 units per metre, the speed becomes 34330 units/s and the metres per unit 0.01, so
  // their product is still 343.3 m/s.
  alSpeedOfSound(kSpeedOfSound * unitsPerMetre);
  if (efx) alListenerf(AL_METERS_PER_UNIT, 1.0f / unitsPerMetre);
}

void System::State::ApplyChannel(ChannelSlot& slot) {
  const Sound::State& sound = *slot.sound;
  Applied& applied = slot.applied;
  ALuint source = slot.source;
  float gain = slot.volume;
  float direct = 0, reverb = 0;
  // 2D sounds stay listener-relative at the origin, so they are heard at the listener with no
  // rolloff or occlusion.
  int relative = 1;
  if (sound.Is3d()) {
    relative = 0;
    float dx = slot.position.x - listenerPosition.x, dy = slot.position.y - listenerPosition.y,
          dz = slot.position.z - listenerPosition.z;
    float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    float curve = sound.CustomRolloff(distance);
    // A negative result from CustomRolloff means the sound has no custom curve, so the inverse
    // curve with rolloffScale is used.
    gain *= curve >= 0 ? curve : InverseRolloff(distance, rolloffScale);
    // Occlusion is looked for only where it can be heard, and again only when something moved.
    if (gain > 0 && !occluders.empty()) {
      // The path is recomputed only if the geometry version changed or the listener or emitter
      // moved; otherwise the slot's cached values are reused.
      if (slot.occludedBy != occludersVersion || !Same(slot.occludedFrom, listenerPosition) ||
          !Same(slot.occludedAt, slot.position)) {
        // Only x and y are passed, because occluders are segments in the plane z = 0.
        PathOcclusion(occluders, listenerPosition.x, listenerPosition.y, slot.position.x,
                      slot.position.y, &slot.direct, &slot.reverb);
        slot.occludedBy = occludersVersion;
        slot.occludedFrom = listenerPosition;
        slot.occludedAt = slot.position;
      }
      direct = slot.direct;
      reverb = slot.reverb;
    }
    if (!Same(applied.position, slot.position)) {
      SetSourceVector(source, AL_POSITION, slot.position);
      applied.position = slot.position;
    }
    if (!Same(applied.velocity, slot.velocity)) {
      SetSourceVector(source, AL_VELOCITY, slot.velocity);
      applied.velocity = slot.velocity;
    }
  }
  if (relative != applied.relative) {
    alSourcei(source, AL_SOURCE_RELATIVE, relative);
    if (relative) {
      alSource3f(source, AL_POSITION, 0, 0, 0);
      alSource3f(source, AL_VELOCITY, 0, 0, 0);
      // The stored values no longer match what OpenAL holds, so when the slot turns 3D again the
      // next pass sends both vectors, unless they happen to equal this placeholder.
      applied.position = applied.velocity = Vector{1e30f, 0, 0};
    }
    applied.relative = relative;
  }
  // Without EFX, occlusion can only lower the volume: a direct occlusion of 0.75 leaves a quarter
  // of the gain.
  if (!efx) gain *= 1 - direct;
  if (gain != applied.gain) {
    alSourcef(source, AL_GAIN, gain);
    applied.gain = gain;
  }
  // A frequency of 22050 on a 44100 sound gives a pitch of 0.5.
  float pitch = slot.frequency / static_cast<float>(sound.rate);
  if (pitch != applied.pitch) {
    alSourcef(source, AL_PITCH, pitch);
    applied.pitch = pitch;
  }
  int looping = slot.loopsLeft != 0 ? 1 : 0;
  if (looping != applied.looping) {
    alSourcei(source, AL_LOOPING, looping);
    applied.looping = looping;
  }
  if (efx) {
    // The filter object is only a parameter block: OpenAL copies it into the source.
    float directGain = 1 - direct, reverbGain = 1 - reverb;
    // The same filter is set and then attached for the direct path and again for the send; this
    // works because the source keeps its own copy.
    if (directGain != applied.directGain) {
      alFilterf(filter, AL_LOWPASS_GAIN, directGain);
      alFilterf(filter, AL_LOWPASS_GAINHF, directGain);
      alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(filter));
      applied.directGain = directGain;
    }
    if (reverbGain != applied.reverbGain) {
      alFilterf(filter, AL_LOWPASS_GAIN, reverbGain);
      alFilterf(filter, AL_LOWPASS_GAINHF, reverbGain);
      alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(reverbSlot), 0,
                 static_cast<ALint>(filter));
      applied.reverbGain = reverbGain;
    }
  }
  // Only transitions reach OpenAL. A source that has reached its end keeps sourcePlaying true and
  // is not restarted.
  if (!slot.paused && !slot.sourcePlaying) {
    alSourcePlay(source);
    slot.sourcePlaying = true;
  } else if (slot.paused && slot.sourcePlaying) {
    alSourcePause(source);
    slot.sourcePlaying = false;
  }
}

}  // namespace sound
