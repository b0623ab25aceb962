#pragma once
// One sound file opened by the area's sound system, shared by every actor that lists it, and the
// factory of the channels that play it.
//
// A sound record is copied into the space's sound pool, which moves its records when it grows,
// and every channel keeps its parent sound. So the record is a small value (its identity and
// alive flag) around one shared body (system, layer sound, file name, sync points): every copy,
// the pooled one and the channels' ones, sees the same sound, the same sync points once they are
// read, and the release of the sound.
//
// Loading and playing run on the main thread; the sync points are also read by the channel
// callback on the audio worker, which the area barrier keeps apart from the script phase.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_refs.h"
#include "foundation/checkable.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"

class ChannelC;

struct SyncPointC {
  std::string name;
  uint32_t offset = 0;  // milliseconds from the start of the sound
  int32_t index = -1;   // -1: the record of a failed look-up
};

struct SoundPlayParamsC {
  Vector2 position;
  Vector2 velocity;
  bool startPaused = false;
  float volume = 1.0f;
};

// Load modes: both loop the sample; a channel's loop count decides how often it repeats.
inline constexpr unsigned kSoundMode2d =
    sound::kModeLoopNormal | sound::kMode2d | sound::kModeSoftware | sound::kModeAccurateTime;
inline constexpr unsigned kSoundMode3d = sound::kModeLoopNormal | sound::kMode3d |
                                         sound::kModeSoftware | sound::kModeAccurateTime |
                                         sound::kMode3dCustomRolloff;
static_assert(kSoundMode2d == 0x404A && kSoundMode3d == 0x4004052);

// Every 3D sound: full volume at the source, 0.7 at 80 units, silent from 100 on.
inline constexpr sound::Vector kSoundRolloff[3] = {{0, 1, 0}, {80, 0.7f, 0}, {100, 0, 0}};

class SoundC : public CheckableC {
 public:
  SoundC(uint32_t uniqueId, uint32_t areaIndex);

  void Load(const std::string& fileName, const SoundSystemRefC& system, int is3d);
  void Load2d(const std::string& fileName, const SoundSystemRefC& system);
  void Load3d(const std::string& fileName, const SoundSystemRefC& system);
  void CreateFromFile(const std::string& fileName, const SoundSystemRefC& system, unsigned mode);

  unsigned GetMode() const;
  bool Is3d() const { return (GetMode() & sound::kMode3d) != 0; }
  double GetLength() const;  // seconds
  unsigned GetNumSyncPoints() const;
  SyncPointC GetSyncPoint(unsigned index) const;
  // A channel that starts paused in the layer and is unpaused last, unless asked to stay paused.
  ChannelC PlaySoundA(const SoundPlayParamsC& params) const;
  // The pool's release: frees the layer sound and marks the record dead.
  void Release();

  bool IsAlive() const { return alive_ != 0; }
  uint32_t GetUniqueId() const { return uniqueId_; }
  uint32_t GetAreaIndex() const { return areaIndex_; }
  const std::string& GetFileName() const { return body_->fileName; }
  bool IsLoaded() const { return LiveSound() != nullptr; }
  // The sync points read so far.
  const std::vector<SyncPointC>& GetSyncPointList() const { return body_->syncPoints; }

 private:
  struct BodyC {
    SoundSystemRefC system;
    RefC<sound::Sound> sound;
    std::string fileName;
    std::vector<SyncPointC> syncPoints;
  };

  // The layer sound while it and its system live; reports an empty reference (as `operation`
  // of the reference) and answers null otherwise.
  sound::Sound* CheckedSound(const char* operation = "Get",
                             const char* message = kNullGetText) const;
  sound::Sound* LiveSound() const;
  void ExtractSyncPoints() const;
  void ReportSoundError(const char* method, const char* what, const std::string& detail,
                        sound::Result result) const;

  std::shared_ptr<BodyC> body_;
  uint8_t alive_ = 1;
  uint32_t uniqueId_;
  uint32_t areaIndex_;
};
VP_CLASS_NAME(SoundC)
