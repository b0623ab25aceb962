#pragma once
// One play of a sound: the record of a layer channel, filed in its emitter's channel map under
// its unique id, and the channel callback through which passed sync points reach the record.
//
// How the callback finds the record: the layer channel's user data is the channel directory
// (the sound space), which looks the layer channel up among the emitters' maps. Records move
// when the emitter pool grows and are dropped with their emitter, so nothing ever points into a
// map; a record that is dropped while its layer channel goes on playing has the callback and user
// data taken off that channel first, so it never calls back again.
//
// What reaches scripts is plain data: each record's hit list holds the sync points its channel
// passed during the last audio step, read in the next script phase on the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "audio/sound_refs.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"

inline constexpr uint32_t kChannelLive = 123456;
inline constexpr uint32_t kChannelDead = 1111111;
inline constexpr uint32_t kSyncCallbackLive = 7890;

class ChannelC;

// Called for every sync point (from the second on) that a channel passes, on the audio worker.
class SyncPointCallbackC {
 public:
  virtual ~SyncPointCallbackC() { *static_cast<volatile uint32_t*>(&checkValue) = 0; }
  virtual void operator()(ChannelC& channel, const SyncPointC& point) = 0;

  uint32_t checkValue = kSyncCallbackLive;
};

// The callback object that scripts' paused plays get: the hits are all they read.
class DEBUGSyncPointFO : public SyncPointCallbackC {
 public:
  void operator()(ChannelC&, const SyncPointC&) override {}
};

// Finds the record of a layer channel; the sound space answers for its emitters.
class ChannelDirectoryC {
 public:
  virtual ChannelC* FindChannel(const sound::Channel& channel) = 0;

 protected:
  ~ChannelDirectoryC() = default;
};

// A layer channel as the records hold it: absent for the empty channel, and answering
// kInvalidHandle without a call once the system is released.
struct FmodChannelC {
  SoundSystemRefC system;
  std::optional<sound::Channel> channel;

  template <class Function>
  sound::Result Call(Function&& function) const {
    if (!channel || system.IsNull()) return sound::kInvalidHandle;
    return function(*channel);
  }
};

// Valid while the layer still knows the channel: decided by isPlaying's answer, not by whether
// it plays. Unexpected answers are reported and count as valid.
bool IsValidRaw(const FmodChannelC& channel);
// Calls a setter of a valid channel; failures are reported with the caller's name.
void FuncCallOneParam(const FmodChannelC& channel,
                      sound::Result (sound::Channel::*setter)(float) const, float value,
                      const char* callerName);
void FuncCallOneParam(const FmodChannelC& channel,
                      sound::Result (sound::Channel::*setter)(bool) const, bool value,
                      const char* callerName);
void FuncCallNoParam(const FmodChannelC& channel,
                     sound::Result (sound::Channel::*function)() const);

// The callback installed on layer channels; always answers kOk so the layer goes on.
sound::Result ChannelCallback(sound::Channel channel, sound::ChannelCallbackType type,
                              std::intptr_t data1, std::intptr_t data2);

class ChannelC {
 public:
  ChannelC() = default;  // the empty channel: never valid, every operation does nothing
  ChannelC(const SoundSystemRefC& system, const SoundC& parent, sound::Channel channel,
           uint32_t uniqueId);
  ChannelC(const ChannelC&) = default;
  ChannelC& operator=(const ChannelC&) = default;
  virtual ~ChannelC() { *static_cast<volatile uint32_t*>(&checkValue) = kChannelDead; }

  uint32_t GetUniqueId() const { return uniqueId_; }
  bool GetPersistent() const { return persistent_; }
  void SetPersistent(bool persistent) { persistent_ = persistent; }
  bool GetAutoSync() const { return autoSync_; }
  void SetAutoSync(bool autoSync) { autoSync_ = autoSync; }
  bool GetCallbacksEnabled() const { return callbacksEnabled_; }
  bool HasFmodChannel() const { return fmod_.channel.has_value(); }
  const FmodChannelC& GetFmodChannel() const { return fmod_; }

  bool IsValid() const { return IsValidRaw(fmod_); }
  bool GetIsPlaying() const;
  unsigned GetMode() const;
  bool Is3d() const { return (GetMode() & sound::kMode3d) != 0; }
  void SetVolume(float volume);
  void SetFrequency(float hertz);
  void Play();
  void Pause();
  void Stop();
  void Set3dAttributes(const Vector2& position, const Vector2& velocity);
  void SetLoopCount(int count);

  // The sound it plays; an invalid channel warns and answers null.
  const SoundC* GetParentSound() const;
  std::string GetSoundName() const;

  // The callback object, shared by the record's copies and destroyed with the last of them.
  std::shared_ptr<SyncPointCallbackC> GetSyncPointCallback() const { return callback_; }
  void DeleteSyncPointCallback() { callback_.reset(); }
  // Stores the object; a non-empty one toggles the layer callback (on when off, off when on).
  void SetSyncPointCallback(std::shared_ptr<SyncPointCallbackC> callback);
  void EnableCallbacks();
  void DisableCallbacks();
  void ToggleCallbacks();
  // Takes the callback and the user data off the layer channel, for a record that is dropped
  // while its channel plays on.
  void Detach();

  void AddHitSyncPoint(const SyncPointC& point) { hits_.push_back(point); }
  void ClearHitSyncPoints() { hits_.clear(); }
  void GetHitSyncPoints(std::vector<SyncPointC>& out) const { out = hits_; }
  const std::vector<SyncPointC>& GetHits() const { return hits_; }

  uint32_t checkValue = kChannelLive;

 private:
  FmodChannelC fmod_;
  std::shared_ptr<SyncPointCallbackC> callback_;
  std::optional<SoundC> parent_;
  uint32_t uniqueId_ = 0;
  bool persistent_ = true;
  bool autoSync_ = true;
  std::vector<SyncPointC> hits_;
  bool callbacksEnabled_ = false;
};
VP_CLASS_NAME(ChannelC)
