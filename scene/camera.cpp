/*
 * Builds the camera's view and projection matrices and answers picking questions from them.
 * UpdateView and each projection update recompute viewProjection as view times projection, so
 * whichever runs last sets it from the current pair. Picking inverts viewProjection in double
 * precision and unprojects one pixel at two depths. The difference of those two points gives a ray
 * or direction, and the plane point intersects that ray with z = 0. Frustum planes come from the
 * foundation function of the same name.
 */
#include "scene/camera.h"

#include <cmath>

#include "foundation/config.h"
#include "foundation/host_settings.h"
#include "foundation/intersect.h"
#include "foundation/streams.h"

namespace {

// Sets every element of each row to 0.
void Zero(Matrix4& matrix) {
  for (auto& row : matrix.m)
    for (float& value : row) value = 0.0f;
}

// Rejects 0 (and -0.0, which compares equal), NaN and both infinities.
bool IsUsableDivisor(float value) { return value != 0.0f && std::isfinite(value); }

}  // namespace

// Until UpdateView and a projection update run, viewProjection stays zero, so picking cannot
// invert it and falls back to forward.
CameraC::CameraC() {
  Zero(view);
  Zero(projection);
  Zero(viewProjection);
}

// The axes are rebuilt as right = up x forward and then forward x right, so a tilted up hint still
// yields orthogonal axes; `right` is overwritten but `up` is not. Example: position (0,0,-5),
// forward (0,0,1), up (0,1,0) gives right (1,0,0) and m[3][2] = 5, moving the eye to the origin.
void CameraC::UpdateView() {
  Vector3Normalize(forward);
  right = Cross3(up, forward);
  Vector3Normalize(right);
  Vector3 upAxis = Cross3(forward, right);
  Vector3Normalize(upAxis);
  view.m[0][0] = right.x, view.m[0][1] = upAxis.x, view.m[0][2] = forward.x, view.m[0][3] = 0.0f;
  view.m[1][0] = right.y, view.m[1][1] = upAxis.y, view.m[1][2] = forward.y, view.m[1][3] = 0.0f;
  view.m[2][0] = right.z, view.m[2][1] = upAxis.z, view.m[2][2] = forward.z, view.m[2][3] = 0.0f;
  view.m[3][0] = -Dot3(right, position);
  view.m[3][1] = -Dot3(upAxis, position);
  view.m[3][2] = -Dot3(forward, position);
  view.m[3][3] = 1.0f;
  // This uses whatever projection is current, so a projection update after a view change is still
  // needed for a new projection.
  viewProjection = MultiplyMatrix4(view, projection);
}

bool CameraC::UpdatePerspectiveProjection() {
  // y = 1 / tan(fov / 2); for the default fov of about 0.785, y is about 2.414. A zero fov makes y
  // infinite, which the check rejects.
  const float y = 1.0f / std::tan(fieldOfView / 2.0f);
  const float depth = farDistance - nearDistance;
  // The checks run before Zero, so a rejected call leaves all three matrices as they were.
  if (!IsUsableDivisor(aspect) || !IsUsableDivisor(depth) || !std::isfinite(y)) {
    ReportError(VP_METHOD("CameraC::UpdatePerspectiveProjection"),
                " cannot build a projection with aspect: ", aspect, " field of view: ", fieldOfView,
                " near: ", nearDistance, " far: ", farDistance, ". Previous projection kept");
    return false;
  }
  Zero(projection);
  projection.m[0][0] = y / aspect;
  projection.m[1][1] = y;
  // With w = z (m[2][3] = 1), z' = (z*f - f*n) / (f - n) divided by z maps near to 0 and far to 1;
  // with n = 0.1 and f = 1000, z = 0.1 gives 0.
  projection.m[2][2] = farDistance / depth;
  projection.m[2][3] = 1.0f;
  projection.m[3][2] = -farDistance * nearDistance / depth;
  viewProjection = MultiplyMatrix4(view, projection);
  return true;
}

bool CameraC::UpdateOrthographicProjection() {
  const float depth = farDistance - nearDistance;
  if (!IsUsableDivisor(orthoWidth) || !IsUsableDivisor(orthoHeight) || !IsUsableDivisor(depth)) {
    ReportError(VP_METHOD("CameraC::UpdateOrthographicProjection"),
                " cannot build a projection with width: ", orthoWidth, " height: ", orthoHeight,
                " near: ", nearDistance, " far: ", farDistance, ". Previous projection kept");
    return false;
  }
  Zero(projection);
  // This maps a view of width w onto -1..1; w = 800 gives a scale of 0.0025.
  projection.m[0][0] = 2.0f / orthoWidth;
  projection.m[1][1] = 2.0f / orthoHeight;
  projection.m[2][2] = 1.0f / depth;
  // Depth becomes (z - near) / (far - near), so near maps to 0 and far to 1.
  projection.m[3][2] = -nearDistance / depth;
  projection.m[3][3] = 1.0f;
  viewProjection = MultiplyMatrix4(view, projection);
  return true;
}

bool CameraC::UnprojectPair(const Vector2& point, float width, float height, double epsilon,
                            double depthA, double depthB, Vector3& a, Vector3& b) const {
  if (!IsUsableDivisor(width) || !IsUsableDivisor(height)) return false;
  // Pixel x from 0..width maps to -1..1; y is flipped because pixels grow downward, so y = 0 gives
  // ny = 1.
  const double nx = 2.0 * point.x / width - 1.0;
  const double ny = 2.0 * (1.0 - point.y / height) - 1.0;
  // A singular matrix leaves the output untouched, so a NaN planted in it tells the two apart
  // (and a matrix holding NaN fails the same way).
  Matrix4d inverse;
  inverse.m[0][0] = std::nan("");
  InvertMatrix4d(Matrix4ToDouble(viewProjection), inverse, epsilon);
  if (std::isnan(inverse.m[0][0])) return false;
  const auto unproject = [&](double depth, Vector3& out) {
    const auto p = TransformPoint4d(inverse, nx, ny, depth);
    // A w of 0 would divide by zero, so that depth fails; `a` may already be written when `b` then
    // fails.
    if (p[3] == 0.0) return false;
    out = {static_cast<float>(p[0] / p[3]), static_cast<float>(p[1] / p[3]),
           static_cast<float>(p[2] / p[3])};
    return true;
  };
  // If `a` fails, `b` is never computed.
  return unproject(depthA, a) && unproject(depthB, b);
}

bool CameraC::ScreenToWorldRay(const Vector2& point, float width, float height, Vector4& origin,
                               Vector4& direction) const {
  origin = {position.x, position.y, position.z, 1.0f};
  Vector3 a, b;
  // The origin is set before this call, so it holds the eye even on failure.
  if (!UnprojectPair(point, width, height, 1e-7, 1.05, 0.05, a, b)) {
    direction = {forward.x, forward.y, forward.z, 1.0f};
    return false;
  }
  Vector3 d = b - a;
  // A zero-length difference is left as the zero vector instead of being normalized.
  if (Dot3(d, d) != 0.0f) Vector3Normalize(d);
  direction = {d.x, d.y, d.z, 1.0f};
  return true;
}

bool CameraC::ScreenToWorldDirection(Vector3* direction, const Vector2& point, float width,
                                     float height) const {
  Vector3 a, b;
  if (!UnprojectPair(point, width, height, 1e-9, farDistance, nearDistance, a, b)) {
    if (direction != nullptr) *direction = forward;
    return false;
  }
  Vector3 d = b - a;
  if (Dot3(d, d) > 0.0f) Vector3Normalize(d);
  if (direction != nullptr) *direction = d;
  return true;
}

bool CameraC::ScreenToWorldDirection(Vector3* direction, const Vector2& point) const {
  // This uses the configured screen size, converted to float.
  return ScreenToWorldDirection(direction, point, static_cast<float>(GetScreenWidth()),
                                static_cast<float>(GetScreenHeight()));
}

Vector2 CameraC::ScreenToWorldPlanePoint(const Vector2& point) const {
  Vector4 origin, direction;
  // The return value is ignored, so a failed inversion intersects the fallback ray (eye along
  // forward) with the plane.
  ScreenToWorldRay(point, static_cast<float>(GetScreenWidth()),
                   static_cast<float>(GetScreenHeight()), origin, direction);
  Vector3 hit;
  if (!IntersectRayPlane({0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}, {origin.x, origin.y, origin.z},
                         {direction.x, direction.y, direction.z}, &hit)) {
    // A miss returns (0, 0).
    return {0.0f, 0.0f};
  }
  return {hit.x, hit.y};
}

// This is a static wrapper that forwards to the global function, which takes the planes argument
// last.
void CameraC::ExtractFrustumPlanes(FrustumPlanes& planes, const Matrix4& viewMatrix,
                                   const Matrix4& projectionMatrix) {
  ::ExtractFrustumPlanes(viewMatrix, projectionMatrix, planes);
}

void CameraC::GetFrustumPlanes(FrustumPlanes& planes) const {
  ExtractFrustumPlanes(planes, view, projection);
}
