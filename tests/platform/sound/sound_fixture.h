#pragma once
// Shared by the sound tests: systems that render into memory, the fixture files, and loudness.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound/sound.h"

namespace soundtest {

// No sound card here: the default device is OpenAL Soft's null output. Set before the library
// reads its settings, at the first call.
inline const bool kNullDriver = (setenv("ALSOFT_DRIVERS", "null", 0), true);

inline std::string Fixture(const std::string& name) {
  return std::string(SOUND_FIXTURE_DIR) + "/" + name;
}

constexpr int kRate = 44100;

// A loopback system, initialized with `channels` channels, released at the end.
class LoopbackSystem {
 public:
  explicit LoopbackSystem(int channels = 100, sound::SystemDesc desc = {}) {
    desc.backend = sound::Backend::kLoopback;
    desc.loopbackRate = kRate;
    EXPECT_EQ(sound::CreateSystem(&system_, desc), sound::kOk);
    EXPECT_EQ(system_->init(channels, sound::kInitNormal, nullptr), sound::kOk);
  }
  ~LoopbackSystem() { system_->release(); }
  LoopbackSystem(const LoopbackSystem&) = delete;
  LoopbackSystem& operator=(const LoopbackSystem&) = delete;

  sound::System* operator->() const { return system_; }
  sound::System* get() const { return system_; }

  sound::Sound* Load(const std::string& file, unsigned mode) {
    sound::Sound* sound = nullptr;
    EXPECT_EQ(system_->createSound(Fixture(file).c_str(), mode, &sound), sound::kOk);
    return sound;
  }

  // Renders `seconds` of output in frame-sized steps with an update before each, as a game
  // does; answers the RMS over every sample of the last `measured` seconds.
  double Run(double seconds, double measured = 0, int step = 512) {
    int total = static_cast<int>(seconds * kRate),
        skip = total - static_cast<int>(measured * kRate);
    double sum = 0;
    long count = 0;
    std::vector<float> out;
    int channels = 0;
    for (int done = 0; done < total; done += step) {
      EXPECT_EQ(system_->update(), sound::kOk);
      int frames = std::min(step, total - done);
      EXPECT_EQ(system_->renderLoopback(frames, &out, &channels), sound::kOk);
      for (int f = 0; f < frames; ++f) {
        if (done + f < skip) continue;
        for (int c = 0; c < channels; ++c)
          sum += double(out[f * channels + c]) * out[f * channels + c];
        count += channels;
      }
    }
    return count ? std::sqrt(sum / count) : 0;
  }

 private:
  sound::System* system_ = nullptr;
};

}  // namespace soundtest
