// The sound space: start-up, the audio step, sounds by name, components, reverb and listener.

#include "audio/sound_space.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "audio/reverb.h"
#include "foundation/unique_id.h"
#include "platform/os/console.h"

namespace {

// Start-up lines go to standard output, as printf would print them.
template <class... Args>
void PrintF(const char* format, Args... args) {
  char line[160];
  // snprintf cuts any line longer than 159 characters, so the print never writes past the buffer.
  std::snprintf(line, sizeof line, format, args...);
  std::cout << line << std::flush;
}

}  // namespace

SoundSpaceC::SoundSpaceC(uint32_t areaIndex, const sound::SystemDesc& desc)
    : MinimalSubsystemC(areaIndex),
      desc_(desc),
      soundEmitCache_("soundEmitCache"),
      soundOccludeCache_("soundOccludeCache"),
      soundDatabase_("SoundDatabase") {}

void SoundSpaceC::CheckFmodResult(sound::Result result) {
  // A success prints nothing; a failure prints the code and waits for the user, and start-up then
  // goes on either way.
  if (result == sound::kOk) return;
  PrintF("FMOD error! (%d) \n", static_cast<int>(result));
  os::PauseForUser();
}

// ---- Start-up

void SoundSpaceC::Initialize() {
  InitFmodSystem();
  soundEmitCache_.name = "soundEmitCache";
  soundOccludeCache_.name = "soundOccludeCache";
}

bool SoundSpaceC::InitFmodSystem() {
  sound::System* system = nullptr;
  CheckFmodResult(sound::CreateSystem(&system, desc_));
  // With no system created, nothing is kept and system_ stays empty, so the space runs silently.
  if (system == nullptr) return false;

  unsigned version = 0;
  CheckFmodResult(system->getVersion(&version));
  if (version < kRequiredSoundVersion) {
    PrintF("Error!  You are using an old version of FMOD %08x.  This program requires %08x\n",
           version, kRequiredSoundVersion);
    os::PauseForUser();
    // Not kept, so not left open either.
    system->release();
    return false;
  }

  int drivers = 0;
  CheckFmodResult(system->getNumDrivers(&drivers));
  // With no driver, the system renders to no output and every other call still works.
  if (drivers == 0) {
    CheckFmodResult(system->setOutput(sound::OutputType::kNoSound));
  } else {
    unsigned caps = 0;
    sound::SpeakerMode speakerMode = sound::SpeakerMode::kStereo;
    // Driver 0's capabilities and speaker mode decide the set-up; the system then uses that
    // speaker mode.
    CheckFmodResult(system->getDriverCaps(0, &caps, nullptr, &speakerMode));
    CheckFmodResult(system->setSpeakerMode(speakerMode));
    if ((caps & sound::kCapsHardwareEmulated) != 0) {
      // Emulated hardware gets ten buffers of 1024 samples each.
      CheckFmodResult(system->setDSPBufferSize(1024, 10));
    }
    char name[256] = {};
    CheckFmodResult(system->getDriverInfo(0, name, sizeof name));
    // A driver whose name contains this text gets a 48000 Hz float software format with linear
    // resampling.
    if (std::strstr(name, "SigmaTel") != nullptr) {
      CheckFmodResult(system->setSoftwareFormat(48000, sound::SoundFormat::kPcmFloat, 0, 0,
                                                sound::Resampler::kLinear));
    }
  }

  // The system opens kSoundChannels (100) channels.
  sound::Result result = system->init(kSoundChannels, sound::kInitNormal, nullptr);
  if (result == sound::kOutputCreateBuffer) {
    // The driver's speaker mode cannot be made: stereo always can.
    CheckFmodResult(system->setSpeakerMode(sound::SpeakerMode::kStereo));
    result = system->init(kSoundChannels, sound::kInitNormal, nullptr);
  }
  CheckFmodResult(result);
  // Every sound, emitter and occluder made after this copies system_, and so shares its link to
  // the system.
  system_ = SoundSystemRefC(system);
  return true;
}

// ---- The audio step

void SoundSpaceC::Update(double dt) {
  // The hit lists are emptied before the layer's update, so the sync points its callback records
  // during update are only this frame's.
  soundEmitCache_.ForEachLocked([](SoundEmitterC& emitter) { emitter.ClearChannelSyncHits(); });
  // Without a system, Get reports the empty reference on every frame.
  if (sound::System* system = system_.Get()) system->update();
  // The emitters run after the layer's update, so their ended channels are seen and dropped in the
  // same frame.
  soundEmitCache_.ForEachLocked([dt](SoundEmitterC& emitter) { emitter.Update(dt); });
}

ChannelC* SoundSpaceC::FindChannel(const sound::Channel& channel) {
  // Dead emitters are skipped, and the first emitter that holds the layer channel answers.
  for (SoundEmitterC& emitter : soundEmitCache_) {
    if (!emitter.IsAlive()) continue;
    if (ChannelC* record = emitter.FindChannel(channel)) return record;
  }
  return nullptr;
}

void SoundSpaceC::Release() {
  // The names only: a copy of the lookup would hold a second handle to every sound while it goes.
  std::vector<std::string> names;
  for (const auto& [name, handle] : soundDatabase_.GetLookup()) names.push_back(name);
  // Sorting gives a release order that does not depend on the lookup's internal order.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    HandleC<SoundC> handle = soundDatabase_.GetHandleFromLookup(name);
    soundDatabase_.RemoveHandleFromLookup(name);
    // The name is removed from the lookup before the record is deleted, so the lookup never names
    // a freed sound.
    soundDatabase_.cache.DeleteAndReleaseObject(handle, "SoundSpaceC::Release");
  }
  // The system goes last, after its sounds, and its release empties the link for every emitter and
  // occluder that shares it.
  system_.Release();
}

// ---- Sounds

HandleC<SoundC> SoundSpaceC::GetSound(const std::string& fileName, int is3d) {
  HandleC<SoundC> handle = soundDatabase_.GetHandleFromLookup(fileName);
  // A name already in the lookup answers its record, and `is3d` is then ignored, so the first
  // load's mode wins for that file name.
  if (handle.IsValid()) return handle;
  return LoadSound(fileName, is3d);
}

HandleC<SoundC> SoundSpaceC::LoadSound(const std::string& fileName, int is3d) {
  // Each sound record gets a fresh unique id from the area's index.
  const uint32_t uniqueId = GetNewUniqueId(static_cast<int>(areaIndex));
  HandleC<SoundC> handle = soundDatabase_.cache.CreateObject(SoundC(uniqueId, areaIndex));
  // An invalid handle is passed back as it is, and nothing is added to the lookup.
  if (!handle.IsValid()) return handle;
  handle->Load(fileName, system_, is3d);
  // The handle is filed whatever Load did, so a later GetSound for the same name answers this
  // record instead of loading the file again.
  soundDatabase_.AddHandleToLookup(fileName, handle);
  return handle;
}

// ---- Components

HandleC<SoundEmitterC> SoundSpaceC::CreateSoundEmitter(int32_t hostUniqueId,
                                                       int32_t hostObjectIndex) {
  const uint32_t uniqueId = GetNewUniqueId(static_cast<int>(areaIndex));
  HandleC<SoundEmitterC> handle = soundEmitCache_.CreateObject(
      SoundEmitterC(uniqueId, system_, hostUniqueId, hostObjectIndex, this));
  // A locked pool refuses (and reports) the creation; the record is then left alone.
  if (handle.IsValid()) handle->slotIndex = handle.index;
  return handle;
}

void SoundSpaceC::DeleteSoundEmitter(HandleC<SoundEmitterC>& handle) {
  soundEmitCache_.DeleteAndReleaseObject(handle, "SoundSpaceC::DeleteSoundEmitter");
}

HandleC<SoundOcclusionC> SoundSpaceC::CreateSoundOcclusion(int32_t hostUniqueId,
                                                           int32_t hostObjectIndex) {
  const uint32_t uniqueId = GetNewUniqueId(static_cast<int>(areaIndex));
  HandleC<SoundOcclusionC> handle = soundOccludeCache_.CreateObject(
      SoundOcclusionC(system_, uniqueId, hostUniqueId, hostObjectIndex));
  if (handle.IsValid()) handle->slotIndex = handle.index;
  return handle;
}

void SoundSpaceC::DeleteSoundOcclusion(HandleC<SoundOcclusionC>& handle) {
  soundOccludeCache_.DeleteAndReleaseObject(handle, "SoundSpaceC::DeleteSoundOcclusion");
}

// ---- Reverb, listener, 3D settings

void SoundSpaceC::SetAmbientReverb(const std::string& presetName) {
  // The preset name is turned into reverb properties even when there is no system to apply them
  // to.
  const sound::ReverbProperties properties = TranslateToReverbObject(presetName);
  if (sound::System* system = system_.Get()) system->setReverbProperties(&properties);
}

void SoundSpaceC::SetListenerTransform(const Vector2& position, const Vector2& velocity) {
  sound::System* system = system_.Get();
  if (system == nullptr) return;
  // Both vectors lie in the z = 0 world plane, where emitters place their 3D channels.
  const sound::Vector p{position.x, position.y, 0}, v{velocity.x, velocity.y, 0};
  const sound::Vector forward{0, 0, 1}, up{0, 1, 0};
  system->set3DListenerAttributes(0, &p, &v, &forward, &up);
}

void SoundSpaceC::Set3dSettings(float dopplerScale, float distanceFactor, float rolloffScale) {
  if (sound::System* system = system_.Get()) {
    // The three values are passed to the system unchanged and are not range-checked here.
    system->set3DSettings(dopplerScale, distanceFactor, rolloffScale);
  }
}
