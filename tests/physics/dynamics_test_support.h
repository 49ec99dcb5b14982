#pragma once
// Small helpers of the integrator and lattice tests.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/types.h"

namespace dynamics_tests {

constexpr float kPi = 3.14159265f;
// The game's step sizes: a fast frame, the usual one, a slow one, the
// longest the passes see.
constexpr float kGameSteps[] = {1.0f / 120.0f, 1.0f / 60.0f, 1.0f / 30.0f, 0.1f};

inline Vector3 V(float x, float y, float z) { return Vector3{x, y, z}; }
inline Vector3 Minus(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }
inline bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") != expected (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ") within " << tolerance;
}

inline ::testing::AssertionResult NearMatrix(const Matrix3& actual, const Matrix3& expected, float tolerance = 1e-4f) {
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(actual.m[i] - expected.m[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << actual.m[i] << " != expected " << expected.m[i];
    return ::testing::AssertionSuccess();
}

inline Matrix3 Identity() { return Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }

// Rotation about z by a (x axis toward +y), column vectors.
inline Matrix3 RotationZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Matrix3{{c, -s, 0, s, c, 0, 0, 0, 1}};
}
// Rotation about x by a (y axis toward +z).
inline Matrix3 RotationX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Matrix3{{1, 0, 0, 0, c, -s, 0, s, c}};
}

// R R^T against the identity.
inline float OrthonormalError(const Matrix3& r) {
    float worst = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float dot = 0.0f;
            for (int k = 0; k < 3; ++k) dot += r.m[3 * i + k] * r.m[3 * j + k];
            worst = std::fmax(worst, std::fabs(dot - (i == j ? 1.0f : 0.0f)));
        }
    return worst;
}

// The 8 corners of a box centred on c with half sizes h.
inline std::vector<Vector3> BoxCorners(const Vector3& c, const Vector3& h) {
    std::vector<Vector3> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(V(c.x + ((i & 1) ? h.x : -h.x), c.y + ((i & 2) ? h.y : -h.y), c.z + ((i & 4) ? h.z : -h.z)));
    return corners;
}

}  // namespace dynamics_tests
