#pragma once
// Sound spaces that render into memory, so tests can hear where and whether a sound plays.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/sound_space.h"

namespace audiotest {

// No sound card here: a device backend falls back to OpenAL Soft's null output.
inline const bool kNullDriver = (setenv("ALSOFT_DRIVERS", "null", 0), true);

// One second of 400 Hz at half scale, sync points "alpha", "beta", "gamma" at 100, 400, 700 ms.
inline std::string CueFile() { return std::string(SOUND_FIXTURE_DIR) + "/tone_cues.wav"; }

constexpr int kRate = 44100;
constexpr int kStep = 512;
constexpr double kStepSeconds = double(kStep) / kRate;

inline sound::SystemDesc Loopback() {
  sound::SystemDesc desc;
  desc.backend = sound::Backend::kLoopback;
  desc.loopbackRate = kRate;
  return desc;
}

struct Loudness {
  double left = 0, right = 0;
  double Total() const { return std::sqrt((left * left + right * right) / 2); }
};

// A started space on the loopback output, released at the end.
class LoopbackSpace {
 public:
  explicit LoopbackSpace(sound::SystemDesc desc = Loopback()) : space(1, desc) {
    space.Initialize();
  }
  ~LoopbackSpace() {
    if (!space.GetSystem().IsNull()) space.Release();
  }

  // One frame: the audio step, then one step of output.
  void Step() {
    space.Update(kStepSeconds);
    std::vector<float> out;
    int channels = 0;
    space.GetSystem().Peek()->renderLoopback(kStep, &out, &channels);
    last.assign(out.begin(), out.end());
    lastChannels = channels;
  }

  // Runs `seconds`; answers the RMS of each side over the last `measured` seconds.
  Loudness Run(double seconds, double measured) {
    const int steps = static_cast<int>(seconds / kStepSeconds);
    const int skip = steps - static_cast<int>(measured / kStepSeconds);
    double left = 0, right = 0;
    long frames = 0;
    for (int i = 0; i < steps; ++i) {
      Step();
      if (i < skip) continue;
      for (int f = 0; f < kStep; ++f) {
        left += double(last[f * lastChannels]) * last[f * lastChannels];
        right += double(last[f * lastChannels + 1]) * last[f * lastChannels + 1];
      }
      frames += kStep;
    }
    return {std::sqrt(left / frames), std::sqrt(right / frames)};
  }

  SoundSpaceC space;
  std::vector<float> last;
  int lastChannels = 0;
};

}  // namespace audiotest
