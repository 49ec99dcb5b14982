/*
 * Builds, combines and applies row-major 3x3 and 4x4 matrices. The square products and transposes
 * share two templates, and most functions assemble their result in a local before copying it out,
 * which is what lets the output be one of the inputs. Affine matrices carry their translation in
 * elements 3, 7 and 11, and the point transform, the translation getter and the view builder all
 * depend on that. The perspective builder is laid out the other way round, for a row vector on the
 * left. Nothing here reports failure: degenerate axes or view directions give non-finite elements.
 */
#include "core/math/matrix.h"

#include <cmath>

#include "core/math/math_internal.h"

namespace {

// Row-major N x N products and transposes; the result is built apart, so
// dst may alias an input.
template <int N, typename M>
M* MultiplySquare(M* dst, const M& a, const M& b) {
    M r;
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) {
            float sum = a.m[N * i] * b.m[j];
            for (int k = 1; k < N; ++k) sum += a.m[N * i + k] * b.m[N * k + j];
            r.m[N * i + j] = sum;
        }
    }
    *dst = r;
    return dst;
}

template <int N, typename M>
M* TransposeSquare(M* dst, const M& src) {
    M r;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) r.m[N * i + j] = src.m[N * j + i];
    *dst = r;
    return dst;
}

}  // namespace

Matrix4* Matrix4Identity(Matrix4* m) {
    // The diagonal of a 4x4 sits at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) m->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return m;
}

Matrix4* Matrix4Multiply(Matrix4* dst, const Matrix4& a, const Matrix4& b) {
    return MultiplySquare<4>(dst, a, b);
}

// Passing *a as both input and destination works only because MultiplySquare finishes its local
// result before storing it.
Matrix4* Matrix4MultiplyInPlace(Matrix4* a, const Matrix4& b) { return Matrix4Multiply(a, *a, b); }

Matrix3* Matrix3Multiply(Matrix3* dst, const Matrix3& a, const Matrix3& b) {
    return MultiplySquare<3>(dst, a, b);
}

Matrix4* Matrix4Transpose(Matrix4* dst, const Matrix4& src) { return TransposeSquare<4>(dst, src); }

Matrix3* Matrix3Transpose(Matrix3* dst, const Matrix3& src) { return TransposeSquare<3>(dst, src); }

void Matrix3TransposeInPlace(Matrix3* m) {
    for (int i = 0; i < 3; ++i) {
        // Only pairs above the diagonal are visited. Running j over the full row would swap each
        // pair twice and restore the original.
        for (int j = i + 1; j < 3; ++j) {
            const float t = m->m[3 * i + j];
            m->m[3 * i + j] = m->m[3 * j + i];
            m->m[3 * j + i] = t;
        }
    }
}

Vector3* Matrix3TransformVector(Vector3* out, const Matrix3& m, const Vector3& v) {
    const Vector3 r{m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z, m.m[3] * v.x + m.m[4] * v.y + m.m[5] * v.z,
                    m.m[6] * v.x + m.m[7] * v.y + m.m[8] * v.z};
    *out = r;
    return out;
}

Vector3* Matrix4TransformPoint(Vector3* out, const Matrix4& m, const Vector3& p) {
    // The point is taken to have w = 1 and nothing is divided by w, so a projection needs
    // Matrix4MultiplyVector4 instead.
    const Vector3 r{m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3],
                    m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7],
                    m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]};
    *out = r;
    return out;
}

Vector4* Matrix4MultiplyVector4(Vector4* out, const Matrix4& m, const Vector4& v) {
    const Vector4 r{m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z + m.m[3] * v.w,
                    m.m[4] * v.x + m.m[5] * v.y + m.m[6] * v.z + m.m[7] * v.w,
                    m.m[8] * v.x + m.m[9] * v.y + m.m[10] * v.z + m.m[11] * v.w,
                    m.m[12] * v.x + m.m[13] * v.y + m.m[14] * v.z + m.m[15] * v.w};
    *out = r;
    return out;
}

Vector3* Matrix4GetTranslation(const Matrix4& m, Vector3* out) {
    *out = Vector3{m.m[3], m.m[7], m.m[11]};
    return out;
}

Matrix4* Matrix4FromMatrix3(Matrix4* dst, const Matrix3& src) {
    Matrix4 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.m[4 * i + j] = src.m[3 * i + j];
        r.m[4 * i + 3] = 0.0f;
    }
    r.m[12] = r.m[13] = r.m[14] = 0.0f;
    r.m[15] = 1.0f;
    *dst = r;
    return dst;
}

Matrix3* Matrix3FromMatrix4(Matrix3* dst, const Matrix4& src) {
    Matrix3 r;
    // Copies the upper-left block as it stands, so any scale in it is kept.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[3 * i + j] = src.m[4 * i + j];
    *dst = r;
    return dst;
}

Matrix3* Matrix3FromAxes(Matrix3* dst, const Vector3& x, const Vector3& y, const Vector3& z) {
    // The initialiser lists rows, so each row gathers one component of all three axes. For
    // orthonormal axes the transpose is the inverse, which IntersectBoxTriangle uses to go from
    // world to box coordinates.
    const Matrix3 r{{x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z}};
    *dst = r;
    return dst;
}

Matrix3* Matrix3FromAxisAngle(Matrix3* out, const Vector3& axis, float angle) {
    // The axis may have any length except zero, since normalising divides by that length.
    const Vector3 n = Normalized3(axis);
    const float x = n.x, y = n.y, z = n.z;
    const float co = std::cos(angle), si = std::sin(angle), k = 1.0f - co;
    // Axis-angle rotation formula. For axis (0, 0, 1) and a quarter turn, co = 0, si = 1 and k =
    // 1, so the rows are (0, -1, 0), (1, 0, 0), (0, 0, 1) and x turns into y.
    const Matrix3 r{{x * x * k + co, x * y * k - z * si, x * z * k + y * si,  //
                     x * y * k + z * si, y * y * k + co, y * z * k - x * si,  //
                     x * z * k - y * si, y * z * k + x * si, z * z * k + co}};
    *out = r;
    return out;
}

Matrix3* Matrix3RotationY(Matrix3* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // The sine signs are opposite to Matrix3FromAxisAngle about +y: a quarter turn takes x to +z
    // here and to -z there. Swapping one function for the other needs the angle negated.
    const Matrix3 r{{c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c}};
    *out = r;
    return out;
}

Matrix4* Matrix4Perspective(Matrix4* out, float fovY, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(fovY / 2.0f);
    for (float& e : out->m) e = 0.0f;
    out->m[0] = aspect * f;
    out->m[5] = f;
    // Depth maps to 0..1 after division by w, with (x, y, z, 1) as a row vector. For near 1 and
    // far 2 this element is 2 and element 14 is -2: z = 1 gives 0 / 1 = 0, z = 2 gives 2 / 2 = 1.
    // Element 11 copies z into w.
    out->m[10] = zFar / (zFar - zNear);
    out->m[11] = 1.0f;
    out->m[14] = zNear * zFar / (zNear - zFar);
    return out;
}

Matrix4* Matrix4LookAt(Matrix4* out, const Vector3& eye, const Vector3& target, const Vector3& up,
                       bool negateUp, bool negateSide) {
    // eye and target must differ and up must not be parallel to the view direction, or one of
    // these normalisations divides by zero.
    const Vector3 f = Normalized3(Sub3(target, eye));
    Vector3 s = Normalized3(Cross3(up, f));
    // The side is flipped before u is derived from it, so negateSide reverses up as well. With
    // both flags set, the second flip restores up and only the side stays reversed.
    if (negateSide) s = Mul3(s, -1.0f);
    Vector3 u = Cross3(f, s);  // already unit length for an orthonormal pair
    if (negateUp) u = Mul3(u, -1.0f);
    // The last column is minus the eye's coordinate along each row, so the eye itself maps to the
    // origin.
    const Matrix4 r{{s.x, s.y, s.z, -Dot3(s, eye),  //
                     u.x, u.y, u.z, -Dot3(u, eye),  //
                     f.x, f.y, f.z, -Dot3(f, eye),  //
                     0.0f, 0.0f, 0.0f, 1.0f}};
    *out = r;
    return out;
}

float Matrix3Determinant(const Matrix3& a) {
    const float* m = a.m;
    return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[7] * m[3] - m[4] * m[6]);
}

float Matrix4Determinant(const Matrix4& a) {
    float det = 0.0f;
    // Expands along the top row. For each column j the minor collects rows 1 to 3 without that
    // column, in order, and the signs alternate starting with plus.
    for (int j = 0; j < 4; ++j) {
        Matrix3 minor;
        int k = 0;
        for (int r = 1; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (c != j) minor.m[k++] = a.m[4 * r + c];
        const float term = a.m[j] * Matrix3Determinant(minor);
        det += (j % 2 == 0) ? term : -term;
    }
    return det;
}

bool Matrix4Equals(const Matrix4& a, const Matrix4& b, float epsilon) {
    // The negated comparison makes a NaN difference count as unequal. That includes two infinities
    // of the same sign, whose difference is NaN.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m[i] - b.m[i]) <= epsilon)) return false;
    return true;
}
