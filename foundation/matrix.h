#pragma once
// 4x4 matrices in the row-vector convention: a point p becomes p x M, so the translation lives in
// row 3. Element [r][c] sits at index 4r + c, the order the GPU layer uploads as is.
//
// The double-precision companion exists only for mouse picking, where unprojecting through a
// float inverse loses too much near the far plane.

#include <array>

#include "foundation/type_name.h"
#include "foundation/vector.h"

struct Matrix4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  float* Data() { return &m[0][0]; }
  const float* Data() const { return &m[0][0]; }

  // p x M with w = 1, without the division by the result's w.
  Vector4 TransformPoint(const Vector3& p) const;
};
VP_STRUCT_NAME(Matrix4)

struct Matrix4d {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

bool operator==(const Matrix4& a, const Matrix4& b);

void TransposeMatrix4(Matrix4& matrix);
Matrix4d Matrix4ToDouble(const Matrix4& matrix);
std::array<double, 4> TransformPoint4d(const Matrix4d& matrix, double x, double y, double z);

// a x b: with a view matrix first and a projection second, the view-projection matrix.
Matrix4 MultiplyMatrix4(const Matrix4& a, const Matrix4& b);

// Writes the inverse of `matrix` into `out`. When |det| <= epsilon the matrix counts as singular
// and `out` keeps whatever it held, so callers can keep last frame's inverse. `out` may be
// `matrix` itself.
void InvertMatrix4d(const Matrix4d& matrix, Matrix4d& out, double epsilon);
