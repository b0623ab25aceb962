#pragma once
// View-frustum planes and the sphere culling test of the sprite and light renderers.

#include <array>

#include "foundation/matrix.h"

// a*x + b*y + c*z + d; after NormalizePlane the signed distance, positive on the inner side.
struct Plane {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;
};

// Order of the six planes: left, right, top, bottom, near, far.
using FrustumPlanes = std::array<Plane, 6>;

// Divides the plane by the length of its normal. A zero normal has no direction to keep: the
// plane becomes all zeros, which culls nothing.
void NormalizePlane(Plane& plane);

// The planes of the view-projection matrix a x b (view first, projection second), normalised.
void ExtractFrustumPlanes(const Matrix4& a, const Matrix4& b, FrustumPlanes& planes);

// True when the sphere lies wholly behind one of the planes; straddling spheres are kept.
bool SphereOutsideFrustum(const FrustumPlanes& planes, float x, float y, float z, float radius);
