/*
 * Fixed-size 4x4 matrix helpers in single and double precision. Points are treated as row vectors
 * with an implicit w of 1, so the translation sits in row 3 and a point's component j is the dot
 * product of the point with column j. Inversion works only on the double form, so callers widen
 * with Matrix4ToDouble first.
 */
#include "foundation/matrix.h"

Vector4 Matrix4::TransformPoint(const Vector3& p) const {
  float out[4];
  // No division by w follows; the caller gets the homogeneous result, for example for a
  // projection.
  for (int j = 0; j < 4; ++j) out[j] = p.x * m[0][j] + p.y * m[1][j] + p.z * m[2][j] + m[3][j];
  return {out[0], out[1], out[2], out[3]};
}

bool operator==(const Matrix4& a, const Matrix4& b) {
  // Exact float comparison: any NaN entry makes two matrices unequal, even a matrix compared with
  // itself.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (a.m[r][c] != b.m[r][c]) return false;
  return true;
}

void TransposeMatrix4(Matrix4& matrix) {
  for (int r = 0; r < 4; ++r)
    for (int c = r + 1; c < 4; ++c) {
      const float t = matrix.m[r][c];
      matrix.m[r][c] = matrix.m[c][r];
      matrix.m[c][r] = t;
    }
}

Matrix4d Matrix4ToDouble(const Matrix4& matrix) {
  Matrix4d out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = matrix.m[r][c];
  return out;
}

std::array<double, 4> TransformPoint4d(const Matrix4d& matrix, double x, double y, double z) {
  std::array<double, 4> out{};
  for (int j = 0; j < 4; ++j)
    out[j] = x * matrix.m[0][j] + y * matrix.m[1][j] + z * matrix.m[2][j] + matrix.m[3][j];
  return out;
}

Matrix4 MultiplyMatrix4(const Matrix4& a, const Matrix4& b) {
  // Row r of a times column c of b; with row vectors, transforming by the product equals
  // transforming by a, then by b.
  Matrix4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                    a.m[r][3] * b.m[3][c];
  return out;
}

void InvertMatrix4d(const Matrix4d& matrix, Matrix4d& out, double epsilon) {
  const auto& m = matrix.m;
  // Complementary 2x2 minors of rows 0-1 (s) and rows 2-3 (c).
  const double s0 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  const double s1 = m[0][0] * m[1][2] - m[0][2] * m[1][0];
  const double s2 = m[0][0] * m[1][3] - m[0][3] * m[1][0];
  const double s3 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  const double s4 = m[0][1] * m[1][3] - m[0][3] * m[1][1];
  const double s5 = m[0][2] * m[1][3] - m[0][3] * m[1][2];
  const double c0 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
  const double c1 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
  const double c2 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
  const double c3 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
  const double c4 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
  const double c5 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
  const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // The negated form also rejects a NaN determinant. A determinant within epsilon of zero returns
  // early and leaves out untouched, so the caller cannot tell failure from the result alone.
  if (!(det > epsilon || det < -epsilon)) return;
  const double f = 1.0 / det;
  // The whole adjugate is built before out is written, so out may be the same matrix as the input.
  const double adj[4][4] = {
      {m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3, -m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3,
       m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3, -m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3},
      {-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1, m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1,
       -m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1, m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1},
      {m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0, -m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0,
       m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0, -m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0},
      {-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0, m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0,
       -m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0, m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = adj[r][c] * f;
}
