// Picking unprojects through InvertMatrix4d every frame, and culling runs every sprite through the
// frustum planes: a wrong cofactor or plane sign shows up only as objects vanishing at the screen
// edges, so both are checked against independent facts (round trip, known planes).

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/frustum.h"
#include "foundation/intersect.h"
#include "foundation/matrix.h"

namespace {

Matrix4d SampleMatrix() {
  Matrix4d m;
  const double values[4][4] = {{2, 0.5, -1, 0}, {1, 3, 0.25, 0}, {0, -2, 4, 0}, {7, -3, 5, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = values[r][c];
  return m;
}

Matrix4d Multiply(const Matrix4d& a, const Matrix4d& b) {
  Matrix4d out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      out.m[r][c] = 0;
      for (int k = 0; k < 4; ++k) out.m[r][c] += a.m[r][k] * b.m[k][c];
    }
  return out;
}

}  // namespace

TEST(Matrix, DefaultsAndLayout) {
  const Matrix4 identity;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(identity.Data()[i], i % 5 == 0 ? 1.0f : 0.0f);
  EXPECT_EQ(Vector4{}, (Vector4{0, 0, 0, 1}));
  Matrix4 m;
  m.m[1][2] = 5;  // element [r][c] at index 4r + c
  EXPECT_EQ(m.Data()[6], 5.0f);
  TransposeMatrix4(m);
  EXPECT_EQ(m.m[2][1], 5.0f);
  EXPECT_EQ(m.m[1][2], 0.0f);
}

TEST(Matrix, TransformPointUsesRowVectors) {
  Matrix4 m;
  for (int i = 0; i < 16; ++i) m.Data()[i] = static_cast<float>(i + 1);
  // The origin lands on row 3, w included.
  EXPECT_EQ(m.TransformPoint({0, 0, 0}), (Vector4{13, 14, 15, 16}));
  // (1, 0, 0) adds row 0.
  EXPECT_EQ(m.TransformPoint({1, 0, 0}), (Vector4{14, 16, 18, 20}));
  const auto wide = TransformPoint4d(Matrix4ToDouble(m), 0, 1, 0);
  EXPECT_EQ(wide, (std::array<double, 4>{18, 20, 22, 24}));
}

TEST(Matrix, MultiplyOrder) {
  Matrix4 translate;
  translate.m[3][0] = 10;
  Matrix4 scale;
  scale.m[0][0] = 2;
  // Row vectors: translate first, then scale, so the translation is scaled too.
  const Matrix4 both = MultiplyMatrix4(translate, scale);
  EXPECT_EQ(both.TransformPoint({1, 0, 0}).x, 22.0f);
  EXPECT_EQ(MultiplyMatrix4(scale, translate).TransformPoint({1, 0, 0}).x, 12.0f);
}

TEST(Matrix, InverseRoundTrip) {
  const Matrix4d m = SampleMatrix();
  Matrix4d inverse;
  InvertMatrix4d(m, inverse, 1e-9);
  for (const Matrix4d& product : {Multiply(m, inverse), Multiply(inverse, m)})
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0 : 0.0, 1e-12);
  Matrix4d identityInverse;
  identityInverse.m[2][3] = 9;
  InvertMatrix4d(Matrix4d{}, identityInverse, 1e-7);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(identityInverse.m[r][c], r == c ? 1.0 : 0.0);
  // In place.
  Matrix4d same = m;
  InvertMatrix4d(same, same, 1e-9);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(same.m[r][c], inverse.m[r][c]);
}

TEST(Matrix, SingularLeavesOutputUntouched) {
  Matrix4d singular = SampleMatrix();
  for (int c = 0; c < 4; ++c) singular.m[2][c] = 2 * singular.m[0][c];  // dependent rows
  Matrix4d tiny;  // determinant 1e-8: singular under the picking epsilon 1e-7
  tiny.m[0][0] = 1e-8;
  for (const Matrix4d* input : {&singular, &tiny}) {
    Matrix4d out;
    for (int i = 0; i < 4; ++i) out.m[i][i] = 42;
    InvertMatrix4d(*input, out, 1e-7);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(out.m[r][c], r == c ? 42.0 : 0.0);
  }
  // The same tiny matrix inverts under the looser epsilon.
  Matrix4d out;
  InvertMatrix4d(tiny, out, 1e-9);
  EXPECT_NEAR(out.m[0][0], 1e8, 1e-3);
}

TEST(Frustum, PlanesOfAnOrthographicBox) {
  // Orthographic projection of x in [-10, 10], y in [-5, 5], depth [1, 11] to clip space.
  Matrix4 projection;
  projection.m[0][0] = 0.1f;
  projection.m[1][1] = 0.2f;
  projection.m[2][2] = 0.1f;
  projection.m[3][2] = -0.1f;
  Matrix4 view;
  view.m[3][0] = -100;  // camera at x = 100
  FrustumPlanes planes;
  ExtractFrustumPlanes(view, projection, planes);
  // Signed distances of the point (100, 0, 6), the box centre: 10, 10, 5, 5, 5, 5.
  const float expected[6] = {10, 10, 5, 5, 5, 5};
  for (int i = 0; i < 6; ++i) {
    const Plane& p = planes[i];
    EXPECT_NEAR(std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c), 1.0f, 1e-6f) << i;
    EXPECT_NEAR(p.a * 100 + p.c * 6 + p.d, expected[i], 1e-4f) << i;
  }
  EXPECT_FALSE(SphereOutsideFrustum(planes, 100, 0, 6, 0));
  // A sphere straddling the left plane is kept; one just beyond its own radius is culled.
  EXPECT_FALSE(SphereOutsideFrustum(planes, 89, 0, 6, 2));
  EXPECT_TRUE(SphereOutsideFrustum(planes, 87.9f, 0, 6, 2));
  EXPECT_TRUE(SphereOutsideFrustum(planes, 100, 0, 20, 1));  // beyond the far plane
}

TEST(Frustum, SphereExactlyRadiusBehindIsKept) {
  FrustumPlanes planes;
  for (Plane& p : planes) p = {1, 0, 0, 0};  // x >= 0 inside
  EXPECT_FALSE(SphereOutsideFrustum(planes, -2, 0, 0, 2));
  EXPECT_TRUE(SphereOutsideFrustum(planes, -2.001f, 0, 0, 2));
}

TEST(Frustum, NormalizePlane) {
  Plane p{0, 3, 4, 10};
  NormalizePlane(p);
  EXPECT_FLOAT_EQ(p.b, 0.6f);
  EXPECT_FLOAT_EQ(p.c, 0.8f);
  EXPECT_FLOAT_EQ(p.d, 2.0f);
  // A degenerate plane must not poison culling with NaN: it becomes the plane that culls nothing.
  Plane zero{0, 0, 0, -5};
  NormalizePlane(zero);
  EXPECT_EQ(zero.a, 0.0f);
  EXPECT_EQ(zero.d, 0.0f);
  FrustumPlanes planes;
  planes.fill(zero);
  EXPECT_FALSE(SphereOutsideFrustum(planes, 1, 2, 3, 0));
}

TEST(Intersect, RayPlane) {
  const Vector3 n{0, 0, 1}, p0{0, 0, 0};
  Vector3 hit{7, 7, 7};
  EXPECT_FALSE(IntersectRayPlane(n, p0, {0, 0, 5}, {0, 0, 1}, &hit));  // pointing away
  EXPECT_EQ(hit, (Vector3{7, 7, 7}));
  EXPECT_TRUE(IntersectRayPlane(n, p0, {1, 2, 0}, {0, 1, -1}, &hit));  // origin on the plane
  EXPECT_EQ(hit, (Vector3{1, 2, 0}));
  EXPECT_TRUE(IntersectRayPlane(n, p0, {1, 2, 4}, {0, 0, -2}, &hit));
  EXPECT_EQ(hit, (Vector3{1, 2, 0}));
  EXPECT_TRUE(IntersectRayPlane(n, p0, {1, 2, 4}, {0, 0, -2}));  // no output asked for
  // Parallel: inside the plane the origin is the hit; above it there is none (never NaN or inf).
  EXPECT_TRUE(IntersectRayPlane(n, p0, {3, 2, 0}, {0, 1, 0}, &hit));
  EXPECT_EQ(hit, (Vector3{3, 2, 0}));
  EXPECT_FALSE(IntersectRayPlane(n, p0, {3, 2, 1}, {0, 1, 0}, &hit));
  EXPECT_EQ(hit, (Vector3{3, 2, 0}));
}

TEST(Intersect, CircleAndLine) {
  Vector2 near{9, 9}, far{9, 9};
  // Through the centre, the circle behind the line's point counts too.
  EXPECT_TRUE(CircleLineIntersections({0, 0}, {5, 0}, {1, 0}, 2, &near, &far));
  EXPECT_EQ(near, (Vector2{-2, 0}));
  EXPECT_EQ(far, (Vector2{2, 0}));
  // Tangent: two equal points.
  EXPECT_TRUE(CircleLineIntersections({0, 0}, {-5, 2}, {1, 0}, 2, &near, &far));
  EXPECT_EQ(near, (Vector2{0, 2}));
  EXPECT_EQ(far, (Vector2{0, 2}));
  // Miss and zero direction: outputs untouched.
  near = far = {9, 9};
  EXPECT_FALSE(CircleLineIntersections({0, 0}, {-5, 3}, {1, 0}, 2, &near, &far));
  EXPECT_FALSE(CircleLineIntersections({0, 0}, {1, 0}, {0, 0}, 2, &near, &far));
  EXPECT_EQ(near, (Vector2{9, 9}));
  EXPECT_EQ(far, (Vector2{9, 9}));
  // The ray test is strict: tangent is no hit.
  EXPECT_FALSE(RayHitsCircle({-5, 2}, {0, 0}, {1, 0}, 2));
  EXPECT_TRUE(RayHitsCircle({-5, 1.9f}, {0, 0}, {1, 0}, 2));
  EXPECT_TRUE(RayHitsCircle({5, 0}, {0, 0}, {1, 0}, 1));  // behind the origin
}
