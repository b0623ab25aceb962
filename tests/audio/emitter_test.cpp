// Emitters and their channels: where they are heard, the channel operations, and release.

#include "tests/audio/audio_fixture.h"
#include "tests/support/test_support.h"

namespace {

using audiotest::CueFile;
using audiotest::LoopbackSpace;
using audiotest::Loudness;

// A started space with one emitter and the cue sound loaded in 3D.
class EmitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sound = audio.space.GetSound(CueFile(), 1);
    emitter = audio.space.CreateSoundEmitter(11, 2);
    ASSERT_TRUE(emitter.IsValid());
  }
  void TearDown() override {
    if (emitter.IsValid()) audio.space.DeleteSoundEmitter(emitter);
  }

  LoopbackSpace audio;
  HandleC<SoundC> sound;
  HandleC<SoundEmitterC> emitter;
};

// The emitter's position is where its 3D channels are heard from, relative to the listener:
// beside it to one side, nowhere beyond the rolloff's 100 units, and the channel follows when the
// emitter moves.
TEST_F(EmitterTest, PlaysFromItsPosition) {
  audio.space.SetListenerTransform({0, 0}, {0, 0});
  emitter->SetPosition(-40, 0);
  const uint32_t id = emitter->PlaySound(sound);
  emitter->GetChannel(id).SetLoopCount(-1);
  const Loudness left = audio.Run(0.2, 0.1);
  EXPECT_GT(left.left, 0.05);
  EXPECT_GT(left.left, 2 * left.right);

  emitter->SetPosition(150, 0);
  const Loudness far = audio.Run(0.2, 0.1);
  EXPECT_LT(far.Total(), 1e-4);

  // The listener goes to the emitter instead.
  audio.space.SetListenerTransform({150, 0}, {0, 0});
  const Loudness near = audio.Run(0.2, 0.1);
  EXPECT_GT(near.Total(), 0.1);
}

TEST_F(EmitterTest, PausedChannelIsValidUntilItEnds) {
  const uint32_t id = emitter->PlaySoundPaused(sound);
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(emitter->IsChannelValid(id));
  EXPECT_TRUE(emitter->GetChannel(id).GetIsPlaying());  // paused counts as playing
  EXPECT_LT(audio.Run(0.1, 0.05).Total(), 1e-4);

  emitter->GetChannel(id).Play();
  EXPECT_GT(audio.Run(0.1, 0.05).Total(), 0.05);
  emitter->GetChannel(id).Pause();
  EXPECT_LT(audio.Run(0.1, 0.05).Total(), 1e-4);
  EXPECT_TRUE(emitter->IsChannelValid(id));
  emitter->GetChannel(id).Play();
  EXPECT_GT(audio.Run(0.1, 0.05).Total(), 0.05);

  emitter->GetChannel(id).Stop();
  EXPECT_FALSE(emitter->IsChannelValid(id));
  EXPECT_EQ(emitter->GetChannels().count(id), 1u);  // until the next audio step
  audio.Step();
  EXPECT_EQ(emitter->GetChannels().count(id), 0u);
}

TEST_F(EmitterTest, ChannelEndsAfterItsLoopsAndIsDropped) {
  const uint32_t once = emitter->PlaySound(sound);
  const uint32_t twice = emitter->PlaySound(sound);
  emitter->GetChannel(twice).SetLoopCount(1);
  audio.Run(1.3, 0);
  EXPECT_EQ(emitter->GetChannels().count(once), 0u);
  EXPECT_TRUE(emitter->IsChannelValid(twice));
  audio.Run(1.0, 0);
  EXPECT_TRUE(emitter->GetChannels().empty());
}

// The emitter's volume reaches the channels that follow it, at the next audio step.
TEST_F(EmitterTest, VolumeFollowsTheEmitterUnlessTheChannelOptsOut) {
  emitter->SetPosition(0, 0);
  const uint32_t following = emitter->PlaySound(sound);
  emitter->GetChannel(following).SetLoopCount(-1);
  const double full = audio.Run(0.1, 0.05).Total();

  emitter->SetVolume(0.25f);
  EXPECT_NEAR(audio.Run(0.1, 0.05).Total() / full, 0.25, 0.03);

  emitter->GetChannel(following).SetAutoSync(false);
  emitter->GetChannel(following).SetVolume(1.0f);
  EXPECT_NEAR(audio.Run(0.1, 0.05).Total() / full, 1.0, 0.05);

  // A channel started after the default changed does not follow either.
  emitter->SetAutoSyncDefault(false);
  const uint32_t later = emitter->PlaySound(sound);
  EXPECT_FALSE(emitter->GetChannel(later).GetAutoSync());
}

TEST_F(EmitterTest, BadArgumentsAreReportedAndChangeNothing) {
  vptest::StdoutCapture out;
  emitter->SetVolume(0.5f);
  emitter->SetVolume(1.5f);
  EXPECT_FLOAT_EQ(emitter->GetVolume(), 0.5f);
  EXPECT_NE(out.Text().find(" cannot set volume to over 1.0 or under 0.0 in call to  "
                            "SoundEmitterC::SetVolume(): 1.5"),
            std::string::npos)
      << out.Text();

  const uint32_t id = emitter->PlaySound(sound);
  out.Clear();
  emitter->GetChannel(id).SetLoopCount(-2);
  EXPECT_NE(out.Text().find(" in  ChannelC::SetLoopCount(), could set loop cout to-2"),
            std::string::npos);
  audio.Run(1.2, 0);
  EXPECT_TRUE(emitter->GetChannels().empty()) << "the loop count stayed at once";

  out.Clear();
  ChannelC& missing = emitter->GetChannel(999999);
  EXPECT_NE(out.Text().find(" channel with uniqueId: 999999 not found"), std::string::npos);
  EXPECT_EQ(missing.GetUniqueId(), 0u);
  missing.Play();  // the empty channel: nothing happens
  EXPECT_FALSE(missing.IsValid());
}

TEST_F(EmitterTest, ZeroStepMovesChannelsWithoutComplaint) {
  emitter->PlaySound(sound);
  vptest::StdoutCapture out;
  audio.space.Update(0.0);
  EXPECT_EQ(out.Text(), "");
}

// Deleting an emitter stops only the channels that are not persistent; the persistent ones play
// on without a record.
TEST_F(EmitterTest, ReleaseStopsOnlyChannelsThatAreNotPersistent) {
  const uint32_t kept = emitter->PlaySound(sound);
  const uint32_t stopped = emitter->PlaySound(sound);
  emitter->GetChannel(stopped).SetPersistent(false);
  const FmodChannelC keptLayer = emitter->GetChannel(kept).GetFmodChannel();
  const FmodChannelC stoppedLayer = emitter->GetChannel(stopped).GetFmodChannel();
  audio.Step();

  audio.space.DeleteSoundEmitter(emitter);
  EXPECT_EQ(audio.space.GetEmitterPool().GetNumAlive(), 0u);
  EXPECT_TRUE(IsValidRaw(keptLayer));
  EXPECT_FALSE(IsValidRaw(stoppedLayer));
}

// Emitters are copied when their pool grows; their channels stay addressable by id.
TEST_F(EmitterTest, ChannelsSurvivePoolGrowth) {
  const uint32_t id = emitter->PlaySound(sound);
  std::vector<HandleC<SoundEmitterC>> others;
  for (int i = 0; i < 40; ++i) others.push_back(audio.space.CreateSoundEmitter(100 + i, 0));
  EXPECT_TRUE(emitter->IsChannelValid(id));
  emitter->GetChannel(id).Pause();
  audio.Step();
  EXPECT_TRUE(emitter->IsChannelValid(id));
  for (HandleC<SoundEmitterC>& other : others) audio.space.DeleteSoundEmitter(other);
}

}  // namespace
