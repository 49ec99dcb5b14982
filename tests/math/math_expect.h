/*
 * Builds vectors and matrices from literals and compares results component by component within an
 * absolute tolerance. The comparisons return a gtest AssertionResult, so a failed EXPECT_TRUE
 * prints the values that differ.
 */
#pragma once
// Comparison helpers for the math tests.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "core/math/types.h"

inline Vector3 V(float x, float y, float z) { return Vector3{x, y, z}; }

// The limit is inclusive, so a tolerance of 0 demands equal components. A NaN component fails,
// since comparisons with NaN are false.
inline ::testing::AssertionResult Near3(const Vector3& actual, const Vector3& expected, float tol = 1e-4f) {
    if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol &&
        std::fabs(actual.z - expected.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") != expected (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ") within " << tol;
}

// Signs must match: q and -q describe the same rotation but do not compare as near.
inline ::testing::AssertionResult NearQ(const Quaternion& a, const Quaternion& e, float tol = 1e-4f) {
    if (std::fabs(a.w - e.w) <= tol && std::fabs(a.x - e.x) <= tol && std::fabs(a.y - e.y) <= tol &&
        std::fabs(a.z - e.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.w << ", " << a.x << ", " << a.y << ", " << a.z
                                         << ") != expected (" << e.w << ", " << e.x << ", " << e.y << ", " << e.z
                                         << ")";
}

template <typename M>
::testing::AssertionResult NearM(const M& a, const M& e, float tol = 1e-4f) {
    // The element count comes from the array m, giving 9 for a Matrix3 and 16 for a Matrix4.
    constexpr int n = sizeof(a.m) / sizeof(a.m[0]);
    for (int i = 0; i < n; ++i) {
        // Written as a negated <= so that a NaN difference fails; testing > tol would let it pass.
        if (!(std::fabs(a.m[i] - e.m[i]) <= tol))
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " != expected " << e.m[i];
    }
    return ::testing::AssertionSuccess();
}

// A matrix from its elements row by row; missing ones are 0, extra ones
// are ignored.
template <typename M>
M MatrixFromElements(std::initializer_list<float> v) {
    M m{};
    constexpr size_t n = sizeof(m.m) / sizeof(m.m[0]);
    size_t i = 0;
    for (float f : v) {
        if (i < n) m.m[i++] = f;
    }
    return m;
}

// The matrix type cannot be deduced from a list of floats, so these wrappers name it.
inline Matrix3 M3(std::initializer_list<float> v) { return MatrixFromElements<Matrix3>(v); }
inline Matrix4 M4(std::initializer_list<float> v) { return MatrixFromElements<Matrix4>(v); }
