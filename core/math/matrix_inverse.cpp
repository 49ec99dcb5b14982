// Gauss-Jordan inverse. A small pivot is repaired by adding the rows below
// it (never by swapping), which keeps the result identical to the reference
// behaviour for the matrices the game inverts.
#include <cmath>

#include "core/math/matrix.h"

template <int N>
static void GaussJordanInverse(const float* src, float* dst) {
    // Elimination runs on copies: a is reduced to the identity while the same steps turn inv from
    // the identity into the inverse.
    float a[N][N];
    float inv[N][N];
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) {
            a[i][j] = src[N * i + j];
            inv[i][j] = (i == j) ? 1.0f : 0.0f;
        }
    }
    // Each row operation must hit both arrays, which keeps inv * src equal to a throughout.
    auto addRow = [&](int to, int from, float factor) {
        for (int c = 0; c < N; ++c) {
            a[to][c] += factor * a[from][c];
            inv[to][c] += factor * inv[from][c];
        }
    };
    for (int i = 0; i < N; ++i) {
        // Stops as soon as the pivot is large enough. A column starting 0, 2 gets pivot 2 after
        // one addition.
        for (int below = i + 1; std::fabs(a[i][i]) < MathEpsilon && below < N; ++below) addRow(i, below, 1.0f);
        // Copied first, because the loop sets a[i][i] to 1 before it reaches the later columns.
        const float pivot = a[i][i];
        for (int c = 0; c < N; ++c) {
            a[i][c] /= pivot;
            inv[i][c] /= pivot;
        }
        for (int j = i + 1; j < N; ++j) {
            const float f = a[j][i];
            if (std::fabs(f) > MathEpsilon) addRow(j, i, -f);
        }
    }
    for (int i = 0; i < N - 1; ++i) {
        // j must rise: clearing column j changes the columns to its right, so each f is read only
        // after the earlier additions.
        for (int j = i + 1; j < N; ++j) {
            const float f = a[i][j];
            addRow(i, j, -f);
        }
    }
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) dst[N * i + j] = inv[i][j];
}

Matrix3* Matrix3Inverse(Matrix3* dst, const Matrix3& src) {
    float r[9];
    GaussJordanInverse<3>(src.m, r);
    for (int i = 0; i < 9; ++i) dst->m[i] = r[i];
    return dst;
}

Matrix4* Matrix4Inverse(Matrix4* dst, const Matrix4& src) {
    float r[16];
    GaussJordanInverse<4>(src.m, r);
    for (int i = 0; i < 16; ++i) dst->m[i] = r[i];
    return dst;
}
