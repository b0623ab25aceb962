// The light space's frame: culling against the camera, occluders gathered where something
// changed, shadow geometry and illumination, lights and objects coming and going, and the
// worker's first light frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/config.h"
#include "graphics/buffer_pool.h"
#include "scene/light_space.h"
#include "tests/support/test_support.h"

using vptest::StdoutCapture;

namespace {

// A target that needs no device: the light space only hands pooled targets back.
class StubBufferC : public PixelBufferC {
 public:
  StubBufferC() : PixelBufferC(kRenderTarget, 77) {}
  void Release() override {}
  bool HasCpuBuffer() const override { return false; }
  std::string GetDescription() const override { return "stub"; }
  bool IsCopyCompatible(const PixelBufferC&) const override { return false; }
  bool SharesTexture(const PixelBufferC&) const override { return false; }
  void CopyRegionTo(const RefC<PixelBufferC>&, int, int, int, int, int, int) override {}
  void CopyTo(const RefC<PixelBufferC>&) override {}
  void CopyToCpuBuffer() override {}
};

// Looks at the plane z = 0 from z = -100 and sees x and y from -100 to 100.
CameraC TopDownCamera() {
  CameraC camera;
  camera.SetPosition(0.0f, 0.0f, -100.0f);
  camera.SetForward(0.0f, 0.0f, 1.0f);
  camera.SetOrthoSize(200.0f, 200.0f);
  camera.SetNearFar(1.0f, 1000.0f);
  camera.UpdateView();
  camera.UpdateOrthographicProjection();
  return camera;
}

class LightSpaceTest : public ::testing::Test {
 protected:
  LightSpaceTest() {
    space.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f);
    space.SetDebugDraw(false);
  }
  ~LightSpaceTest() override {
    visible.clear();
    for (auto& light : lights)
      if (light.IsValid()) space.DeleteLight(light);
    for (auto& object : objects) space.DeleteObject(object);
    space.Release();
  }

  LightC& AddLight(float x, float y, float range, RgbaC color = {1.0f, 0.0f, 0.0f, 1.0f}) {
    lights.push_back(space.CreateLight(100, 1));
    LightC* light = lights.back().operator->();
    light->SetPosition({x, y, 0.0f, 1.0f});
    light->SetRange(range);
    light->SetColor(color);
    return *light;
  }
  LightSpaceObjectC& AddBox(float x, float y) {
    LightSpaceObjectC& box = AddObject();
    box.AddBoxToInternal(2.0f, 2.0f, 0.0f, 0.0f);
    box.SetTransform(Vector2{x, y}, 0.0f, 1.0f, 1.0f);
    return box;
  }
  LightSpaceObjectC& AddCircle(float x, float y) {
    LightSpaceObjectC& circle = AddObject();
    circle.SetQueryCircle(1.0f);
    circle.SetTransform(Vector2{x, y}, 0.0f, 1.0f, 1.0f);
    return circle;
  }
  LightSpaceObjectC& AddObject() {
    objects.push_back(space.CreateObject(200, 2));
    return *objects.back().operator->();
  }
  void Update() { space.Update(camera, visible); }

  // The space writes debug lines to the run's error log.
  vptest::ErrorLogCapture log;
  LightSpaceC space{3};
  CameraC camera = TopDownCamera();
  std::vector<HandleC<LightC>> lights;
  std::vector<HandleC<LightSpaceObjectC>> objects;
  std::vector<HandleC<LightC>> visible;
};

TEST_F(LightSpaceTest, InitializeLogsItsSteps) {
  const std::string text = log.Text();
  const auto hash = text.find("DEBUG: initializing light space hash");
  ASSERT_NE(hash, std::string::npos);
  EXPECT_NE(text.find("DEBUG: initializing light space irradiance grid", hash), std::string::npos);
  EXPECT_EQ(space.GetLightHash().GetGrid().totalCells, 1600);
  EXPECT_FALSE(space.GetCollisionSpace().GetCpSpace().IsNull());
}

TEST_F(LightSpaceTest, VisibleLightsAreTheActiveOnesTheCameraSees) {
  AddLight(0.0f, 0.0f, 10.0f);                            // 0 in view
  AddLight(500.0f, 0.0f, 10.0f);                          // 1 far outside
  AddLight(105.0f, 0.0f, 10.0f);                          // 2 reaching into view
  AddLight(0.0f, 0.0f, 50.0f, {0.0f, 0.0f, 0.0f, 1.0f});  // 3 black
  AddLight(0.0f, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f, 1.0f}).SetVolumetricOpacity(0.1f);  // 4 volume
  LightC& hidden = AddLight(-400.0f, 0.0f, 10.0f);  // 5 outside, with targets
  hidden.SetShadowOpacity(0.5f);

  VorurozezBufferPoolC pool;
  PoolHandleC target = pool.cache.CreateObject(PooledBufferC(new StubBufferC));
  PoolHandleC depth = pool.cache.CreateObject(PooledBufferC(new StubBufferC));
  hidden.SetRenderTargets({target, depth});
  EXPECT_EQ(target.GetNumHandlesExist(), 2u);

  visible.push_back(lights[1]);  // stale content goes
  Update();
  ASSERT_EQ(visible.size(), 3u);
  EXPECT_EQ(visible[0].index, lights[0].index);
  EXPECT_EQ(visible[1].index, lights[2].index);
  EXPECT_EQ(visible[2].index, lights[4].index);
  EXPECT_EQ(target.GetNumHandlesExist(), 1u);  // back to the pool
  EXPECT_EQ(depth.GetNumHandlesExist(), 1u);
  EXPECT_FALSE(hidden.GetRenderTargets().first.IsValid());
  EXPECT_FALSE(space.GetLightCache().IsLocked());

  pool.cache.DeleteAndReleaseObject(target);
  pool.cache.DeleteAndReleaseObject(depth);
}

TEST_F(LightSpaceTest, ShadowGeometryAndIlluminationOfAFrame) {
  LightC& light = AddLight(0.0f, 0.0f, 20.0f);
  light.SetShadowOpacity(1.0f);
  AddBox(5.0f, 5.0f);
  LightSpaceObjectC& lit = AddCircle(0.0f, 6.0f);
  LightSpaceObjectC& shaded = AddCircle(10.0f, 10.0f);
  LightSpaceObjectC& unplaced = AddObject();  // never moved: stays at the origin
  unplaced.AddQueryCircle(1.0f);
  LightSpaceObjectC& far = AddCircle(500.0f, 0.0f);
  Update();

  EXPECT_EQ(light.GetSpace().GetShapeCount(), 4);  // all but the far one
  std::vector<const ShadowGeometryC*> records;
  std::vector<float> opacities;
  light.GetProjectionGeometry(records, opacities);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(opacities, std::vector<float>{1.0f});
  ASSERT_EQ(records[0]->vertices.size(), 8u);
  EXPECT_FLOAT_EQ(records[0]->vertices[1].x, 84.0f);  // (4, 4) pushed out by 20 x (4, 4)
  EXPECT_FLOAT_EQ(records[0]->vertices[1].y, 84.0f);

  EXPECT_NEAR(lit.GetIllumination().r, 0.7f, 1e-5f);  // 6 of a 20 range
  EXPECT_EQ(lit.GetIllumination().a, 0.0f);
  EXPECT_EQ(shaded.GetIllumination().r, 0.0f);  // wholly in the box's shadow
  EXPECT_EQ(unplaced.GetIllumination().r, 1.0f);
  EXPECT_EQ(far.GetIllumination(), (RgbaC{0.0f, 0.0f, 0.0f, 0.0f}));

  // A second light adds its share; a black light stops adding in the same frame.
  AddLight(0.0f, 12.0f, 10.0f, {0.0f, 1.0f, 0.0f, 1.0f});
  Update();
  EXPECT_NEAR(lit.GetIllumination().g, 0.4f, 1e-5f);
  EXPECT_NEAR(lit.GetIllumination().r, 0.7f, 1e-5f);
  light.SetColor({0.0f, 0.0f, 0.0f, 1.0f});
  Update();
  EXPECT_EQ(lit.GetIllumination().r, 0.0f);
  EXPECT_NEAR(lit.GetIllumination().g, 0.4f, 1e-5f);
}

TEST_F(LightSpaceTest, OccludersFollowTheirMovesInAndOutOfTheQuad) {
  LightC& light = AddLight(0.0f, 0.0f, 10.0f);
  LightSpaceObjectC& box = AddBox(5.0f, 0.0f);
  Update();
  ASSERT_EQ(light.GetSpace().GetShapeCount(), 1);

  box.SetTransform(Vector2{40.0f, 0.0f}, 0.0f, 1.0f, 1.0f);
  Update();
  EXPECT_EQ(light.GetSpace().GetShapeCount(), 0);

  // Without a change in its region the light does not look again.
  Update();
  box.SetTransform(Vector2{5.0f, 1.0f}, 0.0f, 1.0f, 1.0f);
  Update();
  EXPECT_EQ(light.GetSpace().GetShapeCount(), 1);

  // A light that does not cast logically leaves its occluders alone.
  light.SetLogicalCasting(false);
  LightSpaceObjectC& second = AddBox(-5.0f, 0.0f);
  Update();
  EXPECT_EQ(light.GetSpace().GetShapeCount(), 1);
  EXPECT_FALSE(light.HasOccluder(objects.back()));
  (void)second;
}

TEST_F(LightSpaceTest, DeletingAnObjectTakesItOutOfEveryLight) {
  LightC& a = AddLight(0.0f, 0.0f, 10.0f);
  LightC& b = AddLight(8.0f, 0.0f, 10.0f);
  AddBox(4.0f, 0.0f);
  Update();
  ASSERT_EQ(a.GetSpace().GetShapeCount(), 1);
  ASSERT_EQ(b.GetSpace().GetShapeCount(), 1);

  space.DeleteObject(objects.back());
  objects.pop_back();
  EXPECT_EQ(a.GetSpace().GetShapeCount(), 0);
  EXPECT_EQ(b.GetSpace().GetShapeCount(), 0);
  EXPECT_EQ(space.GetLightObjectCache().GetNumAlive(), 0u);
  Update();  // nothing left that points at the object
}

TEST_F(LightSpaceTest, LightsComeAndGoBetweenFramesButNotDuringTheWalk) {
  AddLight(0.0f, 0.0f, 10.0f);
  AddLight(1.0f, 0.0f, 10.0f);
  AddLight(2.0f, 0.0f, 10.0f);
  AddBox(0.0f, 3.0f);
  Update();
  const uint32_t freed = lights[1].index;
  space.DeleteLight(lights[1]);
  EXPECT_FALSE(lights[1].IsValid());
  LightC& replacement = AddLight(50.0f, 50.0f, 5.0f);  // takes the freed slot
  EXPECT_EQ(lights.back().index, freed);
  EXPECT_EQ(replacement.GetSpace().GetShapeCount(), 0);  // a fresh light, no old occluders
  Update();
  ASSERT_EQ(visible.size(), 3u);
  EXPECT_EQ(visible[1].uniqueId, lights.back().uniqueId);

  // The update walks the lights under the cache lock; creation meanwhile is refused.
  space.GetLightCache()._Lock();
  StdoutCapture out;
  HandleC<LightC> refused = space.CreateLight(100, 1);
  space.GetLightCache()._Unlock();
  EXPECT_EQ(refused.IsValid(), !kChecked);
  if (refused.IsValid()) space.DeleteLight(refused);
}

TEST_F(LightSpaceTest, NoLightUpdateBeforeTheSixthWorkerPhase) {
  AddLight(0.0f, 0.0f, 10.0f);
  LightSpaceObjectC& circle = AddCircle(0.0f, 5.0f);
  for (uint32_t phase = 0; phase < 5; ++phase) {
    SCOPED_TRACE(phase);
    EXPECT_FALSE(space.UpdateForPhase(phase, camera, visible));
    EXPECT_TRUE(visible.empty());
    EXPECT_EQ(circle.GetIllumination(), (RgbaC{0.0f, 0.0f, 0.0f, 1.0f}));
  }
  EXPECT_TRUE(space.UpdateForPhase(5, camera, visible));
  EXPECT_EQ(visible.size(), 1u);
  EXPECT_NEAR(circle.GetIllumination().r, 0.5f, 1e-5f);
}

TEST_F(LightSpaceTest, DebugShapesOfFlaggedLightsAndObjects) {
  space.SetDebugDraw(true);
  AddLight(0.0f, 0.0f, 10.0f).debugDraw = 1;
  AddLight(5.0f, 0.0f, 10.0f);
  AddCircle(0.0f, 5.0f).debugDraw = 1;
  AddBox(0.0f, -5.0f).debugDraw = 1;  // no query circle: nothing to show
  Update();
  // The light: a disc and two ten-line circles; the circle object: one disc.
  EXPECT_EQ(space.debugShapes.size(), 1u + 20u + 1u);
  ClearDebugShapes(space.debugShapes);
}

TEST_F(LightSpaceTest, ObjectsBeyondTheReservationAreRefused) {
  StdoutCapture out;
  for (uint32_t i = 0; i < LightSpaceC::kMaxLightObjects; ++i) AddObject();
  HandleC<LightSpaceObjectC> refused = space.CreateObject(1, 1);
  EXPECT_FALSE(refused.IsValid());
  // A freed slot is reused without growing the cache.
  space.DeleteObject(objects.front());
  objects.erase(objects.begin());
  AddObject();
  EXPECT_TRUE(objects.back().IsValid());
  EXPECT_EQ(space.GetLightObjectCache().GetNumSlots(), LightSpaceC::kMaxLightObjects);
}

// A scripted quad is the light's reach while auto sync is off: moving it over an object must
// regather, even though the light itself did not move.
TEST_F(LightSpaceTest, MovingAScriptedQuadGathersWhatItNowCovers) {
  LightC& light = AddLight(0.0f, 0.0f, 100.0f, {1.0f, 1.0f, 1.0f, 1.0f});
  light.SetQuadAutoSync(false);
  light.SetQuadScale(20.0f, 20.0f);
  LightSpaceObjectC& circle = AddCircle(50.0f, 0.0f);
  Update();
  Update();
  ASSERT_FALSE(light.HasOccluder(objects.back()));

  light.SetQuadPosition(50.0f, 0.0f);
  Update();
  EXPECT_TRUE(light.HasOccluder(objects.back()));
  EXPECT_NEAR(circle.GetIllumination().r, 0.5f, 1e-5f);
  EXPECT_NEAR(circle.GetIllumination().g, 0.5f, 1e-5f);
  EXPECT_NEAR(circle.GetIllumination().b, 0.5f, 1e-5f);
  EXPECT_EQ(circle.GetIllumination().a, 0.0f);

  // Turning or resizing the quad away lets go of it again.
  light.SetQuadRotation(0.5f);
  light.SetQuadScale(1.0f, 1.0f);
  light.SetQuadPosition(-50.0f, 0.0f);
  Update();
  EXPECT_FALSE(light.HasOccluder(objects.back()));
}

}  // namespace
