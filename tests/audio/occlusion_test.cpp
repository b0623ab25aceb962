// Sound occluders: the wall's shape, its occlusion factors, and that it blocks where it stands.

#include <cmath>
#include <numbers>

#include "tests/audio/audio_fixture.h"
#include "tests/support/test_support.h"

namespace {

using audiotest::CueFile;
using audiotest::LoopbackSpace;

TEST(OcclusionQuad, IsAStripTurnedAboutZ) {
  struct Case {
    float offset, length, angle;
    sound::Vector expected[4];
  };
  const float pi = std::numbers::pi_v<float>;
  const Case cases[] = {
      {0, 10, 0, {{0, 5, 20}, {0, 5, -20}, {0, -5, -20}, {0, -5, 20}}},
      {2, 4, pi / 2, {{-2, 2, 20}, {-2, 2, -20}, {2, 2, -20}, {2, 2, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " angle " << c.angle);
    const auto quad = MakeOcclusionQuad(c.length, kOcclusionDepth, c.offset, c.angle);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(quad[i].x, c.expected[i].x, 1e-5);
      EXPECT_NEAR(quad[i].y, c.expected[i].y, 1e-5);
      EXPECT_NEAR(quad[i].z, c.expected[i].z, 1e-5);
    }
  }
}

class OccluderTest : public ::testing::Test {
 protected:
  void SetUp() override { wall = audio.space.CreateSoundOcclusion(3, 1); }
  void TearDown() override {
    if (emitter.IsValid()) audio.space.DeleteSoundEmitter(emitter);
    audio.space.DeleteSoundOcclusion(wall);
  }

  // A looping 3D tone at (x, y), heard from the listener at (lx, ly).
  void PlaceSound(float x, float y, float lx, float ly) {
    emitter = audio.space.CreateSoundEmitter(4, 0);
    emitter->SetPosition(x, y);
    const uint32_t id = emitter->PlaySound(audio.space.GetSound(CueFile(), 1));
    emitter->GetChannel(id).SetLoopCount(-1);
    audio.space.SetListenerTransform({lx, ly}, {0, 0});
  }
  double Heard() { return audio.Run(0.1, 0.05).Total(); }

  LoopbackSpace audio;
  HandleC<SoundOcclusionC> wall;
  HandleC<SoundEmitterC> emitter;
};

TEST_F(OccluderTest, NewSurfaceBlocksBothWaysAndKeepsEachFactor) {
  wall->SetAsUnitSurface(0, 10, 0);
  sound::Geometry* geometry = wall->GetGeometry();
  ASSERT_NE(geometry, nullptr);
  float direct = 0, reverb = 0;
  bool doubleSided = false;
  geometry->getPolygonAttributes(0, &direct, &reverb, &doubleSided);
  EXPECT_EQ(direct, 1.0f);
  EXPECT_EQ(reverb, 1.0f);
  EXPECT_TRUE(doubleSided);

  wall->SetDirectOcclusion(0.3f);
  wall->SetReverbOcclusion(0.5f);
  geometry->getPolygonAttributes(0, &direct, &reverb, &doubleSided);
  EXPECT_FLOAT_EQ(direct, 0.3f);
  EXPECT_FLOAT_EQ(reverb, 0.5f);
  EXPECT_TRUE(doubleSided);
}

TEST_F(OccluderTest, WithoutSurfaceNothingIsTouched) {
  vptest::StdoutCapture out;
  wall->SetPosition(1, 2);
  wall->SetRotation(1);
  wall->SetScale(2, 2);
  const std::string text = out.Text();
  EXPECT_NE(
      text.find(" call to method: SoundOcclusionC::SetPosition attempted to operate on a NULL "
                "geometry object\n"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("SoundOcclusionC::SetRotation attempted"), std::string::npos);
  EXPECT_NE(text.find("SoundOcclusionC::SetScale attempted"), std::string::npos);
  EXPECT_EQ(wall->GetGeometry(), nullptr);
}

// The wall stands between a sound and the listener only where it is placed and turned: the
// object sync moves it and turns it about z with its object.
TEST_F(OccluderTest, BlocksWhereItIsPlacedAndTurned) {
  PlaceSound(3, 8, 3, -8);  // a path along x = 3
  const double open = Heard();
  ASSERT_GT(open, 0.05);

  wall->SetAsUnitSurface(0, 10, 0);  // along y at x = 0: beside the path
  EXPECT_NEAR(Heard() / open, 1.0, 0.1);

  wall->SetRotation(std::numbers::pi_v<float> / 2);  // now along x, across the path
  EXPECT_LT(Heard() / open, 0.05);

  wall->SetPosition(0, 30);  // moved out of the way
  EXPECT_NEAR(Heard() / open, 1.0, 0.1);

  wall->SetPosition(0, 0);
  wall->SetDirectOcclusion(0.0f);
  EXPECT_NEAR(Heard() / open, 1.0, 0.1);
}

// Shaping the wall again replaces it: the old wall does not stay behind.
TEST_F(OccluderTest, NewSurfaceReplacesTheOldWall) {
  PlaceSound(10, 0, -10, 0);  // a path along y = 0
  const double open = Heard();
  wall->SetAsUnitSurface(0, 10, 0);
  EXPECT_LT(Heard() / open, 0.05);
  wall->SetAsUnitSurface(50, 10, 0);
  EXPECT_NEAR(Heard() / open, 1.0, 0.1);
}

}  // namespace
