// Eigenvectors of a symmetric 3x3 matrix: one Householder reflection to
// tridiagonal form, then the implicit QL iteration with the rotations
// accumulated in q.
#include <cmath>

#include "core/math/matrix.h"

// Symmetry is assumed: only the diagonal and the elements above it are read. d converges to the
// eigenvalues, e holds the off-diagonal elements being driven to zero, and the columns of q become
// the eigenvectors.
bool Matrix3SymmetricEigenvectors(Matrix3* out, const Matrix3& m) {
    const float m00 = m.m[0], m01 = m.m[1], m02 = m.m[2];
    const float m11 = m.m[4], m12 = m.m[5], m22 = m.m[8];
    float d[3];
    float e[3];
    float q[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    bool reflected = false;

    d[0] = m00;
    e[2] = 0.0f;
    // With m02 negligible the matrix is already tridiagonal. Skipping the reflection also avoids
    // dividing by a zero len.
    if (std::fabs(m02) > MathEpsilon) {
        const float len = std::sqrt(m01 * m01 + m02 * m02);
        const float a = m01 / len;
        const float b = m02 / len;
        // The reflection mixes axes 1 and 2 so that (m01, m02) becomes (len, 0): 3 and 4 give len
        // 5, a = 0.6, b = 0.8. b * t is added to one diagonal element and taken from the other, so
        // the trace is kept.
        const float t = 2.0f * a * m12 + b * (m22 - m11);
        d[1] = m11 + b * t;
        d[2] = m22 - b * t;
        e[0] = len;
        e[1] = m12 - a * t;
        q[1][1] = a;
        q[1][2] = b;
        q[2][1] = b;
        q[2][2] = -a;
        reflected = true;
    } else {
        d[1] = m11;
        d[2] = m22;
        e[0] = m01;
        e[1] = m12;
    }

    for (int i0 = 0; i0 < 3; ++i0) {
        int iteration = 0;
        for (; iteration < 32; ++iteration) {
            // Finds the end of the unreduced block that starts at i0. i2 stays at 2 when no
            // sub-diagonal is negligible.
            int i2 = i0;
            for (; i2 <= 1; ++i2) {
                const float s = std::fabs(d[i2]) + std::fabs(d[i2 + 1]);
                // Exact comparison on purpose: the sub-diagonal is negligible
                // when adding it does not change s.
                const float sum = std::fabs(e[i2]) + s;
                if (sum == s) break;
            }
            // d[i0] has converged. Past this point e[i0] is non-zero, which the division below
            // needs.
            if (i2 == i0) break;

            // Shift from the leading 2x2 block. Matching the sign of r to g avoids cancellation
            // and keeps the divisor at least 1 in size. For diagonal 2, 2 and off-diagonal 1 the
            // shift is 1, an exact eigenvalue of that block.
            float g = (d[i0 + 1] - d[i0]) / (2.0f * e[i0]);
            float r = std::sqrt(g * g + 1.0f);
            g = d[i2] - d[i0] + e[i0] / (g < 0.0f ? g - r : g + r);
            float sn = 1.0f, cs = 1.0f, p = 0.0f;
            for (int i3 = i2 - 1; i3 >= i0; --i3) {
                float f = sn * e[i3];
                const float h = cs * e[i3];
                // Dividing by the larger of the two keeps the ratio within -1..1.
                if (std::fabs(f) >= std::fabs(g)) {
                    cs = g / f;
                    r = std::sqrt(cs * cs + 1.0f);
                    e[i3 + 1] = f * r;
                    sn = 1.0f / r;
                    cs = cs * sn;
                } else {
                    sn = f / g;
                    r = std::sqrt(sn * sn + 1.0f);
                    e[i3 + 1] = g * r;
                    cs = 1.0f / r;
                    sn = sn * cs;
                }
                g = d[i3 + 1] - p;
                r = (d[i3] - g) * sn + 2.0f * cs * h;
                p = sn * r;
                d[i3 + 1] = g + p;
                g = cs * r - h;
                // The same rotation is applied to two columns of q, so they stay in step with d.
                for (int k = 0; k < 3; ++k) {
                    f = q[k][i3 + 1];
                    q[k][i3 + 1] = sn * q[k][i3] + cs * f;
                    q[k][i3] = cs * q[k][i3] - sn * f;
                }
            }
            d[i0] = d[i0] - p;
            e[i0] = g;
            e[i2] = 0.0f;
        }
        // out has not been written yet, so it is unchanged on failure.
        if (iteration == 32) return false;
    }

    if (reflected) {
        // A reflection has determinant -1. Negating one column keeps it an eigenvector and makes
        // the result a proper rotation.
        for (int k = 0; k < 3; ++k) q[k][0] = -q[k][0];
    }
    // Row k of out is the eigenvector of d[k].
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out->m[3 * i + j] = q[j][i];
    return true;
}
