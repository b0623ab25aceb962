// Channels: stealing and stale handles, ends, pauses, loops, and the sync-point callback.

#include <thread>

#include "platform/sound/sound.h"
#include "tests/platform/sound/sound_fixture.h"

namespace {

using namespace sound;
using soundtest::kRate;
using soundtest::LoopbackSystem;

// What the callback saw, reached through the channel's user data.
struct Hit {
  int index;
  std::string name;
  double seconds;  // output rendered when the update that reported it ran
  std::thread::id thread;
};
// The callback's only link to the test: PlayThrough sets `seconds` before each update so every hit
// is stamped with the output rendered so far, and `sound` lets Record turn a sync point index into
// its name.
struct Recorder {
  Sound* sound = nullptr;
  double seconds = 0;
  std::vector<Hit> hits;
};

// The sync point index arrives in data1. The recorder comes back through the channel's user data,
// and the name is read through the sound's sync point lookup. The thread id is kept so the test
// can check that the callback ran inside update() on the calling thread.
Result Record(Channel channel, ChannelCallbackType type, std::intptr_t data1, std::intptr_t) {
  void* data = nullptr;
  EXPECT_EQ(type, ChannelCallbackType::kSyncPoint);
  EXPECT_EQ(channel.getUserData(&data), kOk);
  auto* recorder = static_cast<Recorder*>(data);
  SyncPoint* point = nullptr;
  char name[256] = {};
  EXPECT_EQ(recorder->sound->getSyncPoint(static_cast<int>(data1), &point), kOk);
  EXPECT_EQ(recorder->sound->getSyncPointInfo(point, name, sizeof name, nullptr, TimeUnit::kMs),
            kOk);
  recorder->hits.push_back(
      {static_cast<int>(data1), name, recorder->seconds, std::this_thread::get_id()});
  return kOk;
}

// Plays the cue fixture once through (plus its loops) in steps of `step` frames.
std::vector<Hit> PlayThrough(LoopbackSystem& system, unsigned mode, int loops, float frequency,
                             int step, double seconds) {
  Recorder recorder;
  recorder.sound = system.Load("tone_cues.wav", mode);
  Channel channel;
  // The channel starts paused so that user data, callback, loop count and frequency are all in
  // place before any frame is mixed; it is only unpaused at the end of setup.
  EXPECT_EQ(system->playSound(recorder.sound, true, &channel), kOk);
  EXPECT_EQ(channel.setUserData(&recorder), kOk);
  EXPECT_EQ(channel.setCallback(Record), kOk);
  EXPECT_EQ(channel.setLoopCount(loops), kOk);
  if (frequency > 0) {
    EXPECT_EQ(channel.setFrequency(frequency), kOk);
  }
  EXPECT_EQ(channel.setPaused(false), kOk);
  std::vector<float> out;
  // Update comes before render in each step. A cue crossed while rendering is therefore reported
  // by the next iteration's update, stamped with the time rendered before that update. That is why
  // a hit can be up to one step late but never early.
  for (int done = 0; done < seconds * kRate; done += step) {
    recorder.seconds = double(done) / kRate;
    EXPECT_EQ(system->update(), kOk);
    EXPECT_EQ(system->renderLoopback(step, &out, nullptr), kOk);
  }
  // The channel ends during the last render. This extra update is where it leaves, so its handle
  // is invalid afterwards.
  EXPECT_EQ(system->update(), kOk);
  bool playing = true;
  EXPECT_EQ(channel.isPlaying(&playing), kInvalidHandle) << "ended channels leave at the update";
  return recorder.hits;
}

TEST(SoundChannel, SyncPointsFireInOrderOnTheUpdatingThread) {
  // Cues at 0.1, 0.4 and 0.7 s; each is reported by the first update after it was played.
  const struct {
    const char* why;
    int loops;
    float frequency;
    int step;
    std::vector<double> times;
  } rows[] = {
      {"once, frame-sized steps", 0, 0, 512, {0.1, 0.4, 0.7}},
      {"twice through: every cue again", 1, 0, 512, {0.1, 0.4, 0.7, 1.1, 1.4, 1.7}},
      {"double frequency: half the time", 0, 16000, 512, {0.05, 0.2, 0.35}},
      {"half-second steps: two cues in one update", 0, 0, kRate / 2, {0.1, 0.4, 0.7}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    LoopbackSystem system;
    // A hit may be reported up to one step late, so the allowed window grows with the step. For
    // example, with half-second steps the cue at 0.4 s is reported by the update at 0.5 s, inside
    // 0.4 to 0.9 s.
    double stepSeconds = double(row.step) / kRate;
    std::vector<Hit> hits = PlayThrough(system, kMode2d, row.loops, row.frequency, row.step, 2.5);
    ASSERT_EQ(hits.size(), row.times.size());
    const char* names[] = {"alpha", "beta", "gamma"};
    for (std::size_t i = 0; i < hits.size(); ++i) {
      // Each pass through the sound reports the same three cues again, so the index and name cycle
      // with i % 3.
      EXPECT_EQ(hits[i].index, int(i % 3));
      EXPECT_EQ(hits[i].name, names[i % 3]);
      EXPECT_GE(hits[i].seconds, row.times[i] - 0.002);
      EXPECT_LE(hits[i].seconds, row.times[i] + stepSeconds + 0.002);
      EXPECT_EQ(hits[i].thread, std::this_thread::get_id());
    }
  }
}

TEST(SoundChannel, ALoopingSoundKeepsPlaying) {
  LoopbackSystem system;
  Sound* tone = system.Load("tone_cues.wav", kMode2d | kModeLoopNormal);
  Channel channel;
  ASSERT_EQ(system->playSound(tone, false, &channel), kOk);
  // The sound's own loop mode keeps it going past 2.5 s, although the non-looping rows above ended
  // within that time.
  EXPECT_GT(system.Run(2.5, 0.5), 0.1) << "a looping sound's channel loops unless told otherwise";
  bool playing = false;
  EXPECT_EQ(channel.isPlaying(&playing), kOk);
  EXPECT_TRUE(playing);
}

TEST(SoundChannel, TheOldestChannelIsStolenAndStaleHandlesSaySo) {
  LoopbackSystem system(3);
  Sound* tone = system.Load("tone_cues.wav", kMode2d | kModeLoopNormal);
  Channel c[6];
  int marker = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(system->playSound(tone, false, &c[i]), kOk);
  // c[0] is given user data and a callback so that, once it is stolen, the test can show that c[3]
  // inherits neither.
  ASSERT_EQ(c[0].setUserData(&marker), kOk);
  ASSERT_EQ(c[0].setCallback(
                +[](Channel, ChannelCallbackType, std::intptr_t, std::intptr_t) { return kOk; }),
            kOk);
  ASSERT_EQ(system->playSound(tone, false, &c[3]), kOk);

  bool playing = false;
  EXPECT_EQ(c[0].isPlaying(&playing), kChannelStolen);
  EXPECT_EQ(c[0].setVolume(0.5f), kChannelStolen);
  void* data = &marker;
  EXPECT_EQ(c[3].getUserData(&data), kOk);
  EXPECT_EQ(data, nullptr) << "the new channel inherits nothing of the stolen one";

  // Stopping c[1] frees its place, so c[4] plays without stealing; c[2] is still valid until c[5]
  // steals it as the oldest left.
  EXPECT_EQ(c[1].stop(), kOk);
  EXPECT_EQ(c[1].isPlaying(&playing), kInvalidHandle);
  ASSERT_EQ(system->playSound(tone, false, &c[4]), kOk);  // the stopped channel's place is free
  EXPECT_EQ(c[2].isPlaying(&playing), kOk);
  ASSERT_EQ(system->playSound(tone, false, &c[5]), kOk);
  EXPECT_EQ(c[2].isPlaying(&playing), kChannelStolen);
  for (int i : {3, 4, 5}) EXPECT_EQ(c[i].isPlaying(&playing), kOk) << i;
  // A default Channel is an invalid handle rather than a stolen one.
  EXPECT_EQ(Channel{}.isPlaying(&playing), kInvalidHandle);
  EXPECT_EQ(Channel{}.stop(), kInvalidHandle);
}

TEST(SoundChannel, PausedChannelsAreValidAndSilentUntilResumed) {
  LoopbackSystem system;
  Sound* tone = system.Load("tone_cues.wav", kMode2d | kModeLoopNormal);
  Channel channel;
  ASSERT_EQ(system->playSound(tone, true, &channel), kOk);
  bool playing = false;
  EXPECT_EQ(channel.isPlaying(&playing), kOk);
  EXPECT_TRUE(playing);
  EXPECT_LT(system.Run(0.1), 1e-6);
  ASSERT_EQ(channel.setPaused(false), kOk);
  EXPECT_GT(system.Run(0.1, 0.05), 0.1);
  ASSERT_EQ(channel.setPaused(true), kOk);
  EXPECT_LT(system.Run(0.1, 0.05), 1e-6);
  ASSERT_EQ(channel.setVolume(0), kOk);
  ASSERT_EQ(channel.setPaused(false), kOk);
  EXPECT_LT(system.Run(0.1, 0.05), 1e-6) << "volume 0";
}

TEST(SoundChannel, BadArgumentsAreRefused) {
  LoopbackSystem system;
  Sound* flat = system.Load("tone_cues.wav", kMode2d);
  Channel channel;
  ASSERT_EQ(system->playSound(flat, true, &channel), kOk);
  // The call with this position must be refused on a 2D sound before its values matter.
  Vector nan{std::nanf(""), 0, 0};
  const struct {
    const char* call;
    Result got, want;
  } rows[] = {
      {"setLoopCount(-2)", channel.setLoopCount(-2), kInvalidParam},
      {"setFrequency(0)", channel.setFrequency(0), kInvalidParam},
      {"setFrequency(nan)", channel.setFrequency(std::nanf("")), kInvalidParam},
      {"setVolume(nan)", channel.setVolume(std::nanf("")), kInvalidParam},
      {"set3DAttributes on 2D", channel.set3DAttributes(&nan, nullptr), kNeeds3d},
      {"playSound(null)", system->playSound(nullptr, false, &channel), kInvalidParam},
  };
  for (const auto& row : rows) EXPECT_EQ(row.got, row.want) << row.call;
  // The refused set3DAttributes and playSound calls leave the channel's mode 2D.
  unsigned mode = 0;
  EXPECT_EQ(channel.getMode(&mode), kOk);
  EXPECT_EQ(mode & kMode3d, 0u);
}

}  // namespace
