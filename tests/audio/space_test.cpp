// The sound space: start-up on each output, sounds by file name, and release.

#include <filesystem>

#include "foundation/config.h"
#include "platform/os/console.h"
#include "tests/audio/audio_fixture.h"
#include "tests/support/test_support.h"

namespace {

using audiotest::CueFile;
using audiotest::LoopbackSpace;

TEST(SoundSpaceStart, LoopbackStartsWithoutComplaint) {
  vptest::StdoutCapture out;
  const unsigned long pauses = os::PauseCount();
  LoopbackSpace audio;
  EXPECT_FALSE(audio.space.GetSystem().IsNull());
  EXPECT_EQ(out.Text().find("FMOD error"), std::string::npos) << out.Text();
  EXPECT_EQ(os::PauseCount(), pauses);
  EXPECT_EQ(audio.space.GetEmitterPool().name, "soundEmitCache");
  EXPECT_EQ(audio.space.GetOccluderPool().name, "soundOccludeCache");
}

// An area without a sound driver runs with its sound off: it starts without an error, and
// sounds load and play all the same.
TEST(SoundSpaceStart, NoDriverRunsWithSoundOff) {
  vptest::StdoutCapture out;
  const unsigned long pauses = os::PauseCount();
  sound::SystemDesc desc;
  desc.backend = sound::Backend::kNull;
  SoundSpaceC space(2, desc);
  space.Initialize();
  ASSERT_FALSE(space.GetSystem().IsNull());
  int drivers = -1;
  space.GetSystem().Peek()->getNumDrivers(&drivers);
  EXPECT_EQ(drivers, 0);

  HandleC<SoundC> sound = space.GetSound(CueFile(), 0);
  HandleC<SoundEmitterC> emitter = space.CreateSoundEmitter(7, 0);
  const uint32_t id = emitter->PlaySound(sound);
  EXPECT_NE(id, 0u);
  space.Update(0.016);
  EXPECT_TRUE(emitter->IsChannelValid(id));
  EXPECT_TRUE(emitter->GetChannel(id).GetIsPlaying());
  EXPECT_EQ(out.Text().find("FMOD error"), std::string::npos) << out.Text();
  EXPECT_EQ(os::PauseCount(), pauses);

  space.DeleteSoundEmitter(emitter);
  space.Release();
}

// When init cannot make the driver's speaker mode, the start sets stereo and inits again, so the
// area still has sound, in two channels.
TEST(SoundSpaceStart, OutputBufferAnswerRetriesInStereo) {
  struct Case {
    const char* what;
    sound::SpeakerMode driverMode;
    bool failFirstInit;
  };
  const Case cases[] = {
      {"a speaker mode the output cannot render", sound::SpeakerMode::kSurround, false},
      {"a first init that answers the output-buffer result", sound::SpeakerMode::k5Point1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vptest::StdoutCapture out;
    sound::SystemDesc desc = audiotest::Loopback();
    desc.loopbackSpeakerMode = c.driverMode;
    desc.failFirstInit = c.failFirstInit;
    LoopbackSpace audio(desc);
    std::vector<float> frames;
    int channels = 0;
    EXPECT_EQ(audio.space.GetSystem().Peek()->renderLoopback(16, &frames, &channels), sound::kOk);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(out.Text().find("FMOD error"), std::string::npos) << out.Text();
  }
}

TEST(SoundSpaceStart, FailedCallsArePrintedAndPaused) {
  vptest::StdoutCapture out;
  const unsigned long pauses = os::PauseCount();
  SoundSpaceC::CheckFmodResult(sound::kOk);
  EXPECT_EQ(out.Text(), "");
  SoundSpaceC::CheckFmodResult(sound::kOutputInit);
  EXPECT_EQ(out.Text(), "FMOD error! (60) \n");
  EXPECT_EQ(os::PauseCount(), pauses + 1);
}

// ---- Sounds by name

TEST(SoundSpaceSounds, OneRecordPerNameKeepsItsFirstMode) {
  LoopbackSpace audio;
  HandleC<SoundC> first = audio.space.GetSound(CueFile(), 0);
  HandleC<SoundC> second = audio.space.GetSound(CueFile(), 1);
  EXPECT_EQ(first.index, second.index);
  EXPECT_EQ(first.uniqueId, second.uniqueId);
  EXPECT_FALSE(second->Is3d());
  EXPECT_EQ(audio.space.GetSoundDatabase().cache.GetNumAlive(), 1u);
  EXPECT_DOUBLE_EQ(first->GetLength(), 1.0);
  EXPECT_EQ(first->GetNumSyncPoints(), 3u);
}

// Names are written with '\' separators; the file opens here, and the name stays as written.
TEST(SoundSpaceSounds, BackslashNamesOpenAndKeepTheirSpelling) {
  vptest::TempWorkDir dir;
  std::filesystem::create_directories(dir.Path() / "Media" / "Sounds");
  std::filesystem::copy_file(CueFile(), dir.Path() / "Media" / "Sounds" / "tone.wav");
  LoopbackSpace audio;
  const std::string name = "Media\\Sounds\\tone.wav";
  HandleC<SoundC> sound = audio.space.GetSound(name, 1);
  ASSERT_TRUE(sound.IsValid());
  EXPECT_TRUE(sound->IsLoaded());
  EXPECT_TRUE(sound->Is3d());
  EXPECT_EQ(sound->GetFileName(), name);
  EXPECT_TRUE(audio.space.GetSoundDatabase().GetHandleFromLookup(name).IsValid());
}

// A file that cannot be opened keeps its entry; playing it gives the empty channel (id 0), which
// the next audio step drops.
TEST(SoundSpaceSounds, UnopenableFileKeepsItsEntryAndPlaysNothing) {
  vptest::StdoutCapture out;
  LoopbackSpace audio;
  HandleC<SoundC> sound = audio.space.GetSound("missing.wav", 1);
  EXPECT_NE(out.Text().find("FMOD error when loading sound: missing.wav\n"), std::string::npos);
  ASSERT_TRUE(sound.IsValid());
  EXPECT_FALSE(sound->IsLoaded());
  EXPECT_EQ(sound->GetFileName(), "");
  EXPECT_EQ(audio.space.GetSound("missing.wav", 1).index, sound.index);

  HandleC<SoundEmitterC> emitter = audio.space.CreateSoundEmitter(1, 0);
  out.Clear();
  EXPECT_EQ(emitter->PlaySound(sound), 0u);
  EXPECT_NE(out.Text().find(" attempted to play sound:  that was not loaded"), std::string::npos)
      << out.Text();
  EXPECT_EQ(emitter->GetChannels().count(0), 1u);
  EXPECT_FALSE(emitter->IsChannelValid(0));
  audio.Step();
  EXPECT_TRUE(emitter->GetChannels().empty());
  audio.space.DeleteSoundEmitter(emitter);
}

// A sound file cut short loads as nothing, with the load line naming it, rather than as a
// sound of a few samples that plays silently.
TEST(SoundSpaceSounds, CutFileIsReportedByNameAndStaysUnloaded) {
  vptest::TempWorkDir dir;
  std::filesystem::copy_file(CueFile(), "cut.wav");
  std::filesystem::resize_file("cut.wav", 60);
  vptest::StdoutCapture out;
  LoopbackSpace audio;
  HandleC<SoundC> sound = audio.space.GetSound("cut.wav", 1);
  EXPECT_EQ(out.Text(), "FMOD error when loading sound: cut.wav\n");
  ASSERT_TRUE(sound.IsValid());
  EXPECT_FALSE(sound->IsLoaded());
}

// The audio step walks the emitter pool with it locked; a creation then is refused.
TEST(SoundSpaceComponents, EmitterCreationDuringAWalkIsRefused) {
  LoopbackSpace audio;
  vptest::StdoutCapture out;
  audio.space.GetEmitterPool()._Lock();
  HandleC<SoundEmitterC> refused = audio.space.CreateSoundEmitter(1, 0);
  audio.space.GetEmitterPool()._Unlock();
  // Only the checked build tests the lock on creation.
  EXPECT_EQ(refused.IsValid(), !kChecked);
  if (kChecked) {
    EXPECT_NE(out.Text().find(" cannot create object while protected container is locked"),
              std::string::npos);
  } else {
    audio.space.DeleteSoundEmitter(refused);
  }
  HandleC<SoundEmitterC> emitter = audio.space.CreateSoundEmitter(1, 0);
  ASSERT_TRUE(emitter.IsValid());
  EXPECT_EQ(emitter->slotIndex, emitter.index);
  EXPECT_EQ(emitter->hostUniqueId, 1);
  audio.space.DeleteSoundEmitter(emitter);
}

// ---- Release

// Release frees every sound and the system; the emitters' channels then answer as gone instead
// of reaching the freed system, and the space goes without leaking (the ASan build checks).
TEST(SoundSpaceRelease, PlayingChannelsAnswerGoneAfterRelease) {
  vptest::StdoutCapture out;
  auto space = std::make_unique<SoundSpaceC>(3, audiotest::Loopback());
  space->Initialize();
  HandleC<SoundC> sound = space->GetSound(CueFile(), 1);
  HandleC<SoundEmitterC> emitter = space->CreateSoundEmitter(1, 0);
  const uint32_t plain = emitter->PlaySound(sound);
  const uint32_t synced = emitter->PlaySoundPaused(sound);
  emitter->GetChannel(synced).SetSyncPointCallback(std::make_shared<DEBUGSyncPointFO>());
  emitter->GetChannel(synced).Play();
  HandleC<SoundOcclusionC> wall = space->CreateSoundOcclusion(1, 1);
  wall->SetAsUnitSurface(0, 10, 0);
  space->Update(0.016);
  ASSERT_TRUE(emitter->IsChannelValid(plain));

  space->Release();
  EXPECT_TRUE(space->GetSystem().IsNull());
  EXPECT_EQ(space->GetSoundDatabase().cache.GetNumAlive(), 0u);
  EXPECT_TRUE(space->GetSoundDatabase().GetLookup().empty());

  ChannelC& channel = emitter->GetChannel(plain);
  EXPECT_FALSE(channel.IsValid());
  EXPECT_FALSE(channel.GetIsPlaying());
  channel.SetVolume(0.5f);
  channel.Play();
  channel.Stop();
  EXPECT_EQ(
      channel.GetFmodChannel().Call([](const sound::Channel& c) { return c.setPaused(true); }),
      sound::kInvalidHandle);
  EXPECT_EQ(wall->GetGeometry(), nullptr);
  wall->SetPosition(1, 2);  // reported, nothing touched

  out.Clear();
  space->Update(0.016);
  if (kChecked) {
    EXPECT_NE(out.Text().find(" attempting to Get() NULL value in ReferenceC!"), std::string::npos);
  }
  EXPECT_TRUE(emitter->GetChannels().empty());
  space->DeleteSoundEmitter(emitter);
  space->DeleteSoundOcclusion(wall);
  sound.Invalidate();  // a handle must not outlive its pool
  space.reset();
}

// A space whose start never ran has no system: release empties the database all the same and
// reports each unloaded sound and the missing system.
TEST(SoundSpaceRelease, WithoutSystemStillEmptiesTheDatabase) {
  vptest::StdoutCapture out;
  SoundSpaceC space(4);
  HandleC<SoundC> a = space.GetSound("a.wav", 0);
  HandleC<SoundC> b = space.GetSound("b.wav", 1);
  EXPECT_FALSE(a->IsLoaded());
  a.Invalidate();
  b.Invalidate();
  out.Clear();
  space.Release();
  const std::string text = out.Text();
  EXPECT_TRUE(space.GetSoundDatabase().GetLookup().empty());
  EXPECT_NE(text.find("FMOD error when releasing sound: \n"), std::string::npos) << text;
  if (kChecked) {
    EXPECT_NE(text.find("RefC<class sound::System>::Get"), std::string::npos) << text;
  }
  EXPECT_NE(text.find("was not set to dead after being deleted"), std::string::npos) << text;
  // Nothing but the database held the sounds.
  EXPECT_EQ(text.find("still had active program handles"), std::string::npos) << text;
}

}  // namespace
