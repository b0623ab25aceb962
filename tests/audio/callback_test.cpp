// Sync points: what the channel callback records, when, and that it never reaches records that
// moved or were dropped.

#include "tests/audio/audio_fixture.h"
#include "tests/support/test_support.h"

namespace {

using audiotest::CueFile;
using audiotest::LoopbackSpace;

struct CallC {
  uint32_t channel;
  int32_t index;
  std::string name;
};

class RecordingCallback : public SyncPointCallbackC {
 public:
  explicit RecordingCallback(std::vector<CallC>* calls) : calls_(calls) {}
  void operator()(ChannelC& channel, const SyncPointC& point) override {
    calls_->push_back({channel.GetUniqueId(), point.index, point.name});
  }

 private:
  std::vector<CallC>* calls_;
};

class SyncPointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sound = audio.space.GetSound(CueFile(), 0);
    emitter = audio.space.CreateSoundEmitter(5, 0);
  }
  void TearDown() override {
    if (emitter.IsValid()) audio.space.DeleteSoundEmitter(emitter);
  }

  // Starts the sound paused, gives it a recording callback, and plays it.
  uint32_t PlaySynced() {
    const uint32_t id = emitter->PlaySoundPaused(sound);
    emitter->GetChannel(id).SetSyncPointCallback(std::make_shared<RecordingCallback>(&calls));
    emitter->GetChannel(id).Play();
    return id;
  }

  // Runs the audio step frame by frame for `seconds`, noting the hits each frame left for scripts.
  std::vector<SyncPointC> Collect(uint32_t id, double seconds) {
    std::vector<SyncPointC> seen;
    for (int i = 0; i < seconds / audiotest::kStepSeconds; ++i) {
      audio.Step();
      if (ChannelC* channel = emitter->FindChannel(id)) {
        std::vector<SyncPointC> hits;
        channel->GetHitSyncPoints(hits);
        seen.insert(seen.end(), hits.begin(), hits.end());
      }
    }
    return seen;
  }

  LoopbackSpace audio;
  HandleC<SoundC> sound;
  HandleC<SoundEmitterC> emitter;
  std::vector<CallC> calls;
};

// The fixture has sync points at 100, 400 and 700 ms. The first of a sound never counts (index
// 0 is skipped), so the hits are the second and third, in order, each seen in one frame only.
TEST_F(SyncPointTest, HitsArriveInOrderWithTheirIndices) {
  vptest::StdoutCapture out;
  const uint32_t id = PlaySynced();
  ASSERT_TRUE(emitter->GetChannel(id).GetCallbacksEnabled());
  const std::vector<SyncPointC> seen = Collect(id, 0.9);
  ASSERT_EQ(seen.size(), 2u) << out.Text();
  EXPECT_EQ(seen[0].index, 1);
  EXPECT_EQ(seen[0].name, "beta");
  EXPECT_EQ(seen[0].offset, 400u);
  EXPECT_EQ(seen[1].index, 2);
  EXPECT_EQ(seen[1].name, "gamma");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].channel, id);
  EXPECT_EQ(calls[0].index, 1);
  EXPECT_EQ(calls[1].index, 2);
  EXPECT_EQ(out.Text().find("ERROR"), std::string::npos) << out.Text();
}

// A hit is there for the script phase after the step that passed it, and gone after the next.
TEST_F(SyncPointTest, HitsLastOneAudioStep) {
  const uint32_t id = PlaySynced();
  int stepsWithHits = 0;
  for (int i = 0; i < 0.9 / audiotest::kStepSeconds; ++i) {
    audio.Step();
    const size_t hits = emitter->GetChannel(id).GetHits().size();
    EXPECT_LE(hits, 1u);
    stepsWithHits += hits > 0 ? 1 : 0;
  }
  EXPECT_EQ(stepsWithHits, 2);
}

// Two sync points passed within one audio step give two hits in the same frame.
TEST_F(SyncPointTest, OneLongStepCanHoldSeveralHits) {
  const uint32_t id = PlaySynced();
  audio.space.Update(0.0);  // the layer starts the channel at its update
  std::vector<float> out;
  audio.space.GetSystem().Peek()->renderLoopback(audiotest::kRate * 9 / 10, &out, nullptr);
  audio.space.Update(0.9);
  ASSERT_EQ(emitter->GetChannel(id).GetHits().size(), 2u);
  EXPECT_EQ(emitter->GetChannel(id).GetHits()[1].index, 2);
}

TEST_F(SyncPointTest, PlainPlaysRecordNothing) {
  const uint32_t id = emitter->PlaySound(sound);
  EXPECT_FALSE(emitter->GetChannel(id).GetCallbacksEnabled());
  EXPECT_TRUE(Collect(id, 0.9).empty());
}

// Setting a callback object toggles the layer callback, so setting one twice turns it off.
TEST_F(SyncPointTest, SecondCallbackObjectTurnsCallbacksOff) {
  const uint32_t id = emitter->PlaySoundPaused(sound);
  ChannelC& channel = emitter->GetChannel(id);
  channel.SetSyncPointCallback(std::make_shared<RecordingCallback>(&calls));
  channel.SetSyncPointCallback(std::make_shared<RecordingCallback>(&calls));
  EXPECT_FALSE(channel.GetCallbacksEnabled());
  channel.Play();
  EXPECT_TRUE(Collect(id, 0.9).empty());
  EXPECT_TRUE(calls.empty());
}

// The records move when the emitter pool grows after the play; the callback still finds the
// current one.
TEST_F(SyncPointTest, HitsReachTheRecordAfterThePoolGrew) {
  vptest::StdoutCapture out;
  const uint32_t id = PlaySynced();
  std::vector<HandleC<SoundEmitterC>> others;
  for (int i = 0; i < 40; ++i) others.push_back(audio.space.CreateSoundEmitter(200 + i, 0));
  EXPECT_EQ(Collect(id, 0.9).size(), 2u);
  EXPECT_EQ(out.Text().find("sanity check"), std::string::npos) << out.Text();
  for (HandleC<SoundEmitterC>& other : others) audio.space.DeleteSoundEmitter(other);
}

// A persistent channel outlives its emitter without a record: it must not call back any more.
TEST_F(SyncPointTest, DroppedChannelsNoLongerCallBack) {
  vptest::StdoutCapture out;
  const uint32_t id = PlaySynced();
  const FmodChannelC layer = emitter->GetChannel(id).GetFmodChannel();
  audio.space.DeleteSoundEmitter(emitter);
  ASSERT_TRUE(IsValidRaw(layer));
  void* data = &calls;
  layer.Call([&](const sound::Channel& c) { return c.getUserData(&data); });
  EXPECT_EQ(data, nullptr);
  for (int i = 0; i < 0.9 / audiotest::kStepSeconds; ++i) audio.Step();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(out.Text().find("ERROR"), std::string::npos) << out.Text();
}

// The callback's own failure paths, called the way the layer calls it.
TEST_F(SyncPointTest, CallbackReportsWhatItCannotUse) {
  const uint32_t id = emitter->PlaySoundPaused(sound);
  const FmodChannelC layer = emitter->GetChannel(id).GetFmodChannel();
  const sound::Channel channel = *layer.channel;
  vptest::StdoutCapture out;

  EXPECT_EQ(ChannelCallback(channel, sound::ChannelCallbackType::kSyncPoint, 5, 0), sound::kOk);
  EXPECT_NE(out.Text().find("ERROR: channel from sound: " + CueFile() +
                            " attempted to access out of range syncpoint index: 5. Max was 3\n"),
            std::string::npos)
      << out.Text();

  out.Clear();
  channel.setUserData(nullptr);
  ChannelCallback(channel, sound::ChannelCallbackType::kSyncPoint, 1, 0);
  EXPECT_EQ(out.Text(), "ERROR: in channel callback, had no user data to owning channel object \n");

  out.Clear();
  ChannelCallback(sound::Channel(), sound::ChannelCallbackType::kSyncPoint, 1, 0);
  EXPECT_EQ(out.Text(), "ERROR: in channel callback, cannot get channel object: 36\n");
  EXPECT_TRUE(emitter->GetChannel(id).GetHits().empty());
}

// Sync point look-ups on the sound itself.
TEST_F(SyncPointTest, SoundAnswersItsSyncPoints) {
  vptest::StdoutCapture out;
  const SyncPointC gamma = sound->GetSyncPoint(2);
  EXPECT_EQ(gamma.name, "gamma");
  EXPECT_EQ(gamma.offset, 700u);
  EXPECT_EQ(sound->GetSyncPointList().size(), 3u);
  sound->GetSyncPoint(0);
  EXPECT_EQ(sound->GetSyncPointList().size(), 3u) << "read once";
  const SyncPointC bad = sound->GetSyncPoint(3);
  EXPECT_EQ(bad.index, -1);
  EXPECT_NE(out.Text().find("ERROR: sync point index: 3 is out of range for sound: " + CueFile() +
                            " with 3 sync points\n"),
            std::string::npos)
      << out.Text();
}

}  // namespace
