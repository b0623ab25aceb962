// The system: start-up answers, the stereo retry, the null backend, systems side by side.

#include <thread>

#include "platform/os/counter.h"
#include "platform/sound/sound.h"
#include "tests/platform/sound/sound_fixture.h"

namespace {

using namespace sound;
using soundtest::Fixture;
using soundtest::LoopbackSystem;

// Everything up to the first init is answered before the system starts: the driver list, caps,
// rate, name, format and buffer size. After init, a second init and the setters that only apply
// before start-up are refused with kInitialized instead of being applied.
TEST(SoundSystem, StartUpAnswersWhatTheDriverIs) {
  SystemDesc desc;
  desc.backend = Backend::kLoopback;
  desc.loopbackRate = 48000;
  desc.loopbackDriverName = "SigmaTel Audio";
  System* system = nullptr;
  ASSERT_EQ(CreateSystem(&system, desc), kOk);
  unsigned version = 0;
  // The version is only checked against a floor, so any later version also passes.
  EXPECT_EQ(system->getVersion(&version), kOk);
  EXPECT_GE(version, 0x44401u);
  int drivers = 0;
  EXPECT_EQ(system->getNumDrivers(&drivers), kOk);
  EXPECT_EQ(drivers, 1);
  // Rate and mode start at values the call must overwrite for the checks to pass.
  unsigned caps = 99;
  SpeakerMode mode = SpeakerMode::kRaw;
  int rate = 0;
  EXPECT_EQ(system->getDriverCaps(0, &caps, &rate, &mode), kOk);
  EXPECT_EQ(caps & kCapsHardwareEmulated, 0u);
  EXPECT_EQ(rate, 48000);
  // The loopback driver reports stereo although the desc sets no speaker mode.
  EXPECT_EQ(mode, SpeakerMode::kStereo);
  char name[256];
  EXPECT_EQ(system->getDriverInfo(0, name, sizeof name), kOk);
  EXPECT_STREQ(name, "SigmaTel Audio");
  // A 5-byte buffer takes four characters plus the terminator, and cutting the name short is still
  // kOk.
  EXPECT_EQ(system->getDriverInfo(0, name, 5), kOk);
  EXPECT_STREQ(name, "Sigm") << "cut to the buffer, terminator included";
  // Only driver 0 exists, so index 1 is out of range.
  EXPECT_EQ(system->getDriverInfo(1, name, sizeof name), kInvalidParam);

  EXPECT_EQ(system->setSoftwareFormat(48000, SoundFormat::kPcmFloat, 0, 0, Resampler::kLinear),
            kOk);
  EXPECT_EQ(system->setDSPBufferSize(1024, 10), kOk);
  EXPECT_EQ(system->init(100, kInitNormal, nullptr), kOk);
  EXPECT_EQ(system->init(100, kInitNormal, nullptr), kInitialized);
  EXPECT_EQ(system->setSpeakerMode(SpeakerMode::kStereo), kInitialized);
  EXPECT_EQ(system->setOutput(OutputType::kNoSound), kInitialized);
  EXPECT_EQ(system->release(), kOk);
}

// Both cases fail the first init with kOutputCreateBuffer. Afterwards the system still accepts a
// speaker mode and a second init, so a failed start-up leaves it as if init had never been called.
TEST(SoundSystem, InitAnswersCreateBufferAndStereoTheRetrySucceeds) {
  // The test seam on a real device, and a speaker mode the loopback output cannot render.
  SystemDesc seam;
  seam.failFirstInit = true;
  SystemDesc surround;
  surround.backend = Backend::kLoopback;
  surround.loopbackSpeakerMode = SpeakerMode::kSurround;
  for (const SystemDesc& desc : {seam, surround}) {
    // The failing case is named by its backend number: the seam uses the default backend, the
    // other uses loopback.
    SCOPED_TRACE(static_cast<int>(desc.backend));
    System* system = nullptr;
    ASSERT_EQ(CreateSystem(&system, desc), kOk);
    SpeakerMode mode = SpeakerMode::kRaw;
    ASSERT_EQ(system->getDriverCaps(0, nullptr, nullptr, &mode), kOk);
    // The mode the driver reports is set back on purpose, so the first init runs on that mode and
    // only the later switch to stereo differs.
    ASSERT_EQ(system->setSpeakerMode(mode), kOk);
    EXPECT_EQ(system->init(100, kInitNormal, nullptr), kOutputCreateBuffer);
    EXPECT_EQ(system->update(), kInitialization) << "nothing was started";
    ASSERT_EQ(system->setSpeakerMode(SpeakerMode::kStereo), kOk);
    EXPECT_EQ(system->init(100, kInitNormal, nullptr), kOk);
    EXPECT_EQ(system->update(), kOk);
    EXPECT_EQ(system->release(), kOk);
  }
}

// Both ways of running without a device are covered: the kNull backend, and the default backend
// switched to kNoSound before init. Each reports zero drivers and accepts every 3D, geometry and
// reverb call, and playback still advances by the counter.
TEST(SoundSystem, WithoutADeviceEveryCallSucceedsAndTimeStillPasses) {
  // A counter in place of the clock, so the null output's time is the test's.
  std::int64_t now = 0;
  // The lambda reads `now` by reference, so raising `now` moves time forward; with 1000 as the
  // rate, `now` counts milliseconds.
  os::SetCounterSource({[&] { return now; }, 1000});
  for (bool askedForNoSound : {false, true}) {
    SCOPED_TRACE(askedForNoSound ? "setOutput(kNoSound)" : "no device");
    SystemDesc desc;
    if (!askedForNoSound) desc.backend = Backend::kNull;
    System* system = nullptr;
    ASSERT_EQ(CreateSystem(&system, desc), kOk);
    if (askedForNoSound) {
      ASSERT_EQ(system->setOutput(OutputType::kNoSound), kOk);
    }
    int drivers = -1;
    EXPECT_EQ(system->getNumDrivers(&drivers), kOk);
    EXPECT_EQ(drivers, 0);
    EXPECT_EQ(system->init(100, kInitNormal, nullptr), kOk);

    Sound* tone = nullptr;
    ASSERT_EQ(system->createSound(Fixture("tone_cues.wav").c_str(), kMode3d | kMode3dCustomRolloff,
                                  &tone),
              kOk);
    // Two-point rolloff: full volume at distance 0, silent at 100. The channel sits at (5, 5, 0),
    // about 7.07 from the listener.
    const Vector curve[] = {{0, 1, 0}, {100, 0, 0}};
    Vector at{5, 5, 0}, zero{}, forward{0, 0, 1}, up{0, 1, 0};
    EXPECT_EQ(tone->set3DCustomRolloff(curve, 2), kOk);
    Channel channel;
    // The channel starts paused, so every attribute and the callback are in place before it plays.
    EXPECT_EQ(system->playSound(tone, true, &channel), kOk);
    EXPECT_EQ(channel.set3DAttributes(&at, &zero), kOk);
    EXPECT_EQ(channel.setVolume(0.5f), kOk);
    EXPECT_EQ(channel.setFrequency(11025), kOk);
    // A loop count of 0 plays once, so the channel can end within the frames below.
    EXPECT_EQ(channel.setLoopCount(0), kOk);
    // `hits` is static because the unary plus turns the capture-free lambda into a plain function
    // pointer, which cannot capture. It is reset on each pass of the loop, and the callback counts
    // every call whatever its type.
    static int hits;
    hits = 0;
    EXPECT_EQ(channel.setCallback(+[](Channel, ChannelCallbackType, std::intptr_t, std::intptr_t) {
      ++hits;
      return kOk;
    }),
              kOk);
    EXPECT_EQ(channel.setPaused(false), kOk);
    Geometry* wall = nullptr;
    const Vector quad[] = {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}};
    // Room for exactly one polygon of three vertices, which is what addPolygon adds.
    EXPECT_EQ(system->createGeometry(1, 3, &wall), kOk);
    EXPECT_EQ(wall->addPolygon(1, 1, true, 3, quad, nullptr), kOk);
    EXPECT_EQ(wall->setPosition(&at), kOk);
    EXPECT_EQ(system->set3DListenerAttributes(0, &zero, &zero, &forward, &up), kOk);
    EXPECT_EQ(system->set3DSettings(1, 1, 1), kOk);
    ReverbProperties cave = ReverbPresetProperties(ReverbPreset::kCave);
    EXPECT_EQ(system->setReverbProperties(&cave), kOk);

    for (int frame = 0; frame < 40; ++frame) {  // 40 frames of 50 ms: longer than the sound
      EXPECT_EQ(system->update(), kOk);
      now += 50;
    }
    EXPECT_EQ(hits, 3) << "the channel played through all its cues";
    bool playing = true;
    // A channel that has ended no longer has a valid handle, so isPlaying answers kInvalidHandle
    // rather than false.
    EXPECT_EQ(channel.isPlaying(&playing), kInvalidHandle) << "and ended";
    EXPECT_EQ(wall->release(), kOk);
    EXPECT_EQ(tone->release(), kOk);
    EXPECT_EQ(system->release(), kOk);
  }
  // An empty source puts the default counter back for the tests that follow.
  os::SetCounterSource({});
}

TEST(SoundSystem, WithoutADeviceTimeBeforeTheFirstSoundIsNotPlayedLater) {
  // The null output starts mixing with the first sound: a reverb set before is taken, and the
  // time that passed before is not played off against that sound.
  std::int64_t now = 0;
  os::SetCounterSource({[&] { return now; }, 1000});
  SystemDesc desc;
  desc.backend = Backend::kNull;
  System* system = nullptr;
  ASSERT_EQ(CreateSystem(&system, desc), kOk);
  ASSERT_EQ(system->init(100, kInitNormal, nullptr), kOk);
  ReverbProperties cave = ReverbPresetProperties(ReverbPreset::kCave);
  EXPECT_EQ(system->setReverbProperties(&cave), kOk);
  // Five seconds pass with no sound playing: ten updates, 500 ms apart.
  for (int frame = 0; frame < 10; ++frame, now += 500) EXPECT_EQ(system->update(), kOk);

  Sound* tone = nullptr;
  ASSERT_EQ(system->createSound(Fixture("tone_cues.wav").c_str(), kMode2d, &tone), kOk);
  unsigned lengthMs = 0;
  ASSERT_EQ(tone->getLength(&lengthMs, TimeUnit::kMs), kOk);
  // The tone must be longer than 300 ms so the loop below runs at least twice.
  ASSERT_GT(lengthMs, 300u);
  Channel channel;
  ASSERT_EQ(system->playSound(tone, false, &channel), kOk);
  bool playing = false;
  // The loop stops 200 ms before the tone's length, which leaves margin for mixing granularity.
  // Had the silent five seconds been counted, the tone would already be over here.
  for (unsigned played = 0; played + 200 < lengthMs; played += 50, now += 50) {
    EXPECT_EQ(system->update(), kOk);
    ASSERT_EQ(channel.isPlaying(&playing), kOk) << "ended after " << played << " ms";
    EXPECT_TRUE(playing);
  }
  // One more second: 20 updates of 50 ms each.
  for (int frame = 0; frame < 20; ++frame, now += 50) EXPECT_EQ(system->update(), kOk);
  EXPECT_EQ(channel.isPlaying(&playing), kInvalidHandle) << "and then it ends";
  EXPECT_EQ(system->release(), kOk);
  os::SetCounterSource({});
}

// A plain CreateSystem opens the default device. The fixture's null driver setting gives it
// exactly one driver.
TEST(SoundSystem, TheDefaultDeviceRunsWithTheNullDriver) {
  System* system = nullptr;
  ASSERT_EQ(CreateSystem(&system), kOk);
  int drivers = 0;
  EXPECT_EQ(system->getNumDrivers(&drivers), kOk);
  EXPECT_EQ(drivers, 1);
  EXPECT_EQ(system->init(100, kInitNormal, nullptr), kOk);
  Sound* tone = nullptr;
  ASSERT_EQ(system->createSound(Fixture("tone_cues.wav").c_str(), kMode2d, &tone), kOk);
  Channel channel;
  EXPECT_EQ(system->playSound(tone, false, &channel), kOk);
  EXPECT_EQ(system->update(), kOk);
  bool playing = false;
  EXPECT_EQ(channel.isPlaying(&playing), kOk);
  EXPECT_TRUE(playing);
  // The tone is never released by the test; release must still answer kOk.
  EXPECT_EQ(system->release(), kOk) << "frees the sound still alive";
}

TEST(SoundSystem, SystemsSideBySideKeepTheirOwnChannels) {
  // Each system has its own context; calls on one must never land in the other's, whichever
  // thread makes them.
  LoopbackSystem loud, quiet;
  Sound* tone = loud.Load("tone_cues.wav", kMode2d | kModeLoopNormal);
  Sound* other = quiet.Load("tone_cues.wav", kMode2d | kModeLoopNormal);
  Channel channel, paused;
  ASSERT_EQ(loud->playSound(tone, false, &channel), kOk);
  ASSERT_EQ(quiet->playSound(other, true, &paused), kOk);
  // `tone` belongs to `loud`, so `quiet` refuses to play it.
  EXPECT_EQ(quiet->playSound(tone, false, &channel), kInvalidParam) << "a sound of another system";
  // Run(0.1, 0.05) renders 4410 frames and measures only the last 2205 of them. `quiet`'s only
  // channel is paused, so its output stays below 1e-6.
  EXPECT_GT(loud.Run(0.1, 0.05), 0.1);
  EXPECT_LT(quiet.Run(0.1), 1e-6);
  // The starting values fail both checks, so a thread that never ran cannot pass.
  double threadQuiet = 1, threadLoud = 0;
  std::thread([&] {
    threadQuiet = quiet.Run(0.1);
    threadLoud = loud.Run(0.1, 0.05);
  }).join();
  EXPECT_LT(threadQuiet, 1e-6);
  EXPECT_GT(threadLoud, 0.1);
  EXPECT_GT(loud.Run(0.1, 0.05), 0.1) << "back on the first thread";
}

}  // namespace
