/*
 * Accumulates inertia tensors from point clouds, inverts them and turns the inverse into world
 * space. The inversion looks at the moments along the tensor's principal axes, so a flat or
 * needle-like shape gets no response about an axis with negligible moment instead of an enormous
 * one. Non-finite input yields a zero inverse. No state is kept between calls.
 */
#include "physics/inertia.h"

#include <cmath>

#include "core/math/matrix.h"

namespace {

// An axis whose moment is below this share of the largest one counts as
// having none: beyond it the float inverse is rounding noise.
constexpr float SingularMomentRatio = 1e-5f;

float MomentAlong(const Matrix3& t, const float* axis) {
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) sum += axis[i] * t.m[3 * i + j] * axis[j];
    return sum;
}

}  // namespace

bool Matrix3IsFinite(const Matrix3& m) {
    for (float f : m.m)
        if (!std::isfinite(f)) return false;
    return true;
}

// Computes r x bodyInverse x transpose(r). The transpose stands in for the inverse of r, so r must
// be a pure rotation.
Matrix3* WorldInverseInertia(Matrix3* out, const Matrix3& r, const Matrix3& bodyInverse) {
    Matrix3 transposed, turned;
    Matrix3Transpose(&transposed, r);
    Matrix3Multiply(&turned, r, bodyInverse);
    return Matrix3Multiply(out, turned, transposed);
}

// Adds to what the tensor already holds, so the caller must initialise it. Two points at x = -1
// and 1 with mass 2 add 0, 2 and 2 on the diagonal.
void AddPointCloudInertia(Matrix3* tensor, const Vector3* points, std::size_t count, const Vector3& centre,
                          float mass) {
    if (count == 0) return;
    const float m = mass / static_cast<float>(count);
    float* t = tensor->m;
    for (std::size_t i = 0; i < count; ++i) {
        const float dx = points[i].x - centre.x, dy = points[i].y - centre.y, dz = points[i].z - centre.z;
        t[0] += (dy * dy + dz * dz) * m;
        t[4] += (dx * dx + dz * dz) * m;
        t[8] += (dx * dx + dy * dy) * m;
        t[1] -= dx * dy * m;
        t[2] -= dx * dz * m;
        t[5] -= dy * dz * m;
    }
    // The lower half is overwritten from the upper, so the incoming tensor must be symmetric.
    t[3] = t[1];
    t[6] = t[2];
    t[7] = t[5];
}

Matrix3* InvertInertiaTensor(Matrix3* out, const Matrix3& tensor) {
    const Matrix3 zero{};
    if (!Matrix3IsFinite(tensor)) {
        *out = zero;
        return out;
    }
    Matrix3 axes;
    const bool decomposed = Matrix3SymmetricEigenvectors(&axes, tensor);
    float moments[3] = {0.0f, 0.0f, 0.0f};
    float largest = 0.0f;
    if (decomposed) {
        for (int k = 0; k < 3; ++k) {
            moments[k] = MomentAlong(tensor, &axes.m[3 * k]);
            largest = std::fmax(largest, moments[k]);
        }
    }
    const float floor = largest * SingularMomentRatio;
    const bool regular = decomposed && largest > 0.0f && moments[0] > floor && moments[1] > floor &&
                         moments[2] > floor;
    Matrix3 inverse;
    // Without a decomposition there are no moments to judge by, so the plain inverse is tried and
    // zero is the fallback. A regular tensor whose inverse overflows goes on to the axis sum.
    if (regular || !decomposed) {
        Matrix3Inverse(&inverse, tensor);
        if (Matrix3IsFinite(inverse)) {
            *out = inverse;
            return out;
        }
        if (!decomposed) {
            *out = zero;
            return out;
        }
    }
    // Sum over the axes with inertia of axis axis^T / moment.
    inverse = zero;
    for (int k = 0; k < 3; ++k) {
        // For moments 0, 2 and 2 the floor is 0.00002: the first axis is skipped and the others
        // contribute 0.5 each.
        if (!(moments[k] > floor) || !(largest > 0.0f)) continue;
        const float* a = &axes.m[3 * k];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) inverse.m[3 * i + j] += a[i] * a[j] / moments[k];
    }
    *out = inverse;
    return out;
}
