// Lights: activity, quads fitted to points and cones, frustum culling, gathering occluders by
// group and quad, and the illumination a light adds to its objects.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "foundation/vorurozez_object_cache.h"
#include "scene/light.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

using vptest::StdoutCapture;

namespace {

// A quarter turn in radians as a float; the "cone upwards" row uses it both as the light angle and
// as the expected quad rotation, so the two can be compared within 1e-6.
constexpr float kHalfPi = 1.5707964f;

// Builds light 1 with host {5, 6}, pure red colour, position (x, y) with w = 1, and the given
// range. The alpha of 0 passed to SetColor reads back as 1, as the end of the first test expects.
LightC RedLight(float x, float y, float range) {
  LightC light(1, {5, 6});
  light.SetColor({1.0f, 0.0f, 0.0f, 0.0f});
  light.SetPosition({x, y, 0.0f, 1.0f});
  light.SetRange(range);
  return light;
}

TEST(Light, ActiveAndCastingDependOnColourRangeAndVolume) {
  struct Case {
    const char* name;
    RgbaC color;
    float range, volumetric;
    bool logical;
    bool active, casts;
  };
  // In these rows a black light is active only through a volumetric opacity, and a zero range
  // makes a coloured light inactive. Casting is lost whenever colour, range or logical casting is
  // missing, and "black with a volume" shows a light can be active without casting.
  const Case cases[] = {
      {"black, large range", {0, 0, 0, 1}, 1000.0f, 0.0f, true, false, false},
      {"black with a volume", {0, 0, 0, 1}, 1000.0f, 0.1f, true, true, false},
      {"blue", {0, 0, 0.5f, 1}, 10.0f, 0.0f, true, true, true},
      {"blue without range", {0, 0, 0.5f, 1}, 0.0f, 0.0f, true, false, false},
      {"green, logic off", {0, 1, 0, 1}, 10.0f, 0.0f, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LightC light(1, {});
    light.SetColor(c.color);
    light.SetRange(c.range);
    light.SetVolumetricOpacity(c.volumetric);
    light.SetLogicalCasting(c.logical);
    EXPECT_EQ(light.IsActive(), c.active);
    EXPECT_EQ(light.CastsLogically(), c.casts);
  }
  // Alpha 0 goes in, and the expected colour has alpha 1, so the test requires the light to report
  // alpha 1 whatever alpha was set.
  LightC light(1, {});
  light.SetColor({1.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_EQ(light.GetColor(), (RgbaC{1.0f, 0.0f, 0.0f, 1.0f}));
}

// With range 10 the expected quads treat the arc as a half-angle: width 10 along the axis, centred
// 5 out, height 2 * 10 * sin(arc). An arc of pi gives the full 20 by 20 square around the light.
TEST(Light, QuadFitsThePointOrTheCone) {
  struct Case {
    const char* name;
    float angle, arc;
    LightQuadC want;
  };
  // For "wide cone", cos(1.6) is about -0.029, so the cone reaches about 0.29 behind the light.
  // That gives a width of about 10.29 and a centre of about 4.85, and the height stays 20 because
  // the cone covers the whole side-to-side span.
  const Case cases[] = {
      {"point light", 0.0f, 3.1415927f, {0.0f, 0.0f, 0.0f, 20.0f, 20.0f}},
      {"narrow cone", 0.0f, 1.5f, {5.0f, 0.0f, 0.0f, 10.0f, 20.0f * std::sin(1.5f)}},
      // Over a quarter turn the cone reaches 10 * cos(1.6) behind the light.
      {"wide cone",
       0.0f,
       1.6f,
       {(10.0f + 10.0f * std::cos(1.6f)) * 0.5f, 0.0f, 0.0f, 10.0f - 10.0f * std::cos(1.6f),
        20.0f}},
      {"cone upwards", kHalfPi, 1.0f, {0.0f, 5.0f, kHalfPi, 10.0f, 20.0f * std::sin(1.0f)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LightC light = RedLight(0.0f, 0.0f, 10.0f);
    light.SetAngle(c.angle);
    light.SetArcRange(c.arc);
    // SyncQuad rebuilds the quad from position, range, angle and arc; the reads below see the
    // result of this call.
    light.SyncQuad();
    const LightQuadC& q = light.GetQuad();
    EXPECT_NEAR(q.centreX, c.want.centreX, 1e-4f);
    EXPECT_NEAR(q.centreY, c.want.centreY, 1e-4f);
    EXPECT_NEAR(q.rotation, c.want.rotation, 1e-6f);
    EXPECT_NEAR(q.width, c.want.width, 1e-4f);
    EXPECT_NEAR(q.height, c.want.height, 1e-4f);
  }
}

TEST(Light, RotatedQuadOverlapsCirclesAlongItsOwnAxes) {
  LightC light = RedLight(0.0f, 0.0f, 10.0f);
  // Auto sync is turned off first so the quad setters below take effect without the warning the
  // next test checks for.
  light.SetQuadAutoSync(false);
  light.SetQuadScale(20.0f, 2.0f);
  light.SetQuadRotation(kHalfPi);  // long side now along y
  EXPECT_TRUE(light.QuadOverlapsCircle({0.0f, 10.5f}, 1.0f));
  EXPECT_FALSE(light.QuadOverlapsCircle({10.5f, 0.0f}, 1.0f));
  EXPECT_TRUE(light.QuadOverlapsCircle({2.0f, 0.0f}, 1.0f));  // touching counts
  // The radius is half the diagonal: sqrt(20 * 20 + 2 * 2) / 2 = sqrt(404) / 2, about 10.05.
  EXPECT_FLOAT_EQ(light.GetQuadRadius(), std::sqrt(404.0f) * 0.5f);
}

TEST(Light, QuadSettersWarnWhileAutoSyncIsOn) {
  LightC light(1, {});
  const std::string warning = vptest::CheckedOnly(
      "WARNING: setting position of light quad when auto quad sync is active, function will not "
      "work\n");
  {
    StdoutCapture out;
    light.SetQuadPosition(3.0f, 4.0f);
    light.SetQuadRotation(0.5f);
    light.SetQuadScale(2.0f, 2.0f);
    // Each of the three setters prints the same warning once while auto sync is on.
    EXPECT_EQ(out.Text(), warning + warning + warning);
  }
  EXPECT_EQ(light.GetQuad().centreX, 3.0f);  // stored all the same
  // With auto sync off, the same setter prints nothing.
  light.SetQuadAutoSync(false);
  StdoutCapture out;
  light.SetQuadPosition(1.0f, 1.0f);
  EXPECT_EQ(out.Text(), "");
}

// The plane (1, 0, 0, 100) keeps points where x + 100 >= 0. A light at -105 with range 10 reaches
// back in to -95, one at -120 with range 10 stays beyond -100, and a range of 30 reaches far
// enough to cross -100 again.
TEST(Light, CulledOnlyWhenWhollyOutsideAPlane) {
  FrustumPlanes planes{};
  planes[0] = {1.0f, 0.0f, 0.0f, 100.0f};  // keeps x >= -100; the other planes keep everything
  struct Case {
    const char* name;
    float x, range;
    bool autoSync;
    bool culled;
  };
  const Case cases[] = {
      {"inside", 0.0f, 10.0f, true, false},
      {"straddling", -105.0f, 10.0f, true, false},
      {"outside", -120.0f, 10.0f, true, true},
      {"outside, reached by range", -120.0f, 30.0f, true, false},
      // Without auto sync the scripted quad (centre -50, half diagonal 5) decides.
      {"scripted quad inside", -120.0f, 10.0f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LightC light = RedLight(c.x, 0.0f, c.range);
    light.SetQuadAutoSync(c.autoSync);
    if (!c.autoSync) {
      // The scripted quad is 6 by 8 at x = -50; its half diagonal is sqrt(3 * 3 + 4 * 4) = 5, so
      // it lies wholly on the kept side even though the light itself is at -120.
      light.SetQuadPosition(-50.0f, 0.0f);
      light.SetQuadScale(6.0f, 8.0f);
    }
    EXPECT_EQ(light.IsCulled(planes), c.culled);
  }
}

class LightObjectsTest : public ::testing::Test {
 protected:
  // Room reserved up front: the lights keep plain references into the slots.
  VorurozezObjectCacheC<LightSpaceObjectC> objects{"lightObjectCache", 16};

  // Makes object id with host {id, 0}, the given group, a query circle of radius 1, and a
  // transform at (x, y) with no rotation and unit scale. It is then copied into the cache, and the
  // test keeps the returned handle.
  HandleC<LightSpaceObjectC> Make(uint32_t id, float x, float y, int group) {
    LightSpaceObjectC object(id, {id, 0});
    object.SetGroup(group);
    object.AddQueryCircle(1.0f);
    object.SetTransform(Vector2{x, y}, 0.0f, 1.0f, 1.0f);
    return objects.CreateObject(object);
  }
};

TEST_F(LightObjectsTest, GatherSkipsSameGroupObjectsPresentOnesAndThoseOutsideTheQuad) {
  LightC light = RedLight(0.0f, 0.0f, 10.0f);
  light.SetGroup(3);
  light.SyncQuad();
  // The synced quad of a point light with range 10 spans -10..10 on both axes, so the object at x
  // 30 (circle reaching 29..31) lies wholly outside it.
  std::vector<HandleC<LightSpaceObjectC>> handles = {
      Make(1, 5.0f, 0.0f, 3),   // same group
      Make(2, 5.0f, 0.0f, 0),   // no group
      Make(3, 5.0f, 5.0f, 4),   // other group
      Make(4, 30.0f, 0.0f, 0),  // outside the quad
  };
  light.GatherOccluders(handles.data(), handles.data() + handles.size());
  light.GatherOccluders(handles.data(), handles.data() + handles.size());  // nothing twice
  // Only objects 2 and 3 were taken in, and the repeated gather left the count at 2.
  EXPECT_EQ(light.GetSpace().GetShapeCount(), 2);
  EXPECT_FALSE(light.HasOccluder(handles[0]));
  EXPECT_TRUE(light.HasOccluder(handles[1]));
  EXPECT_TRUE(light.HasOccluder(handles[2]));
  EXPECT_FALSE(light.HasOccluder(handles[3]));

  light.SetGroup(0);  // group 0 on the light lets every object in
  light.GatherOccluders(handles.data(), handles.data() + 1);
  EXPECT_TRUE(light.HasOccluder(handles[0]));

  // After this removal the occluders are handles[0] and handles[1], both at x 5, so the count is 2
  // again.
  light.RemoveOccluder(handles[2]);
  EXPECT_FALSE(light.HasOccluder(handles[2]));
  light.SetPosition({100.0f, 0.0f, 0.0f, 1.0f});
  light.RefreshQuad();  // culls against the old quad, then moves it
  EXPECT_EQ(light.GetSpace().GetShapeCount(), 2);
  // The second refresh culls against the moved quad, now spanning x 90..110, which holds neither
  // object at x 5.
  light.RefreshQuad();
  EXPECT_EQ(light.GetSpace().GetShapeCount(), 0);
}

TEST_F(LightObjectsTest, LightAddsItsColourScaledByIntensityAndShadow) {
  LightC light = RedLight(0.0f, 0.0f, 100.0f);
  light.SetColor({1.0f, 0.5f, 0.0f, 1.0f});
  light.SetShadowOpacity(1.0f);
  light.SyncQuad();
  HandleC<LightSpaceObjectC> lit = Make(1, 50.0f, 0.0f, 0);
  // Seen from the origin, the line to (50, 20) passes y = 4 at x = 10. That is inside the 4 by 4
  // blocker centred on (10, 4), which spans y 2..6, so this object lies in the blocker's shadow.
  HandleC<LightSpaceObjectC> shaded = Make(2, 50.0f, 20.0f, 0);
  LightSpaceObjectC box(3, {3, 0});
  box.AddBoxToInternal(4.0f, 4.0f, 0.0f, 0.0f);
  box.SetTransform(Vector2{10.0f, 4.0f}, 0.0f, 1.0f, 1.0f);
  HandleC<LightSpaceObjectC> blocker = objects.CreateObject(box);
  std::vector<HandleC<LightSpaceObjectC>> handles = {lit, shaded, blocker};
  light.GatherOccluders(handles.data(), handles.data() + handles.size());
  // The illumination is reset so the checks see only what this light adds.
  for (auto& h : handles) h->SetIllumination({0.0f, 0.0f, 0.0f, 0.0f});

  // Intensity falls off linearly with distance. The lit object at 50 of a range of 100 gets 0.5,
  // so red 1 * 0.5 = 0.5, green 0.5 * 0.5 = 0.25, and the alpha is left at 0.
  light.RecomputeShadows();
  light.AccumulateLogicalLight();
  EXPECT_NEAR(lit->GetIllumination().r, 0.5f, 1e-5f);
  EXPECT_NEAR(lit->GetIllumination().g, 0.25f, 1e-5f);
  EXPECT_EQ(lit->GetIllumination().a, 0.0f);
  EXPECT_NEAR(shaded->GetIllumination().r, 0.0f, 1e-5f);
  EXPECT_EQ(blocker->GetIllumination().r, 0.0f);  // no query circle: not lit at all
  // Accumulating leaves the light's space unlocked, so later gathers and refreshes can still
  // change it.
  EXPECT_FALSE(light.GetSpace().IsLocked());

  // Without shadow opacity no volumes are built, so nothing is in shadow.
  light.SetShadowOpacity(0.0f);
  // The fresh light never gets a shadow opacity. Its shadows build no volumes, so the shaded
  // object at distance sqrt(50 * 50 + 20 * 20), about 53.9, gets red intensity of about 1 - 0.539
  // = 0.46.
  LightC fresh = RedLight(0.0f, 0.0f, 100.0f);
  fresh.SyncQuad();
  fresh.GatherOccluders(handles.data(), handles.data() + handles.size());
  fresh.RecomputeShadows();
  shaded->SetIllumination({0.0f, 0.0f, 0.0f, 0.0f});
  fresh.AccumulateLogicalLight();
  EXPECT_GT(shaded->GetIllumination().r, 0.4f);

  // Both lights are released before the cache deletes the objects they hold references to.
  light.Release();
  fresh.Release();
  EXPECT_FALSE(light.IsAlive());
  for (auto& h : handles) objects.DeleteAndReleaseObject(h);
}

}  // namespace
