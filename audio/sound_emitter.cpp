// Sound emitters: playing, the per-frame channel update, and release.

#include "audio/sound_emitter.h"

#include "foundation/config.h"
#include "foundation/streams.h"

// The base ZorvelC takes the host's unique id and object index plus this emitter's own id;
// `directory` is kept only to hand to each channel the emitter starts.
SoundEmitterC::SoundEmitterC(uint32_t uniqueId, const SoundSystemRefC& system, int32_t hostUniqueId,
                             int32_t hostObjectIndex, ChannelDirectoryC* directory)
    : ZorvelC(hostUniqueId, hostObjectIndex, uniqueId), system_(system), directory_(directory) {
  // Up to eight ended channels per frame can be queued for Update without the vector growing.
  pendingDeletion_.reserve(8);
}

void SoundEmitterC::SetVolume(float volume) {
  // The test is written as a negated range check so a NaN volume also fails, is reported and
  // leaves volume_ unchanged.
  if (!(volume >= 0.0f && volume <= 1.0f)) {
    ReportError(
        VP_METHOD("SoundEmitterC::SetVolume"),
        " cannot set volume to over 1.0 or under 0.0 in call to  SoundEmitterC::SetVolume(): ",
        volume);
    return;
  }
  volume_ = volume;
}

ChannelC& SoundEmitterC::GetChannel(uint32_t uniqueId) {
  if (ChannelC* channel = FindChannel(uniqueId)) return *channel;
  ReportError(VP_METHOD("SoundEmitterC::GetChannel"), " channel with uniqueId: ", uniqueId,
              " not found in call to SoundEmitterC::GetChannel(): ", uniqueId);
  // An unknown id gets a reference to the emitter's own empty member channel, so every such caller
  // shares that one record and the reference stays valid.
  return defaultChannel_;
}

ChannelC* SoundEmitterC::FindChannel(uint32_t uniqueId) {
  auto entry = channels_.find(uniqueId);
  return entry != channels_.end() ? &entry->second : nullptr;
}

ChannelC* SoundEmitterC::FindChannel(const sound::Channel& channel) {
  // A linear search comparing layer channel handles; records that hold no layer channel are
  // skipped, and the first match wins.
  for (auto& [id, record] : channels_) {
    const FmodChannelC& fmod = record.GetFmodChannel();
    if (fmod.channel && *fmod.channel == channel) return &record;
  }
  return nullptr;
}

bool SoundEmitterC::IsChannelValid(uint32_t uniqueId) const {
  auto entry = channels_.find(uniqueId);
  // An id that is not filed answers false, the same as a filed channel that has ended.
  return entry != channels_.end() && entry->second.IsValid();
}

// ---- Playing

uint32_t SoundEmitterC::PlaySoundPaused(const HandleC<SoundC>& sound) {
  const SoundC* record = sound.operator->();
  // A handle that resolves to no record answers 0 and files nothing.
  if (record == nullptr) return 0;
  SoundPlayParamsC params;
  params.position = position_;
  params.velocity = velocity_;
  // Every channel starts paused, so its user data and auto-sync are set before any of it is heard;
  // PlaySound unpauses it afterwards.
  params.startPaused = true;
  params.volume = 1.0f;
  ChannelC played = record->PlaySoundA(params);
  const uint32_t id = played.GetUniqueId();
  // insert_or_assign replaces an older record filed under a reused id, and the reference stays
  // good because std::map nodes never move on later inserts.
  ChannelC& stored = channels_.insert_or_assign(id, played).first->second;
  // The callback finds the record through the directory, wherever the map has moved to.
  if (stored.HasFmodChannel() && directory_ != nullptr) {
    stored.GetFmodChannel().Call(
        [&](const sound::Channel& c) { return c.setUserData(static_cast<void*>(directory_)); });
  }
  // A new channel follows the emitter's volume or keeps its own, as the emitter's current default
  // says.
  stored.SetAutoSync(autoSyncDefault_);
  return id;
}

uint32_t SoundEmitterC::PlaySound(const HandleC<SoundC>& sound) {
  const uint32_t id = PlaySoundPaused(sound);
  // Only a channel that is now filed under the answered id is unpaused.
  if (ChannelC* channel = FindChannel(id)) channel->Play();
  return id;
}

// ---- The audio step

bool SoundEmitterC::CheckedValid(const ChannelC& channel) {
  if (!channel.HasFmodChannel()) {
    ReportNullReference<sound::Channel>("Get", kNullGetText);
    return false;
  }
  return channel.IsValid();
}

void SoundEmitterC::ClearChannelSyncHits() {
  for (auto& [id, channel] : channels_) {
    // Ended channels are skipped here and dropped by Update after the layer's update.
    if (CheckedValid(channel)) channel.ClearHitSyncPoints();
  }
}

void SoundEmitterC::Update(double dt) {
  // A paused area still moves its channels; a step of 0 would divide by zero.
  const double step = dt == 0.0 ? 0.001 : dt;
  const Vector2 velocity{static_cast<float>(velocity_.x / step),
                         static_cast<float>(velocity_.y / step)};
  for (auto& [id, channel] : channels_) {
    // Erasing while iterating the map would break the loop, so ended ids are queued and erased
    // after it.
    if (!CheckedValid(channel)) {
      pendingDeletion_.push_back(id);
      continue;
    }
    // Only 3D channels are placed at the emitter; 2D channels keep no position.
    if (channel.Is3d()) channel.Set3dAttributes(position_, velocity);
    // Auto-sync channels take the emitter's volume again every frame, so a per-channel volume
    // holds only on channels with auto-sync off.
    if (channel.GetAutoSync()) {
      FuncCallOneParam(channel.GetFmodChannel(), &sound::Channel::setVolume, volume_,
                       "ChannelC::SetVolume");
    }
  }
  for (uint32_t id : pendingDeletion_) {
    auto entry = channels_.find(id);
    if (entry == channels_.end()) {
      ReportError(VP_METHOD("SoundEmitterC::Update"),
                  " something went horribly wrong in SoundEmitterC::Updte(). uniqueId got added to "
                  "the deletion list that was not in the hash map");
      continue;
    }
    // The record's sync callback is removed before the record is erased.
    entry->second.DeleteSyncPointCallback();
    channels_.erase(entry);
  }
  pendingDeletion_.clear();
}

void SoundEmitterC::StopAllChannels() {
  for (auto& [id, channel] : channels_) {
    // Ended channels are neither stopped nor detached; they are only dropped along with the rest.
    if (!channel.IsValid()) continue;
    if (channel.GetPersistent()) {
      // It plays on without a record: it must not call back into one.
      channel.Detach();
    } else {
      channel.Stop();
    }
  }
  // Every record goes, persistent ones too, so the emitter keeps no channel after release.
  channels_.clear();
  ZorvelC::Release();
}
