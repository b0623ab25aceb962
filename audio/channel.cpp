// Channel records, the calls on layer channels, and the channel callback.

#include "audio/channel.h"

#include <string>

#include "foundation/config.h"
#include "foundation/stream_line.h"
#include "foundation/streams.h"

// ---- Calls on layer channels

bool IsValidRaw(const FmodChannelC& channel) {
  // FmodChannelC::Call answers kInvalidHandle without calling the layer when the record holds no
  // channel or the system is released, so empty records and channels of a released system land in
  // the false branch below.
  bool playing = false;
  const sound::Result r =
      channel.Call([&](const sound::Channel& c) { return c.isPlaying(&playing); });
  if (r == sound::kOk) return true;
  if (r == sound::kChannelStolen || r == sound::kInvalidHandle) return false;
  // Any other result code is reported, but the channel still counts as valid, so callers go on to
  // make their own call.
  ReportError(VP_METHOD("IsValidRaw"),
              " some other error occured in ChannelC::IsValid(). Code was: ", static_cast<int>(r));
  return true;
}

namespace {

// Shared body of both FuncCallOneParam overloads. Value is deduced from both the member pointer
// and the value argument, so the float and bool overloads each pass exactly matching types.
template <class Value>
void CallSetter(const FmodChannelC& channel, sound::Result (sound::Channel::*setter)(Value) const,
                Value value, const char* callerName) {
  // An invalid channel is skipped silently. Only a failing call on a channel that passed the
  // validity test is reported.
  if (!IsValidRaw(channel)) return;
  const sound::Result r = channel.Call([&](const sound::Channel& c) { return (c.*setter)(value); });
  // The report always names FuncCallOneParam as the method, and the caller's name is added as
  // detail.
  if (r != sound::kOk) ReportError(VP_METHOD("FuncCallOneParam"), " in ", callerName);
}

}  // namespace

void FuncCallOneParam(const FmodChannelC& channel,
                      sound::Result (sound::Channel::*setter)(float) const, float value,
                      const char* callerName) {
  CallSetter(channel, setter, value, callerName);
}

void FuncCallOneParam(const FmodChannelC& channel,
                      sound::Result (sound::Channel::*setter)(bool) const, bool value,
                      const char* callerName) {
  CallSetter(channel, setter, value, callerName);
}

void FuncCallNoParam(const FmodChannelC& channel,
                     sound::Result (sound::Channel::*function)() const) {
  if (!IsValidRaw(channel)) return;
  const sound::Result r = channel.Call([&](const sound::Channel& c) { return (c.*function)(); });
  // The detail text is fixed to "ChannelC::Stop" whatever function was passed.
  if (r != sound::kOk) ReportError(VP_METHOD("FuncCallNoParam"), " in ", "ChannelC::Stop");
}

// ---- The record

ChannelC::ChannelC(const SoundSystemRefC& system, const SoundC& parent, sound::Channel channel,
                   uint32_t uniqueId)
    : fmod_{system, channel}, parent_(parent), uniqueId_(uniqueId) {}

// The validity test comes first, so a stale channel answers false without a report. If the call
// fails on a valid channel, it is reported and the answer is whatever playing holds.
bool ChannelC::GetIsPlaying() const {
  if (!IsValid()) return false;
  bool playing = false;
  if (fmod_.Call([&](const sound::Channel& c) { return c.isPlaying(&playing); }) != sound::kOk) {
    ReportError(VP_METHOD("ChannelC::GetIsPlaying"), " in ", "ChannelC::GetIsPlaying");
  }
  return playing;
}

// No validity test here. An empty record or a released system makes Call answer kInvalidHandle,
// which is reported and gives mode 0, so Is3d answers false.
unsigned ChannelC::GetMode() const {
  unsigned mode = 0;
  if (sound::Result r = fmod_.Call([&](const sound::Channel& c) { return c.getMode(&mode); });
      r != sound::kOk) {
    ReportError(VP_METHOD("ChannelC::GetMode"), " cannot get mode ",
                " in channel \n\rerror: ", sound::ErrorString(r));
    return 0;
  }
  return mode;
}

void ChannelC::SetVolume(float volume) {
  FuncCallOneParam(fmod_, &sound::Channel::setVolume, volume, "ChannelC::SetVolume");
}

void ChannelC::SetFrequency(float hertz) {
  FuncCallOneParam(fmod_, &sound::Channel::setFrequency, hertz, "ChannelC::SetFrequency");
}

// Play and Pause both go through setPaused. PlaySoundA starts each channel paused and calls Play
// only when params.startPaused is false.
void ChannelC::Play() {
  FuncCallOneParam(fmod_, &sound::Channel::setPaused, false, "ChannelC::Play");
}

void ChannelC::Pause() {
  FuncCallOneParam(fmod_, &sound::Channel::setPaused, true, "ChannelC::Pause");
}

void ChannelC::Stop() { FuncCallNoParam(fmod_, &sound::Channel::stop); }

void ChannelC::Set3dAttributes(const Vector2& position, const Vector2& velocity) {
  if (!IsValid()) return;
  const sound::Vector p{position.x, position.y, 0}, v{velocity.x, velocity.y, 0};
  if (fmod_.Call([&](const sound::Channel& c) { return c.set3DAttributes(&p, &v); }) !=
      sound::kOk) {
    ReportError(VP_METHOD("ChannelC::Set3dAttributes"),
                " setting of 3D attributes failed in call to ChannelC::Set3dAttributes()");
  }
}

// Accepts counts from -1 upward. Anything lower is reported before validity is even tested.
void ChannelC::SetLoopCount(int count) {
  const char* method = VP_METHOD("ChannelC::SetLoopCount");
  if (count < -1) {
    ReportError(method, " in  ChannelC::SetLoopCount(), could set loop cout to", count);
    return;
  }
  if (!IsValid()) {
    ReportError(method, " in  ChannelC::SetLoopCount(), channel is not valid");
    return;
  }
  if (fmod_.Call([&](const sound::Channel& c) { return c.setLoopCount(count); }) != sound::kOk) {
    ReportError(method, " in  ChannelC::SetLoopCount(), could set loop enable on channel");
  }
}

// An invalid layer channel and a record without a parent both warn, under the stream lock, and
// answer null. The pointer otherwise points into this record's own optional copy, so it lives only
// as long as the record.
const SoundC* ChannelC::GetParentSound() const {
  if (!IsValid() || !parent_) {
    StreamLockC lock(StreamMutex());
    gWarningStream
        << "WARNING: we are accessing the parent sound of an invalid channel... not sure "
           "what to do here..."
        << LineEnd;
    return nullptr;
  }
  return &*parent_;
}

// Needs no valid channel, unlike GetParentSound: any record holding a parent gives its file name,
// else an empty string.
std::string ChannelC::GetSoundName() const {
  return parent_ ? parent_->GetFileName() : std::string();
}

// ---- Callbacks

void ChannelC::EnableCallbacks() {
  // The flag changes only on success, so a failed setCallback leaves callbacksEnabled_ as it was.
  const sound::Result r =
      fmod_.Call([](const sound::Channel& c) { return c.setCallback(ChannelCallback); });
  if (r != sound::kOk) {
    WriteErrorLine("ERROR: could not enable callbacks on channel from sound: ", GetSoundName(),
                   ". Error: ", static_cast<int>(r));
    return;
  }
  callbacksEnabled_ = true;
}

void ChannelC::DisableCallbacks() {
  const sound::Result r =
      fmod_.Call([](const sound::Channel& c) { return c.setCallback(nullptr); });
  if (r != sound::kOk) {
    WriteErrorLine("ERROR: could not disable callbacks on channel from sound: ", GetSoundName(),
                   ". Error: ", static_cast<int>(r));
    return;
  }
  callbacksEnabled_ = false;
}

// With no stored callback object nothing happens. With one, the layer callback flips, so two
// SetSyncPointCallback calls with non-empty objects leave callbacks off.
void ChannelC::ToggleCallbacks() {
  if (!callback_) return;
  if (callbacksEnabled_) {
    DisableCallbacks();
  } else {
    EnableCallbacks();
  }
}

void ChannelC::SetSyncPointCallback(std::shared_ptr<SyncPointCallbackC> callback) {
  callback_ = std::move(callback);
  ToggleCallbacks();
}

// The setCallback result is dropped and Call's result is ignored as well. The flag is cleared
// regardless of what the layer answered.
void ChannelC::Detach() {
  fmod_.Call([](const sound::Channel& c) {
    c.setCallback(nullptr);
    return c.setUserData(nullptr);
  });
  callbacksEnabled_ = false;
}

sound::Result ChannelCallback(sound::Channel channel, sound::ChannelCallbackType type,
                              std::intptr_t data1, std::intptr_t) {
  // data1 carries the sync point index for sync-point events. Every other event type returns kOk
  // untouched.
  if (type != sound::ChannelCallbackType::kSyncPoint) return sound::kOk;
  void* data = nullptr;
  if (sound::Result r = channel.getUserData(&data); r != sound::kOk) {
    WriteErrorLine("ERROR: in channel callback, cannot get channel object: ", static_cast<int>(r));
    return sound::kOk;
  }
  if (data == nullptr) {
    WriteErrorLine("ERROR: in channel callback, had no user data to owning channel object ");
    return sound::kOk;
  }
  // The user data is read as the channel directory, which maps the layer channel back to its
  // record. The checkValue test rejects records whose destructor has already written kChannelDead.
  ChannelC* record = static_cast<ChannelDirectoryC*>(data)->FindChannel(channel);
  if (record == nullptr || record->checkValue != kChannelLive) {
    WriteErrorLine(
        "ERROR: sanity check for channel failed, this means the channel is likley pointing to a "
        "dead/invalid ChannelC object");
    return sound::kOk;
  }
  // The first sync point of a sound never counts: hits start at index 1.
  if (data1 == 0) return sound::kOk;
  const SoundC* parent = record->GetParentSound();
  if (parent == nullptr) {
    WriteErrorLine("ERROR: channel did not have parent sound");
    return sound::kOk;
  }
  // Example: for a sound with 4 sync points, data1 of 1 to 3 passes. 0 has already returned, while
  // 4 or a negative value is reported here.
  const unsigned count = parent->GetNumSyncPoints();
  if (data1 < 0 || static_cast<unsigned long>(data1) >= count) {
    WriteErrorLine("ERROR: channel from sound: ", parent->GetFileName(),
                   " attempted to access out of range syncpoint index: ", static_cast<long>(data1),
                   ". Max was ", count);
    return sound::kOk;
  }
  const SyncPointC point = parent->GetSyncPoint(static_cast<unsigned>(data1));
  // GetSyncPoint answers a default SyncPointC when its lookup fails; an index below zero is
  // treated as that failure.
  if (point.index < 0) {
    WriteErrorLine("ERROR: channel from sound: ", parent->GetFileName(),
                   " retrieved an invalid syncpoint: ", static_cast<long>(data1));
    return sound::kOk;
  }
  // The hit is stored before the callback object is consulted, so the point reaches the hit list
  // even when no callback is set or its check fails.
  record->AddHitSyncPoint(point);
  if (std::shared_ptr<SyncPointCallbackC> callback = record->GetSyncPointCallback()) {
    // SyncPointCallbackC's destructor zeroes checkValue, so an object that has already been
    // destroyed fails this test instead of being called.
    if (callback->checkValue != kSyncCallbackLive) {
      WriteErrorLine("ERROR: channel syncFO from sound: ", parent->GetFileName(),
                     " did not pass sanity check");
    } else {
      (*callback)(*record, point);
    }
  }
  return sound::kOk;
}
