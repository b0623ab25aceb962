#pragma once
// The view of a scene: an eye with a look direction and an up hint, a perspective or an
// orthographic projection, the matrices derived from them (row vectors, left-handed, depth
// 0..1), the opacity depth range that fades sprites, and the picking questions (the world ray
// under a pixel, the point on the plane z = 0 under it, the six frustum planes).
//
// Callers run UpdateView first and then one projection update whenever anything changed. A
// projection that would divide by zero (zero aspect, zero view size, near equal to far) is
// reported and the previous matrices are kept, so the scene goes on with the last good view.

#include <cstdint>

#include "foundation/frustum.h"
#include "foundation/matrix.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"

class CameraC {
 public:
  CameraC();

  void SetPosition(float x, float y, float z) { position = {x, y, z}; }
  void SetForward(float x, float y, float z) { forward = {x, y, z}; }
  void SetUp(float x, float y, float z) { up = {x, y, z}; }
  void SetFov(float radians) { fieldOfView = radians; }
  void SetNearFar(float nearPlane, float farPlane) {
    nearDistance = nearPlane;
    farDistance = farPlane;
  }
  void SetAspect(float value) { aspect = value; }
  void SetOrthoSize(float width, float height) {
    orthoWidth = width;
    orthoHeight = height;
  }
  void SetOpacityDepthRange(int32_t lower, int32_t upper) {
    lowerDepthLimit = lower;
    upperDepthLimit = upper;
  }
  int32_t GetLowerDepthLimit() const { return lowerDepthLimit; }
  int32_t GetUpperDepthLimit() const { return upperDepthLimit; }
  const Vector3& GetPosition() const { return position; }
  const Vector3& GetForward() const { return forward; }
  const Matrix4& GetView() const { return view; }
  const Matrix4& GetProjection() const { return projection; }
  const Matrix4& GetViewProjection() const { return viewProjection; }

  void UpdateView();
  // False (after a report) when the parameters admit no projection; the matrices stay.
  bool UpdatePerspectiveProjection();
  bool UpdateOrthographicProjection();

  // The ray from the eye through a pixel (origin top left, y down) of a width x height screen:
  // origin = the eye, direction of unit length, both with w = 1. False when view x projection
  // cannot be inverted; the ray is then the eye looking along forward.
  bool ScreenToWorldRay(const Vector2& point, float width, float height, Vector4& origin,
                        Vector4& direction) const;
  // The direction alone, from the near to the far plane under the pixel; `direction` may be
  // null. The two-argument form uses the configured screen size.
  bool ScreenToWorldDirection(Vector3* direction, const Vector2& point, float width,
                              float height) const;
  bool ScreenToWorldDirection(Vector3* direction, const Vector2& point) const;
  // The point on the plane z = 0 under a pixel of the configured screen; (0, 0) when the ray
  // does not meet the plane in front of the eye.
  Vector2 ScreenToWorldPlanePoint(const Vector2& point) const;

  // Left, right, top, bottom, near, far; a*x + b*y + c*z + d >= 0 inside.
  static void ExtractFrustumPlanes(FrustumPlanes& planes, const Matrix4& view,
                                   const Matrix4& projection);
  void GetFrustumPlanes(FrustumPlanes& planes) const;

  Vector3 position{0.0f, 0.0f, 0.0f};
  Vector3 forward{0.0f, 0.0f, 0.0f};
  Vector3 up{0.0f, 1.0f, 0.0f};
  Vector3 right{1.0f, 0.0f, 0.0f};
  float fieldOfView = 0.7853982f;
  float nearDistance = 0.1f;
  float farDistance = 1000.0f;
  float aspect = 1.0f;
  float orthoHeight = 0.0f;
  float orthoWidth = 0.0f;
  Matrix4 view;
  Matrix4 projection;
  Matrix4 viewProjection;
  int32_t upperDepthLimit = 100;
  int32_t lowerDepthLimit = -100;

 private:
  // Unprojects the pixel at two depths through the inverse of view x projection.
  bool UnprojectPair(const Vector2& point, float width, float height, double epsilon, double depthA,
                     double depthB, Vector3& a, Vector3& b) const;
};
VP_CLASS_NAME(CameraC)
