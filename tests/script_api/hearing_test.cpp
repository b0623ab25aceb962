// What the listener of an area hears, with the sounds placed from Lua: the level falls with the
// emitter's distance and behind a sound occluder.
//
// An area's sound space plays on the default output device. Here that device is the sound
// library's own file writer, chosen through its configuration before anything opens a device,
// so the test reads back what the area's device mixed, in real time. One area only: every
// device of the process writes to the one configured file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_space.h"
#include "tests/support/lua_fixture.h"
#include "tests/support/test_support.h"
#include "world/area.h"
#include "world/world.h"

namespace {

std::filesystem::path ScratchFile(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("vorpane_hearing_" + std::to_string(getpid()) + "_" + name);
}

// Before any device opens: the default device becomes the writer of a float stereo file.
const std::filesystem::path kHeardFile = [] {
  const std::filesystem::path wave = ScratchFile("heard.wav");
  const std::filesystem::path config = ScratchFile("sound.conf");
  std::ofstream(config) << "[general]\ndrivers = wave\nchannels = stereo\n"
                           "sample-type = float32\nfrequency = 44100\n"
                           "[wave]\nfile = "
                        << wave.string() << "\n";
  setenv("ALSOFT_CONF", config.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  return wave;
}();

// The samples the file writer has written so far, from the start of its data.
class HeardFileC {
 public:
  // Bytes of sample data written so far.
  std::size_t Written() {
    Load();
    return bytes_.size() > dataStart_ ? bytes_.size() - dataStart_ : 0;
  }
  // The RMS of both sides over the data between two marks of Written().
  double Rms(std::size_t from, std::size_t to) {
    Load();
    const std::size_t frame = 8;  // two floats
    from -= from % frame;
    to -= to % frame;
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t at = dataStart_ + from; at + 4 <= dataStart_ + to; at += 4, ++count) {
      float sample = 0;
      std::memcpy(&sample, bytes_.data() + at, 4);
      sum += double(sample) * sample;
    }
    return count == 0 ? 0.0 : std::sqrt(sum / double(count));
  }
  bool IsFloatStereo() {
    Load();
    return channels_ == 2 && bits_ == 32;
  }
  // The writer's header reaches the file only when its mixer thread has filled the first stdio
  // buffer, which on a loaded machine can take far longer than the script's set-up: wait for it.
  bool WaitForFloatStereo() {
    for (int tries = 0; tries < 500 && !IsFloatStereo(); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return IsFloatStereo();
  }

 private:
  void Load() {
    std::ifstream in(kHeardFile, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    // RIFF chunks after the 12-byte head: the format, then the data, open-ended while writing.
    for (std::size_t at = 12; at + 8 <= bytes_.size();) {
      uint32_t size = 0;
      std::memcpy(&size, bytes_.data() + at + 4, 4);
      if (std::memcmp(bytes_.data() + at, "fmt ", 4) == 0 && at + 24 <= bytes_.size()) {
        std::memcpy(&channels_, bytes_.data() + at + 10, 2);
        std::memcpy(&bits_, bytes_.data() + at + 22, 2);
      }
      if (std::memcmp(bytes_.data() + at, "data", 4) == 0) {
        dataStart_ = at + 8;
        return;
      }
      at += 8 + size;
    }
    dataStart_ = bytes_.size();
  }

  std::vector<char> bytes_;
  std::size_t dataStart_ = 0;
  uint16_t channels_ = 0;
  uint16_t bits_ = 0;
};

class HearingTest : public ::testing::Test {
 protected:
  HearingTest() {
    vptest::StartScriptWorld(*world_);
    area_ = world_->CreateArea("", nullptr);
    vptest::RunLua(State(), "dofile('" + std::string(VORPANE_SUPPORT_LUA) + "/expect.lua')");
    vptest::RunLua(State(), "env = " + std::to_string(area_) + " tone = '" +
                                std::string(VORPANE_SOURCE_DIR) +
                                "/tests/platform/sound/data/tone_cues.wav'");
  }
  ~HearingTest() override {
    world_->RemoveAllAreas();
    std::error_code ignored;
    std::filesystem::remove(kHeardFile, ignored);
    std::filesystem::remove(ScratchFile("sound.conf"), ignored);
  }

  lua_State* State() { return world_->GetArea(area_)->GetVm().GetVm(); }

  // Runs the area's audio steps for a while, as its worker would, at the pace of the output.
  void Listen(double seconds) {
    SoundSpaceC& sound = *world_->GetArea(area_)->GetSoundSpace();
    for (double passed = 0; passed < seconds; passed += 0.02) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      sound.Update(0.02);
    }
  }
  // The level heard once the last change has reached the output.
  double Heard() {
    Listen(0.3);
    const std::size_t from = heard_.Written();
    Listen(0.3);
    return heard_.Rms(from, heard_.Written());
  }

  vptest::ErrorLogCapture log_;
  vptest::StdoutCapture out_;
  WorldC* world_ = WorldC::Instance();
  uint32_t area_ = 0;
  HeardFileC heard_;
};

TEST_F(HearingTest, LevelFallsWithDistanceAndBehindAnOccluderPlacedFromLua) {
  EXPECT_EQ(vptest::RunExpectScript(State(), vptest::LuaFixture("hearing.lua")), "");
  ASSERT_TRUE(heard_.WaitForFloatStereo()) << "the file writer did not take the output";

  const double near = Heard();
  ASSERT_GT(near, 0.02) << "the emitter 10 units away is heard";

  // Further away, quieter, until the rolloff's end leaves nothing.
  vptest::RunLua(State(), "CppSetSoundEmitPosition(env, a, source, 50, 0)");
  const double middle = Heard();
  vptest::RunLua(State(), "CppSetSoundEmitPosition(env, a, source, 90, 0)");
  const double far = Heard();
  EXPECT_LT(middle, near * 0.95);
  EXPECT_LT(far, middle * 0.8);
  EXPECT_GT(far, 0.0);

  // Back where it was, with a wall across the way.
  vptest::RunLua(State(), R"(
    CppSetSoundEmitPosition(env, a, source, 10, 0)
    CppSetSoundOccAsSurface(env, a, wall, 0, 40, 0)
    CppSetSoundOccPosition(env, a, wall, 5, 0)
  )");
  const double occluded = Heard();
  EXPECT_LT(occluded, near * 0.3);

  // Moved out of the way, the wall blocks nothing.
  vptest::RunLua(State(), "CppSetSoundOccPosition(env, a, wall, 5, 200)");
  EXPECT_NEAR(Heard() / near, 1.0, 0.2);
}

}  // namespace
