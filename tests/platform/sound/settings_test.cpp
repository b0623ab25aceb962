// Whatever a game sets on the listener, the 3D settings, the reverb, channels and walls, OpenAL
// gets only values it takes: a value out of its range is an error it records, and a few of them
// (a speed of sound far from a real one together with a reverb) end the process inside the
// library. Every setter here runs with ordinary and extreme values mixed, a sound playing, and
// every update followed by a check of OpenAL's error state and of the rendered samples.

#include <AL/al.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/sound/sound.h"
#include "tests/platform/sound/sound_fixture.h"

namespace {

using namespace sound;
using soundtest::LoopbackSystem;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr unsigned kMode3dLooped = kModeLoopNormal | kMode3d | kModeSoftware | kMode3dCustomRolloff;

// Ordinary values first, then the ends of what a float holds.
const float kValues[] = {1,       0,      0.5f,    100,      -1,   1e-3f, 1e6f, -1e6f,
                         FLT_MIN, 1e-40f, FLT_MAX, -FLT_MAX, kInf, -kInf, kNan};

// The presets, then each field of the generic room pushed to each value.
std::vector<ReverbProperties> ReverbCases() {
  std::vector<ReverbProperties> cases;
  for (ReverbPreset preset : {ReverbPreset::kOff, ReverbPreset::kGeneric, ReverbPreset::kRoom,
                              ReverbPreset::kBathroom, ReverbPreset::kStoneRoom,
                              ReverbPreset::kCave, ReverbPreset::kArena, ReverbPreset::kForest}) {
    cases.push_back(ReverbPresetProperties(preset));
  }
  const ReverbProperties generic = ReverbPresetProperties(ReverbPreset::kGeneric);
  std::vector<std::function<float&(ReverbProperties&)>> fields = {
      [](ReverbProperties& p) -> float& { return p.density; },
      [](ReverbProperties& p) -> float& { return p.diffusion; },
      [](ReverbProperties& p) -> float& { return p.gain; },
      [](ReverbProperties& p) -> float& { return p.gainHF; },
      [](ReverbProperties& p) -> float& { return p.gainLF; },
      [](ReverbProperties& p) -> float& { return p.decayTime; },
      [](ReverbProperties& p) -> float& { return p.decayHFRatio; },
      [](ReverbProperties& p) -> float& { return p.decayLFRatio; },
      [](ReverbProperties& p) -> float& { return p.reflectionsGain; },
      [](ReverbProperties& p) -> float& { return p.reflectionsDelay; },
      [](ReverbProperties& p) -> float& { return p.reflectionsPan[0]; },
      [](ReverbProperties& p) -> float& { return p.lateReverbGain; },
      [](ReverbProperties& p) -> float& { return p.lateReverbDelay; },
      [](ReverbProperties& p) -> float& { return p.lateReverbPan[2]; },
      [](ReverbProperties& p) -> float& { return p.echoTime; },
      [](ReverbProperties& p) -> float& { return p.echoDepth; },
      [](ReverbProperties& p) -> float& { return p.modulationTime; },
      [](ReverbProperties& p) -> float& { return p.modulationDepth; },
      [](ReverbProperties& p) -> float& { return p.airAbsorptionGainHF; },
      [](ReverbProperties& p) -> float& { return p.hfReference; },
      [](ReverbProperties& p) -> float& { return p.lfReference; },
      [](ReverbProperties& p) -> float& { return p.roomRolloffFactor; },
  };
  for (const auto& field : fields) {
    for (float value : kValues) {
      ReverbProperties p = generic;
      field(p) = value;
      cases.push_back(p);
    }
  }
  for (int limit : {0, 1, -7, 1 << 30}) {
    ReverbProperties p = generic;
    p.decayHFLimit = limit;
    cases.push_back(p);
  }
  ReverbProperties everything = generic;  // every field at once at the far end
  for (const auto& field : fields) field(everything) = FLT_MAX;
  cases.push_back(everything);
  return cases;
}

// A tone playing in 3D and one in 2D, so both paths reach the mixer.
struct Playing {
  LoopbackSystem system{8};
  Sound* tone3d = system.Load("tone_cues.wav", kMode3dLooped);
  Sound* tone2d = system.Load("tone_cues.wav", kModeLoopNormal | kMode2d);
  Channel near3d, flat;
  Geometry* wall = nullptr;

  Playing() {
    // A wall across the way, so occlusion is looked for on every path.
    EXPECT_EQ(system->createGeometry(1, 4, &wall), kOk);
    const Vector quad[] = {{1, 10, 20}, {1, 10, -20}, {1, -10, -20}, {1, -10, 20}};
    EXPECT_EQ(wall->addPolygon(0.5f, 0.5f, true, 4, quad, nullptr), kOk);
    const Vector curve[] = {{0, 1, 0}, {80, 0.7f, 0}, {100, 0, 0}};
    EXPECT_EQ(tone3d->set3DCustomRolloff(curve, 3), kOk);
    EXPECT_EQ(system->playSound(tone3d, false, &near3d), kOk);
    EXPECT_EQ(system->playSound(tone2d, false, &flat), kOk);
    const Vector at{3, 4, 0};
    EXPECT_EQ(near3d.set3DAttributes(&at, nullptr), kOk);
  }

  // One game frame: update, then a little output. OpenAL must have taken everything, and the
  // output must be numbers.
  void Frame(const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(system->update(), kOk);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    std::vector<float> out;
    int channels = 0;
    ASSERT_EQ(system->renderLoopback(256, &out, &channels), kOk);
    for (float sample : out) ASSERT_TRUE(std::isfinite(sample)) << sample;
  }
};

std::string Text(float value) { return std::to_string(value); }

TEST(SoundSettings, ACentimetreWorldWithTheDefaultReverbKeepsPlaying) {
  // A game working in centimetres: the speed of sound is 100 times the metre's.
  Playing scene;
  ASSERT_EQ(scene.system->set3DSettings(1, 100, 1), kOk);
  const ReverbProperties generic = ReverbPresetProperties(ReverbPreset::kGeneric);
  ASSERT_EQ(scene.system->setReverbProperties(&generic), kOk);
  for (int i = 0; i < 20; ++i) scene.Frame("frame " + std::to_string(i));
  // The reverb is heard as in a metre world: its tail lasts past the sound's end.
  EXPECT_EQ(scene.near3d.stop(), kOk);
  EXPECT_EQ(scene.flat.stop(), kOk);
  EXPECT_GT(scene.system.Run(0.2, 0.1), 1e-4);
}

TEST(SoundSettings, ListenerSettingsAndReverbWithAnyValuesReachOpenALInRange) {
  Playing scene;
  const std::vector<ReverbProperties> reverbs = ReverbCases();
  const float* values = kValues;
  const std::size_t count = std::size(kValues);
  std::size_t frame = 0;
  // Each 3D setting against each reverb case, the listener and channels moving with the values.
  for (std::size_t s = 0; s < count; ++s) {
    const float setting = values[s];
    scene.system->set3DSettings(setting, setting, setting);
    scene.system->set3DSettings(1, setting, 1);  // the distance factor alone
    for (std::size_t r = 0; r < reverbs.size(); r += (s == 0 ? 1 : 7)) {
      const float v = values[(s + r) % count];
      const Vector point{v, v, v}, position{v, 1, 0};
      // Out of range is brought within it, never refused halfway.
      EXPECT_EQ(scene.system->setReverbProperties(&reverbs[r]), kOk);
      scene.system->set3DListenerAttributes(0, &position, &point, nullptr, nullptr);
      scene.near3d.set3DAttributes(&point, &point);
      scene.wall->setPosition(&position);
      scene.wall->setScale(&point);
      scene.near3d.setVolume(v);
      scene.flat.setFrequency(v);
      scene.near3d.setFrequency(values[r % count]);
      const Vector curve[] = {{0, v, 0}, {std::fabs(v), -v, 0}};
      scene.tone3d->set3DCustomRolloff(curve, 2);
      scene.Frame("settings " + Text(setting) + ", reverb case " + std::to_string(r) + ", value " +
                  Text(v));
      if (HasFatalFailure()) return;
      ++frame;
    }
  }
  EXPECT_GT(frame, 100u);
}

}  // namespace
