// Sounds: loading, the layer's answers about a sound, sync points, and playing.

#include "audio/sound.h"

#include <iostream>

#include "audio/channel.h"
#include "foundation/config.h"
#include "foundation/path.h"
#include "foundation/stream_line.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"

namespace {

// Size of the buffer getSyncPointInfo fills with a point's name; the buffer is zeroed before each
// call.
constexpr int kSyncPointNameLength = 256;

}  // namespace

// The body is shared, so every copy of a SoundC, such as the parent each ChannelC keeps, sees the
// same layer sound, file name and sync point list.
SoundC::SoundC(uint32_t uniqueId, uint32_t areaIndex)
    : body_(std::make_shared<BodyC>()), uniqueId_(uniqueId), areaIndex_(areaIndex) {}

// ---- Loading

void SoundC::Load(const std::string& fileName, const SoundSystemRefC& system, int is3d) {
  // Any nonzero is3d selects 3D loading.
  if (is3d != 0) {
    Load3d(fileName, system);
  } else {
    Load2d(fileName, system);
  }
}

void SoundC::Load2d(const std::string& fileName, const SoundSystemRefC& system) {
  std::cout << "DEBUG SOUND: creating 2D " << fileName << std::endl;
  CreateFromFile(fileName, system, kSoundMode2d);
}

void SoundC::Load3d(const std::string& fileName, const SoundSystemRefC& system) {
  CreateFromFile(fileName, system, kSoundMode3d);
}

void SoundC::CreateFromFile(const std::string& fileName, const SoundSystemRefC& system,
                            unsigned mode) {
  // The system is stored before the null check. fileName and sound change only when createSound
  // succeeds, so a failed load keeps the previous name and handle.
  body_->system = system;
  sound::System* layer = system.Get();
  if (layer == nullptr) return;
  sound::Sound* created = nullptr;
  if (layer->createSound(ToOpenPath(fileName).c_str(), mode, &created) != sound::kOk) {
    WriteErrorLine("FMOD error when loading sound: ", fileName);
    return;
  }
  body_->fileName = fileName;
  body_->sound = created;
}

// ---- What the layer says about the sound

sound::Sound* SoundC::LiveSound() const {
  // The layer freed its sounds with the system.
  if (body_->system.IsNull()) body_->sound = nullptr;
  return body_->sound.IsNull() ? nullptr : body_->sound.GetPtr();
}

// LiveSound drops the handle once the system is gone, so a sound outliving its system reports a
// null reference here instead of calling the layer.
sound::Sound* SoundC::CheckedSound(const char* operation, const char* message) const {
  sound::Sound* layer = LiveSound();
  if (layer == nullptr) ReportNullReference<sound::Sound>(operation, message);
  return layer;
}

void SoundC::ReportSoundError(const char* method, const char* what, const std::string& detail,
                              sound::Result result) const {
  ReportError(VP_METHOD(method), what, detail, " in sound: ", body_->fileName,
              " \n\rerror: ", sound::ErrorString(result));
}

unsigned SoundC::GetMode() const {
  sound::Sound* layer = CheckedSound();
  if (layer == nullptr) return 0;
  unsigned mode = 0;
  if (sound::Result r = layer->getMode(&mode); r != sound::kOk) {
    ReportSoundError("SoundC::GetMode", " cannot get mode ", "", r);
    return 0;
  }
  return mode;
}

double SoundC::GetLength() const {
  sound::Sound* layer = LiveSound();
  if (layer == nullptr || body_->system.IsNull()) {
    ReportError(VP_METHOD("SoundC::GetLength"), " attempted to get sound length: ", body_->fileName,
                " that was not loaded");
    return 0;
  }
  unsigned milliseconds = 0;
  if (layer->getLength(&milliseconds, sound::TimeUnit::kMs) != sound::kOk) return 0;
  // Milliseconds become seconds, so 2500 gives 2.5. A failed getLength answers 0 without a report.
  return milliseconds / 1000.0;
}

unsigned SoundC::GetNumSyncPoints() const {
  sound::Sound* layer = CheckedSound();
  if (layer == nullptr) return 0;
  int count = 0;
  if (sound::Result r = layer->getNumSyncPoints(&count); r != sound::kOk) {
    ReportSoundError("SoundC::GetNumSyncPoints", " cannot get number of sync points ", "", r);
    return 0;
  }
  return static_cast<unsigned>(count);
}

// ---- Sync points

void SoundC::ExtractSyncPoints() const {
  const unsigned count = GetNumSyncPoints();
  if (count == 0) return;
  sound::Sound* layer = LiveSound();
  std::vector<SyncPointC>& list = body_->syncPoints;
  // Points are appended, not replaced. A failure midway returns and keeps the points read so far.
  list.reserve(list.size() + count);
  for (unsigned i = 0; i < count; ++i) {
    sound::SyncPoint* point = nullptr;
    if (sound::Result r = layer->getSyncPoint(static_cast<int>(i), &point); r != sound::kOk) {
      ReportSoundError("SoundC::_ExtractSyncPoints", " cannot get sync point ", std::to_string(i),
                       r);
      return;
    }
    char name[kSyncPointNameLength] = {};
    unsigned offset = 0;
    if (sound::Result r = layer->getSyncPointInfo(point, name, kSyncPointNameLength, &offset,
                                                  sound::TimeUnit::kMs);
        r != sound::kOk) {
      ReportSoundError("SoundC::_ExtractSyncPoints", " cannot get sync point info for ",
                       std::to_string(i), r);
      return;
    }
    // The stored index is the layer's position i, so list[i] holds point i only when the list
    // started empty.
    list.push_back({name, offset, static_cast<int32_t>(i)});
  }
}

SyncPointC SoundC::GetSyncPoint(unsigned index) const {
  const unsigned count = GetNumSyncPoints();
  if (index >= count) {
    WriteErrorLine("ERROR: sync point index: ", index,
                   " is out of range for sound: ", body_->fileName, " with ", count,
                   " sync points");
    return {};
  }
  const std::vector<SyncPointC>& list = body_->syncPoints;
  const unsigned again = GetNumSyncPoints();
  // The list is filled on first lookup: while it is empty its size differs from the count, so
  // extraction runs; once they match, later calls read the list directly.
  if (again != 0 && again != list.size()) {
    ExtractSyncPoints();
    if (list.empty()) {
      WriteErrorLine("ERROR: syncpoint extraction operation failed in sound: ", body_->fileName);
      return {};
    }
  }
  // An extraction that stopped early can leave index past the list's end; that answers a default
  // point.
  return index < list.size() ? list[index] : SyncPointC{};
}

// ---- Playing

ChannelC SoundC::PlaySoundA(const SoundPlayParamsC& params) const {
  sound::Sound* layer = LiveSound();
  sound::System* system = body_->system.Peek();
  if (layer == nullptr || system == nullptr) {
    ReportError(VP_METHOD("SoundC::PlaySoundA"), " attempted to play sound: ", body_->fileName,
                " that was not loaded");
    return ChannelC();
  }
  // 3D sounds get the kSoundRolloff curve, passed with a count of 3, before each play.
  if (Is3d()) layer->set3DCustomRolloff(kSoundRolloff, 3);
  // A failed play leaves the record with a channel that no validity test accepts.
  sound::Channel played;
  // Played paused (the true argument), so 3D attributes, volume and loop count are set before the
  // channel runs. The playSound result is not checked.
  system->playSound(layer, true, &played);
  // Each play gets a new unique id drawn for the sound's area index.
  ChannelC channel(body_->system, *this, played, GetNewUniqueId(static_cast<int>(areaIndex_)));
  if (channel.Is3d()) channel.Set3dAttributes(params.position, params.velocity);
  channel.SetVolume(params.volume);
  channel.SetLoopCount(0);
  if (!params.startPaused) channel.Play();
  return channel;
}

void SoundC::Release() {
  // The shared body is cleared only on success, so every copy, including the parents held by
  // channels, then sees an unloaded sound. A missing sound is reported both as a null reference
  // and as a release error.
  sound::Sound* layer = CheckedSound("GetPtr", kNullGetPtrText);
  if (layer == nullptr || layer->release() != sound::kOk) {
    WriteErrorLine("FMOD error when releasing sound: ", body_->fileName);
    return;
  }
  body_->fileName.clear();
  body_->sound = nullptr;
  alive_ = 0;
}
