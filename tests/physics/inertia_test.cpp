// Inertia tensors from point clouds and their guarded inverses: a body
// with no usable tensor must get no spin rather than infinite spin.
#include <cmath>
#include <limits>
#include <vector>

#include "core/math/matrix.h"
#include "physics/dynamics_test_support.h"
#include "physics/inertia.h"
#include "physics/rigid_body.h"
#include "physics/rigid_body_dynamics.h"

using namespace dynamics_tests;

namespace {

Vector3 Apply(const Matrix3& m, const Vector3& v) {
    Vector3 out;
    Matrix3TransformVector(&out, m, v);
    return out;
}

TEST(Inertia, PointCloudTensorAboutItsCentre) {
    // Two unit masses at (1, 2, 0) and (-1, -2, 0) about the origin.
    Matrix3 t{};
    const Vector3 points[] = {V(1, 2, 0), V(-1, -2, 0)};
    // The 2.0f is the whole mass, shared out as 1 per point. Each point then adds y*y + z*z = 4 to
    // xx, 1 to yy, 5 to zz and -x*y = -2 to xy, which gives the 8, 2, 10 and -4 expected below.
    AddPointCloudInertia(&t, points, 2, V(0, 0, 0), 2.0f);
    EXPECT_TRUE(NearMatrix(t, Matrix3{{8, -4, 0, -4, 2, 0, 0, 0, 10}}));
    // Added onto the tensor there was (the documented accumulation).
    AddPointCloudInertia(&t, points, 2, V(0, 0, 0), 2.0f);
    EXPECT_TRUE(NearMatrix(t, Matrix3{{16, -8, 0, -8, 4, 0, 0, 0, 20}}));
}

TEST(Inertia, RegularTensorInvertsExactly) {
    const std::vector<Vector3> cloud = {V(1, 0.2f, 0), V(-0.5f, 1, 0.3f), V(0, -1, 1), V(0.3f, 0.1f, -1),
                                        V(-1, -0.4f, 0.2f)};
    Matrix3 t{};
    // The points do not lie on one line, so there is inertia about every axis and the tensor can
    // be inverted. The origin is passed as the centre although it is not their mean; the product
    // must come to identity either way.
    AddPointCloudInertia(&t, cloud.data(), cloud.size(), V(0, 0, 0), 3.0f);
    Matrix3 inverse, product;
    InvertInertiaTensor(&inverse, t);
    Matrix3Multiply(&product, inverse, t);
    EXPECT_TRUE(NearMatrix(product, Identity(), 1e-4f));
}

// One row of the table below. A zero axis selects the check that the whole inverse is zero, any
// other axis the checks along it and across it.
struct DegenerateCase {
    const char* name;
    std::vector<Vector3> points;
    float mass;
    Vector3 axisWithoutInertia;  // zero when there is none along a single axis
};

TEST(Inertia, DegenerateCloudsGetNoSpinAboutTheirEmptyAxes) {
    const float r = std::sqrt(0.5f);
    // In the "nearly a rod" row the inertia about x is not zero but about 4e-9, against 0.5
    // across. Plain division would give an inverse near 2.7e8, so a guard that only looks for an
    // exact zero fails this row.
    const DegenerateCase cases[] = {
        {"rod along x", {V(-1, 0, 0), V(-0.5f, 0, 0), V(0.5f, 0, 0), V(1, 0, 0)}, 2.0f, V(1, 0, 0)},
        {"rod along a diagonal", {V(-1, -1, 0), V(1, 1, 0), V(2, 2, 0)}, 1.0f, V(r, r, 0)},
        {"nearly a rod", {V(-1, 0, 0), V(1, 0, 0), V(0, 1e-4f, 0), V(0, 0, 1e-4f)}, 1.0f, V(1, 0, 0)},
        {"a single point", {V(3, 3, 3)}, 1.0f, V(0, 0, 0)},
        {"every point at the centre", {V(0, 0, 0), V(0, 0, 0)}, 1.0f, V(0, 0, 0)},
        {"no mass", {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)}, 0.0f, V(0, 0, 0)},
    };
    for (const DegenerateCase& c : cases) {
        SCOPED_TRACE(c.name);
        RigidBody body;
        body.mass = c.mass;
        body.gravityFactor = 0.0f;
        // Points about their own mean.
        Vector3 centre{0, 0, 0};
        // Taking the mean puts the single point (3, 3, 3) at its own centre, so it has no arm and
        // no inertia. The diagonal rod's mean, (2/3, 2/3, 0), stays on the rod's line.
        for (const Vector3& p : c.points) centre = V(centre.x + p.x, centre.y + p.y, centre.z + p.z);
        const float n = float(c.points.size());
        centre = V(centre.x / n, centre.y / n, centre.z / n);
        body.ComputeInertia(c.points, centre);
        // A failed ASSERT leaves the whole test, so the rows after this one are then not run.
        ASSERT_TRUE(Matrix3IsFinite(body.inverseInertia));
        const Vector3& axis = c.axisWithoutInertia;
        if (Length(axis) > 0.0f) {
            EXPECT_TRUE(Near(Apply(body.inverseInertia, axis), V(0, 0, 0), 1e-3f));
            // Across the rod the inverse still undoes the tensor.
            const Vector3 across = std::fabs(axis.z) < 0.9f ? V(0, 0, 1) : V(1, 0, 0);
            // The axes in the table have z = 0, so across is the z axis for them; x stands in for
            // an axis close to z.
            EXPECT_TRUE(Near(Apply(body.inverseInertia, Apply(body.inertia, across)), across, 1e-3f));
        } else {
            // Tolerance 0 asks for exact zeros. The row without mass lands here too, although its
            // points spread over three axes.
            EXPECT_TRUE(NearMatrix(body.inverseInertia, Matrix3{}, 0.0f));
        }
        // A blast's angular impulse leaves the spin finite.
        body.angularImpulses.push_back(V(1, 2, 3));
        Matrix3 orientation = Identity();
        IntegrateRigidBody(1.0f / 60.0f, &body, &orientation);
        EXPECT_TRUE(Finite(body.angularVelocity));
        EXPECT_TRUE(Matrix3IsFinite(orientation));
    }
}

TEST(Inertia, TensorThatIsNotANumberHasAZeroInverse) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Matrix3 inverse;
    // A single bad entry has to clear the whole inverse, including the two axes whose entries are
    // good.
    InvertInertiaTensor(&inverse, Matrix3{{nan, 0, 0, 0, 1, 0, 0, 0, 1}});
    EXPECT_TRUE(NearMatrix(inverse, Matrix3{}, 0.0f));
}

TEST(Inertia, BodyWithoutATensorGetsNoSpin) {
    RigidBody body;  // never given a tensor
    EXPECT_TRUE(NearMatrix(body.inverseInertia, Matrix3{}, 0.0f));
    body.angularImpulses.push_back(V(5, 5, 5));
    Matrix3 orientation = Identity();
    IntegrateRigidBody(0.1f, &body, &orientation);
    EXPECT_TRUE(Near(body.angularVelocity, V(0, 0, 0), 0.0f));
    EXPECT_TRUE(NearMatrix(orientation, Identity(), 0.0f));
}

TEST(Inertia, EmptyPointListChangesNothing) {
    RigidBody body;
    body.ComputeInertia(BoxCorners(V(0, 0, 0), V(1, 2, 3)), V(0, 0, 0));
    // Copies of a real tensor and its inverse, so that a call which resets them to zero fails as
    // surely as one which fills them with NaN.
    const Matrix3 tensor = body.inertia, inverse = body.inverseInertia;
    body.ComputeInertia({}, V(0, 0, 0));
    EXPECT_TRUE(NearMatrix(body.inertia, tensor, 0.0f));
    EXPECT_TRUE(NearMatrix(body.inverseInertia, inverse, 0.0f));
}

}  // namespace
