// The vehicle solver's contact impulse, checked against how the integrator
// really moves the body: after the impulse the touching point of the body
// leaves the surface at the restitution's share of its approach speed,
// whatever the lever arm and spin.
#include "core/math/matrix.h"
#include "physics/dynamics_test_support.h"
#include "physics/inertia.h"
#include "physics/rigid_body_dynamics.h"
#include "physics/vehicle_body.h"
#include "world/collision/vehicle_pass.h"

using namespace dynamics_tests;

namespace {

Vector3 Transform(const Matrix3& m, const Vector3& v) {
    Vector3 out;
    Matrix3TransformVector(&out, m, v);
    return out;
}

TEST(VehicleContactImpulse, TheTouchingPointBouncesOffAtTheRestitution) {
    const struct {
        const char* name;
        Vector3 point, normal, velocity, spin;
    } cases[] = {
        {"front wheel, falling", V(1.8f, 0.95f, -0.45f), V(0, 0, 1), V(0, 0, -2), V(0, 0, 0)},
        {"back wheel, falling and rolling", V(-1.55f, -0.95f, -0.45f), V(0, 0, 1), V(0, 0, -1), V(0.4f, 0, 0)},
        {"corner, pitching", V(2.3f, 0.85f, -0.45f), V(0, 0, 1), V(0.5f, 0, -0.3f), V(0, -0.6f, 0.2f)},
        {"corner into a wall", V(2.3f, -0.85f, 0.2f), V(-1, 0, 0), V(3, 0, 0), V(0, 0, 0.3f)},
        {"on a slope", V(-1.55f, 0.95f, -0.45f), V(0.0f, -0.28f, 0.96f), V(0, 1, -1), V(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleBody b;
        b.inverseInertia = Matrix3{{1.0f / 1900, 0, 0, 0, 1.0f / 6000, 0, 0, 0, 1.0f / 7000}};
        WorldInverseInertia(&b.worldInverseInertia, b.orientation, b.inverseInertia);
        b.velocity = c.velocity;
        b.angularVelocity = c.spin;
        const float length = Length(c.normal);
        VehicleContact contact;
        contact.normal = V(c.normal.x / length, c.normal.y / length, c.normal.z / length);
        contact.point = c.point;
        contact.pointVelocity = VehiclePointVelocity(b, c.point);
        const float approach = Dot(contact.pointVelocity, contact.normal);
        ASSERT_LT(approach, 0.0f);

        Vector3 linear, angular;
        ASSERT_TRUE(VehicleContactImpulse(b, contact, &linear, &angular));
        // Move the body a tiny step and follow the material point.
        const float dt = 1e-4f;
        const Vector3 local = Minus(c.point, b.position);
        IntegrateVehicleBody(&b, dt, linear, angular, V(0, 0, 0));
        const Vector3 moved = Transform(b.orientation, local);
        const Vector3 now{b.position.x + moved.x, b.position.y + moved.y, b.position.z + moved.z};
        const Vector3 velocity = V((now.x - c.point.x) / dt, (now.y - c.point.y) / dt, (now.z - c.point.z) / dt);
        EXPECT_NEAR(Dot(velocity, contact.normal), -0.08f * approach, 0.02f + 0.02f * -approach);
        // The point's own velocity as the solver reads it agrees.
        EXPECT_NEAR(Dot(VehiclePointVelocity(b, c.point), contact.normal), -0.08f * approach, 0.01f);
    }
}

TEST(VehicleContactImpulse, ABadContactGivesNoImpulse) {
    VehicleBody b;
    VehicleContact contact;
    contact.pointVelocity = V(0, 0, std::nanf(""));
    Vector3 linear, angular;
    EXPECT_FALSE(VehicleContactImpulse(b, contact, &linear, &angular));
}

}  // namespace
