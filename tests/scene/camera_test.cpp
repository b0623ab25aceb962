// Cameras: the view and projection matrices, picking through the inverse (a world point must
// come back from its own pixel), the frustum planes, and refusal of degenerate projections.

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/host_settings.h"
#include "scene/camera.h"
#include "tests/support/test_support.h"

namespace {

// Camera at the given point looking along +z, aspect 4:3, near 0.01, far 1000, with the view and
// default-fov perspective already built.
CameraC AreaCamera(float x, float y, float z) {
  CameraC camera;
  camera.SetPosition(x, y, z);
  camera.SetForward(0, 0, 1);
  camera.SetNearFar(0.01f, 1000.0f);
  camera.SetAspect(800.0f / 600.0f);
  camera.UpdateView();
  camera.UpdatePerspectiveProjection();
  return camera;
}

// The pixel (origin top left, y down) at which the camera shows a world point.
Vector2 PixelOf(const CameraC& camera, const Vector3& p, float width, float height) {
  // Dividing by w gives coordinates from -1 to 1. Here x = -1 maps to pixel 0 and x = 1 to width,
  // and y is flipped so +1 lands on row 0. For example, (0, 0) maps to (width/2, height/2).
  const Vector4 clip = camera.GetViewProjection().TransformPoint(p);
  return {(clip.x / clip.w + 1.0f) / 2.0f * width,
          (1.0f - (clip.y / clip.w + 1.0f) / 2.0f) * height};
}

TEST(CameraTest, ViewMovesTheEyeToTheOrigin) {
  CameraC camera;
  camera.SetPosition(0, 0, -20);
  // A forward of length 3 comes back unit length.
  camera.SetForward(0, 0, 3);
  camera.UpdateView();
  EXPECT_EQ(camera.right, (Vector3{1, 0, 0}));
  EXPECT_EQ(camera.forward, (Vector3{0, 0, 1}));
  const float row3[4] = {0, 0, 20, 1};
  // The translation sits in row 3: an eye at z = -20 moves the world by +20.
  for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(camera.GetView().m[3][c], row3[c]);
}

TEST(CameraTest, PerspectiveAndOrthographicEntries) {
  CameraC camera;
  camera.SetFov(3.14159265f / 2.0f);
  camera.SetAspect(2.0f);
  camera.SetNearFar(0.01f, 1000.0f);
  ASSERT_TRUE(camera.UpdatePerspectiveProjection());
  const Matrix4& p = camera.GetProjection();
  // A fov of pi/2 gives cot(pi/4) = 1, and m[0][0] is that divided by the aspect, 1/2 = 0.5.
  EXPECT_FLOAT_EQ(p.m[1][1], 1.0f);
  EXPECT_FLOAT_EQ(p.m[0][0], 0.5f);
  // Depth maps to 0 to 1: m[2][2] = f/(f-n) and m[3][2] = -n*f/(f-n), which is 10/999.99 with a
  // minus sign. m[2][3] = 1 carries z into w.
  EXPECT_FLOAT_EQ(p.m[2][2], 1000.0f / 999.99f);
  EXPECT_FLOAT_EQ(p.m[3][2], -10.0f / 999.99f);
  EXPECT_EQ(p.m[2][3], 1.0f);
  EXPECT_EQ(p.m[3][3], 0.0f);
  camera.SetOrthoSize(100, 50);
  camera.SetNearFar(1, 11);
  ASSERT_TRUE(camera.UpdateOrthographicProjection());
  // Orthographic: 2/100, 2/50, then 1/(11-1) = 0.1 and -1/(11-1) = -0.1.
  EXPECT_FLOAT_EQ(camera.GetProjection().m[0][0], 0.02f);
  EXPECT_FLOAT_EQ(camera.GetProjection().m[1][1], 0.04f);
  EXPECT_FLOAT_EQ(camera.GetProjection().m[2][2], 0.1f);
  EXPECT_FLOAT_EQ(camera.GetProjection().m[3][2], -0.1f);
}

TEST(CameraTest, DegenerateProjectionsAreReportedAndKeepTheLastMatrices) {
  CameraC camera = AreaCamera(0, 0, -10);
  const Matrix4 before = camera.GetProjection();
  const Matrix4 beforeViewProjection = camera.GetViewProjection();
  vptest::StdoutCapture capture;
  camera.SetAspect(0);
  // Zero aspect, equal near and far, and zero orthographic width are each refused.
  EXPECT_FALSE(camera.UpdatePerspectiveProjection());
  camera.SetAspect(1);
  camera.SetNearFar(5, 5);
  EXPECT_FALSE(camera.UpdatePerspectiveProjection());
  camera.SetNearFar(0.01f, 1000);
  camera.SetOrthoSize(0, 10);
  EXPECT_FALSE(camera.UpdateOrthographicProjection());
  // The report printed to stdout is required only when kChecked is set.
  EXPECT_NE(capture.Text().find("CameraC::UpdateOrthographicProjection"),
            kChecked ? std::string::npos : 0);
  // Failed updates leave both the projection and the view-projection as they were.
  EXPECT_EQ(camera.GetProjection(), before);
  EXPECT_EQ(camera.GetViewProjection(), beforeViewProjection);
}

TEST(CameraTest, PlanePointOfAPixelRoundTripsAWorldPoint) {
  const float width = static_cast<float>(GetScreenWidth());
  const float height = static_cast<float>(GetScreenHeight());
  const Vector3 points[] = {{0, 0, 0}, {3.5f, -2.25f, 0}, {-7, 5, 0}, {0.001f, 4, 0}};
  // The second eye is off-axis and farther away, so the round trip does not depend on the eye
  // sitting on the z axis.
  for (const Vector3 eye : {Vector3{0, 0, -10}, Vector3{2, -1, -25}}) {
    const CameraC camera = AreaCamera(eye.x, eye.y, eye.z);
    for (const Vector3& p : points) {
      SCOPED_TRACE(testing::Message() << p.x << "," << p.y << " eye z " << eye.z);
      const Vector2 back = camera.ScreenToWorldPlanePoint(PixelOf(camera, p, width, height));
      EXPECT_NEAR(back.x, p.x, 1e-4);
      EXPECT_NEAR(back.y, p.y, 1e-4);
    }
  }
}

TEST(CameraTest, CentreRayPointsAlongForwardAndDirectionAgrees) {
  const CameraC camera = AreaCamera(1, 2, -10);
  Vector4 origin, direction;
  // Pixel (400, 300) is the centre of 800 by 600, so the ray runs from the eye (w = 1) straight
  // along forward.
  ASSERT_TRUE(camera.ScreenToWorldRay({400, 300}, 800, 600, origin, direction));
  EXPECT_EQ(origin, (Vector4{1, 2, -10, 1}));
  EXPECT_NEAR(direction.x, 0, 1e-5);
  EXPECT_NEAR(direction.y, 0, 1e-5);
  EXPECT_NEAR(direction.z, 1, 1e-5);
  EXPECT_EQ(direction.w, 1.0f);
  Vector3 alone;
  ASSERT_TRUE(camera.ScreenToWorldDirection(&alone, {0, 0}, 800, 600));
  // The top left pixel lies up and to the left of the eye.
  EXPECT_LT(alone.x, 0);
  EXPECT_GT(alone.y, 0);
  EXPECT_NEAR(std::sqrt(alone.x * alone.x + alone.y * alone.y + alone.z * alone.z), 1, 1e-5);
  // With no output vector the call still answers true, using the default width and height.
  EXPECT_TRUE(camera.ScreenToWorldDirection(nullptr, {10, 10}));
}

TEST(CameraTest, PickingWithoutAnInverseOrWithoutAHit) {
  CameraC away = AreaCamera(0, 0, -10);
  away.SetForward(0, 0, -1);
  away.UpdateView();
  away.UpdatePerspectiveProjection();
  // Turned to face away from the plane z = 0, the camera's centre ray never meets it, and the
  // answer is (0, 0).
  EXPECT_EQ(away.ScreenToWorldPlanePoint({400, 300}), (Vector2{0, 0}));
  // A fresh camera has zero matrices: no inverse, the ray is the eye along forward.
  CameraC fresh;
  fresh.SetForward(0, 0, 1);
  Vector4 origin, direction;
  // A fresh camera's zero matrices cannot be inverted, so the call fails and falls back to forward
  // with w = 1.
  EXPECT_FALSE(fresh.ScreenToWorldRay({1, 1}, 800, 600, origin, direction));
  EXPECT_EQ(direction, (Vector4{0, 0, 1, 1}));
  // A zero width also fails.
  EXPECT_FALSE(fresh.ScreenToWorldRay({1, 1}, 0, 600, origin, direction));
}

TEST(CameraTest, OrthographicLeftPlanePassesThroughHalfTheWidth) {
  CameraC camera;
  camera.SetPosition(0, 0, -10);
  camera.SetForward(0, 0, 1);
  camera.SetOrthoSize(100, 60);
  camera.UpdateView();
  camera.UpdateOrthographicProjection();
  FrustumPlanes planes;
  camera.GetFrustumPlanes(planes);
  const Plane& left = planes[0];
  // A width of 100 puts the left plane at x = -50, where a*x + d = 0; points inside give positive
  // values.
  EXPECT_NEAR(left.a * -50 + left.d, 0, 1e-4);
  EXPECT_GT(left.a * 0 + left.d, 0);  // the centre is inside
  const Plane& top = planes[2];
  // A height of 60 puts the top plane at y = 30, and y = 31 lies outside it.
  EXPECT_NEAR(top.b * 30 + top.d, 0, 1e-4);
  EXPECT_LT(top.b * 31 + top.d, 0);
}

}  // namespace
