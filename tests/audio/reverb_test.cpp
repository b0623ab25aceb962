// Reverb presets by name, and the space passing them on.

#include "audio/reverb.h"
#include "tests/audio/audio_fixture.h"
#include "tests/support/test_support.h"

namespace {

TEST(ReverbNames, MapToTheirPresets) {
  struct Case {
    const char* name;
    int environment;
    bool reported;
  };
  // Each case pairs a name with the environment index TranslateToReverbObject gives it and with
  // whether a report is printed; "off" gives -1, and any unmatched name falls back to environment
  // 0 with a report.
  const Case cases[] = {
      {"off", -1, false},
      {"default", 0, false},
      {"room", 2, false},
      {"cave", 8, false},
      {"stone", 5, false},
      {"arena", 9, false},
      {"forest", 15, false},
      {"bathroom", 3, false},
      // Whole names only, case included: anything else is reported and gives the generic room.
      {"Cave", 0, true},
      {"off ", 0, true},
      {"", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so one name's report cannot satisfy another case's check.
    vptest::StdoutCapture out;
    EXPECT_EQ(TranslateToReverbObject(c.name).environment, c.environment);
    const std::string report = std::string(
                                   " call to TranslateToReverbObject() had unrecognized "
                                   "reverb setting name: ") +
                               c.name + "\n";
    EXPECT_EQ(out.Text().find(report) != std::string::npos, c.reported) << out.Text();
  }
  // The translated object also carries the preset's properties, checked here through the cave
  // decay time.
  EXPECT_EQ(TranslateToReverbObject("cave").decayTime,
            sound::ReverbPresetProperties(sound::ReverbPreset::kCave).decayTime);
}

TEST(ReverbNames, SpaceSetsThemAndSettingsWithoutASystemAreReported) {
  audiotest::LoopbackSpace audio;
  // On a started space neither call prints anything.
  vptest::StdoutCapture out;
  audio.space.SetAmbientReverb("cave");
  audio.space.Set3dSettings(1.0f, 1.0f, 1.0f);
  EXPECT_EQ(out.Text(), "");

  // Never initialized, so this space has no system to pass the settings to.
  SoundSpaceC unstarted(6);
  unstarted.SetAmbientReverb("cave");
  unstarted.SetListenerTransform({1, 2}, {0, 0});
  // Only checked builds print the null reference report.
  if (kChecked) {
    EXPECT_NE(out.Text().find("RefC<class sound::System>::Get"), std::string::npos);
  }
}

}  // namespace
