// The sound emitter, sound occlusion and particle occluder libraries in a live area: scripts
// make the components, play and steer channels, and read the sync points a channel passed.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "audio/sound_space.h"
#include "foundation/config.h"
#include "tests/support/lua_fixture.h"
#include "world/actor_set.h"
#include "world/area.h"

namespace {

class SoundLibrariesTest : public vptest::AreaWorldTest {
 protected:
  SoundLibrariesTest() {
    Run(first_, "env = " + std::to_string(first_) + " tone = '" + std::string(VORPANE_SOURCE_DIR) +
                    "/tests/platform/sound/data/tone_cues.wav'");
  }

  // Runs an expect script in area first_ and fails with every broken case it collected.
  void ExpectScript(const std::string& name) { EXPECT_EQ(RunScript(first_, name), ""); }

  int Number(const std::string& code) { return std::stoi(Run(first_, "return " + code)); }
};

TEST_F(SoundLibrariesTest, EmitterPlaysAndSteersChannels) {
  ExpectScript("sound_emitter.lua");
  const std::string console = TakeConsole();
  EXPECT_NE(console.find("invalid channel. Early return.\n"), std::string::npos);
  EXPECT_NE(console.find("invalid emitter. Early return.\n"), std::string::npos);
  EXPECT_NE(console.find("DEBUG VECTOR:\n0\n7\n"), std::string::npos) << console;
  if (kChecked) {
    EXPECT_NE(console.find("zorvel allocation failed for object. Object was:"), std::string::npos);
    EXPECT_NE(console.find(" object accessed was not valid in call to: "
                           "LuaCreateSoundEmitterZorvel() envIndex: "),
              std::string::npos);
    EXPECT_NE(console.find("did not have a valid sound Emitter in call to: LuaSetSoundEmitVolume"),
              std::string::npos);
  }
}

// Only a channel started paused records the sync points it passes, and a script reads them in
// the script phase after the audio step that passed them.
TEST_F(SoundLibrariesTest, PausedPlaysRecordSyncPointsOnceResumed) {
  ExpectScript("sound_emitter.lua");
  SoundSpaceC& sound = *Area(first_).GetSoundSpace();
  Run(first_, "CppPlayChannel(env, 0, 0, paused)");
  int pausedHits = 0;
  int plainHits = 0;
  for (int step = 0; step < 17; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sound.Update(0.05);
    pausedHits += Number("CppGetChannelHitSyncPoints(env, 0, 0, paused) or -100");
    plainHits += Number("CppGetChannelHitSyncPoints(env, 0, 0, plainChannel) or -100");
  }
  // The sound's sync points after its first lie at 400 and 700 ms; the output runs in real
  // time, so a slow machine may still be short of the second.
  EXPECT_GE(pausedHits, 1);
  EXPECT_LE(pausedHits, 2);
  EXPECT_EQ(plainHits, 0);
}

TEST_F(SoundLibrariesTest, OcclusionWallIsShapedFromScripts) {
  ExpectScript("sound_occlusion.lua");
  const std::string console = TakeConsole();
  EXPECT_NE(console.find("SoundOcclusionC::SetPosition attempted to operate on a NULL geometry"),
            std::string::npos)
      << console;
  if (kChecked) {
    EXPECT_NE(console.find("did not have a valid sound Occlusion in call to: LuaSetSoundOccScale"),
              std::string::npos);
  }
}

TEST_F(SoundLibrariesTest, ParticleOccluderIsShapedFromScripts) {
  ExpectScript("particle_occluder.lua");
  const std::string console = TakeConsole();
  EXPECT_NE(console.find("STOP: top not equal to \n"), std::string::npos) << console;
  if (kChecked) {
    EXPECT_NE(console.find("ERROR: GetParticleOccluderSafeSPC\n"), std::string::npos) << console;
  }
}

}  // namespace
