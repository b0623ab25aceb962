#pragma once
// The sound component of an object: a point in the world that plays sounds of its actor's
// sound list and keeps the channels it started, by channel unique id, until they end.
//
// Once a frame, on the audio worker, the emitter moves its 3D channels to its position, gives
// its volume to the channels that follow it and drops the channels that ended or were taken.
// Everything else runs on the main thread in the script phase.

#include <cstdint>
#include <map>
#include <vector>

#include "audio/channel.h"
#include "audio/sound.h"
#include "audio/sound_refs.h"
#include "foundation/handle.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "space/zorvel.h"

class SoundEmitterC : public ZorvelC {
 public:
  // `directory` finds the channel records for the channel callback; it must outlive the emitter.
  SoundEmitterC(uint32_t uniqueId, const SoundSystemRefC& system, int32_t hostUniqueId,
                int32_t hostObjectIndex, ChannelDirectoryC* directory);

  void SetPosition(float x, float y) { position_ = {x, y}; }
  Vector2 GetPosition() const { return position_; }
  bool GetAutoSyncDefault() const { return autoSyncDefault_; }
  void SetAutoSyncDefault(bool autoSync) { autoSyncDefault_ = autoSync; }
  float GetVolume() const { return volume_; }
  // 0 to 1 inclusive; anything else is reported and changes nothing.
  void SetVolume(float volume);

  // The channel filed under the id; an unknown id is reported and answers the empty channel.
  ChannelC& GetChannel(uint32_t uniqueId);
  // The channel filed under the id, or null, without a report.
  ChannelC* FindChannel(uint32_t uniqueId);
  // The record of a layer channel, or null.
  ChannelC* FindChannel(const sound::Channel& channel);
  bool IsChannelValid(uint32_t uniqueId) const;
  const std::map<uint32_t, ChannelC>& GetChannels() const { return channels_; }

  // Start a sound of the handle's pool at the emitter and answer the channel's unique id (0 when
  // the sound is not loaded or the handle is not valid). PlaySoundPaused leaves it paused.
  uint32_t PlaySoundPaused(const HandleC<SoundC>& sound);
  uint32_t PlaySound(const HandleC<SoundC>& sound);

  // The audio step's parts: before the layer's update, and after it.
  void ClearChannelSyncHits();
  void Update(double dt);
  // Stops the channels that are not persistent and drops every record; the pool's release.
  void StopAllChannels();
  void Release() { StopAllChannels(); }

  uint8_t debugDraw = 0;

 private:
  // An empty layer channel is reported as an empty reference would be.
  static bool CheckedValid(const ChannelC& channel);

  SoundSystemRefC system_;
  std::map<uint32_t, ChannelC> channels_;
  Vector2 position_;
  Vector2 velocity_;
  ChannelC defaultChannel_;
  std::vector<uint32_t> pendingDeletion_;
  float volume_ = 1.0f;
  bool autoSyncDefault_ = true;
  ChannelDirectoryC* directory_ = nullptr;
};
VP_CLASS_NAME(SoundEmitterC)
