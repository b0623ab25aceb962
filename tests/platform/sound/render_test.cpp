// What the listener hears: rolloff along the custom curve, occlusion by walls, the reverb.

#include <cmath>
#include <vector>

#include "platform/sound/sound.h"
#include "tests/platform/sound/sound_fixture.h"

namespace {

using namespace sound;
using soundtest::LoopbackSystem;

constexpr unsigned kMode3dLooped = kModeLoopNormal | kMode3d | kModeSoftware | kMode3dCustomRolloff;
const Vector kCurve[] = {{0, 1, 0}, {80, 0.7f, 0}, {100, 0, 0}};

// A looping tone heard from `at` by a listener at the origin, looking into the screen.
struct Scene {
  LoopbackSystem system;
  Sound* tone = system.Load("tone_cues.wav", kMode3dLooped);
  Channel channel;

  explicit Scene(Vector at) {
    EXPECT_EQ(tone->set3DCustomRolloff(kCurve, 3), kOk);
    Vector zero{}, forward{0, 0, 1}, up{0, 1, 0};
    EXPECT_EQ(system->set3DListenerAttributes(0, &zero, &zero, &forward, &up), kOk);
    EXPECT_EQ(system->playSound(tone, true, &channel), kOk);
    EXPECT_EQ(channel.setLoopCount(-1), kOk);
    Move(at);
    EXPECT_EQ(channel.setPaused(false), kOk);
  }
  void Move(Vector at) { EXPECT_EQ(channel.set3DAttributes(&at, nullptr), kOk); }
  // Level once gain changes have settled.
  double Level() { return system.Run(0.3, 0.2); }
};

Geometry* Wall(System* system, float x, float direct, float reverb, bool doubleSided = true) {
  // A vertical strip across the x axis at x, 20 long, reaching through the plane z = 0.
  Geometry* wall = nullptr;
  EXPECT_EQ(system->createGeometry(1, 4, &wall), kOk);
  const Vector quad[] = {{x, 10, 20}, {x, 10, -20}, {x, -10, -20}, {x, -10, 20}};
  EXPECT_EQ(wall->addPolygon(direct, reverb, doubleSided, 4, quad, nullptr), kOk);
  return wall;
}

TEST(SoundRender, LoudnessFallsAlongTheCustomRolloff) {
  // Every distance is measured straight above the listener, so panning is the same for all and
  // only the rolloff changes the level.
  Scene scene({0, 10, 0});
  double reference = scene.Level();
  ASSERT_GT(reference, 0.05);
  const double referenceCurve = 1 - 0.3 * 10 / 80;
  const struct {
    float distance;
    double curve;
  } rows[] = {{40, 0.85}, {80, 0.7}, {90, 0.35}, {99, 0.035}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.distance);
    scene.Move({0, row.distance, 0});
    EXPECT_NEAR(scene.Level() / reference, row.curve / referenceCurve,
                0.1 * row.curve / referenceCurve);
  }
  scene.Move({0, 100, 0});
  EXPECT_LT(scene.Level(), 1e-4) << "silent from the curve's last point on";
  scene.Move({0, 500, 0});
  EXPECT_LT(scene.Level(), 1e-4);
}

TEST(SoundRender, RightIsRightForAListenerLookingIntoTheScreen) {
  // Looking along +z with y up, +x is on the listener's right; a wrong handedness swaps sides.
  for (float x : {30.0f, -30.0f}) {
    SCOPED_TRACE(x);
    Scene scene({x, 0, 0});
    scene.Level();
    std::vector<float> out;
    int channels = 0;
    ASSERT_EQ(scene.system->renderLoopback(4096, &out, &channels), kOk);
    ASSERT_EQ(channels, 2);
    double left = 0, right = 0;
    for (std::size_t i = 0; i < out.size(); i += 2) {
      left += out[i] * out[i];
      right += out[i + 1] * out[i + 1];
    }
    EXPECT_GT(x > 0 ? right : left, 4 * (x > 0 ? left : right));
  }
}

TEST(SoundRender, WallsBetweenListenerAndEmitterLowerTheLevel) {
  Scene scene({30, 0, 0});
  double open = scene.Level();
  ASSERT_GT(open, 0.05);

  Geometry* wall = Wall(scene.system.get(), 15, 0.5f, 0.5f);
  double half = scene.Level();
  EXPECT_LT(half, 0.6 * open);
  EXPECT_GT(half, 0.3 * open);

  // A second half wall: the path is open to 1 − (1 − 0.5)(1 − 0.5) = 0.25 of the direct sound.
  Geometry* second = Wall(scene.system.get(), 20, 0.5f, 0.5f);
  EXPECT_NEAR(scene.Level() / open, 0.25, 0.05);
  EXPECT_EQ(second->release(), kOk);

  EXPECT_EQ(wall->setPolygonAttributes(0, 1, 1, true), kOk);
  EXPECT_LT(scene.Level(), 0.02 * open) << "a full wall blocks the direct sound";

  // Moved out of the way (the wall turns with its geometry: now it lies along the x axis).
  Vector aside{0, 50, 0};
  EXPECT_EQ(wall->setPosition(&aside), kOk);
  EXPECT_NEAR(scene.Level() / open, 1, 0.05);
  Vector back{0, 0, 0}, forward{0, 0, 1}, turned{-1, 0, 0};
  EXPECT_EQ(wall->setPosition(&back), kOk);
  EXPECT_EQ(wall->setRotation(&forward, &turned), kOk);
  EXPECT_NEAR(scene.Level() / open, 1, 0.05) << "turned a quarter, the wall runs along the path";
}

TEST(SoundRender, OneSidedWallsOccludeOnlyFromTheirFront) {
  // The strip's vertex order makes its normal point to -x: the front faces the listener side.
  Scene behind({30, 0, 0});
  double open = behind.Level();
  Wall(behind.system.get(), 15, 1, 1, false);
  EXPECT_NEAR(behind.Level() / open, 1, 0.05) << "emitter behind the wall's back";

  Scene front({-30, 0, 0});
  Wall(front.system.get(), -15, 1, 1, false);
  EXPECT_LT(front.Level(), 0.02 * open);
}

TEST(SoundRender, ReverbPresetsLeaveATailAndOffLeavesNone) {
  for (ReverbPreset preset : {ReverbPreset::kOff, ReverbPreset::kCave}) {
    SCOPED_TRACE(static_cast<int>(preset));
    Scene scene({0, 10, 0});
    ReverbProperties properties = ReverbPresetProperties(preset);
    EXPECT_EQ(scene.system->setReverbProperties(&properties), kOk);
    scene.Level();
    EXPECT_EQ(scene.channel.stop(), kOk);
    double tail = scene.system.Run(0.2, 0.1);
    if (preset == ReverbPreset::kOff) {
      EXPECT_LT(tail, 1e-5);
    } else {
      EXPECT_GT(tail, 1e-3);
    }
  }
}

}  // namespace
