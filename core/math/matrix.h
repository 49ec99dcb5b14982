#pragma once
// Matrix3 / Matrix4 operations. Both are stored row by row for column
// vectors (element (i, j) at 3i + j or 4i + j). Results go through an out
// pointer, which is also returned; inputs are read before the result is
// written, so out may alias an input.
#include "core/math/types.h"

Matrix4* Matrix4Identity(Matrix4* m);
Matrix4* Matrix4Multiply(Matrix4* dst, const Matrix4& a, const Matrix4& b);
// a := a * b
Matrix4* Matrix4MultiplyInPlace(Matrix4* a, const Matrix4& b);
Matrix3* Matrix3Multiply(Matrix3* dst, const Matrix3& a, const Matrix3& b);
Matrix4* Matrix4Transpose(Matrix4* dst, const Matrix4& src);
Matrix3* Matrix3Transpose(Matrix3* dst, const Matrix3& src);
void Matrix3TransposeInPlace(Matrix3* m);
Vector3* Matrix3TransformVector(Vector3* out, const Matrix3& m, const Vector3& v);
// Rows 0..2 with the translation column; the bottom row is ignored.
Vector3* Matrix4TransformPoint(Vector3* out, const Matrix4& m, const Vector3& p);
// The full four-row product m * v.
Vector4* Matrix4MultiplyVector4(Vector4* out, const Matrix4& m, const Vector4& v);
Vector3* Matrix4GetTranslation(const Matrix4& m, Vector3* out);
// Widens a rotation: no translation, element 15 = 1.
Matrix4* Matrix4FromMatrix3(Matrix4* dst, const Matrix3& src);
Matrix3* Matrix3FromMatrix4(Matrix3* dst, const Matrix4& src);
// Columns x, y and z: maps coordinates along the axes to a world offset.
Matrix3* Matrix3FromAxes(Matrix3* dst, const Vector3& x, const Vector3& y, const Vector3& z);
// Rotation by angle (radians) about axis; the axis is normalised here.
Matrix3* Matrix3FromAxisAngle(Matrix3* out, const Vector3& axis, float angle);
Matrix3* Matrix3RotationY(Matrix3* out, float angle);
// View matrix: rows side, up, forward (z along the line of sight).
Matrix4* Matrix4LookAt(Matrix4* out, const Vector3& eye, const Vector3& target, const Vector3& up,
                       bool negateUp, bool negateSide);
// Perspective projection in the device layout. aspect is the viewport's
// height over its width (element 0 = aspect / tan(fovY / 2)), as the
// cameras pass it.
Matrix4* Matrix4Perspective(Matrix4* out, float fovY, float aspect, float zNear, float zFar);
// Gauss-Jordan with row additions for small pivots; never fails (a singular
// matrix yields non-finite elements).
Matrix3* Matrix3Inverse(Matrix3* dst, const Matrix3& src);
Matrix4* Matrix4Inverse(Matrix4* dst, const Matrix4& src);
float Matrix3Determinant(const Matrix3& m);
float Matrix4Determinant(const Matrix4& m);
bool Matrix4Equals(const Matrix4& a, const Matrix4& b, float epsilon);
// Unit eigenvectors of a symmetric matrix as the rows of out (a rotation,
// unsorted); false when the iteration does not converge.
bool Matrix3SymmetricEigenvectors(Matrix3* out, const Matrix3& m);
