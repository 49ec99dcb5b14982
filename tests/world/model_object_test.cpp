// The plain model object keeps the family's defaults: it stays at the
// origin with its own transform whatever it is told, and a turn goes
// through SetTransform, which it ignores.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/matrix.h"
#include "world/model_object.h"

namespace {

TEST(ModelObject, KeepsTheDefaultsOfThePlacedObjects) {
    ModelObject object;
    const Vector3 there{4.0f, 5.0f, 6.0f};
    object.SetPosition(&there);
    object.Move(&there);
    EXPECT_EQ(object.GetPosition()->x, 0.0f);
    EXPECT_EQ(object.GetPosition()->z, 0.0f);

    Matrix4 identity;
    Matrix4Identity(&identity);
    Matrix4 moved = identity;
    moved.m[3] = 7.0f;  // translation x
    object.SetTransform(&moved);
    object.SetYaw(1.0f);
    EXPECT_EQ(object.GetTransform(), &object.transform);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(object.GetTransform()->m[i], identity.m[i]) << i;
    EXPECT_FLOAT_EQ(object.GetYaw(), 0.0f);
    EXPECT_FLOAT_EQ(object.GetScale(), 1.0f);

    object.SetVelocity(&there);
    EXPECT_EQ(object.GetVelocity()->x, 0.0f);
    EXPECT_EQ(object.model.GetRootNode(), nullptr);
}

// Its own transform is what the shared yaw reads: minus the angle of the
// x axis in the ground plane.
TEST(ModelObject, YawIsReadFromItsTransform) {
    const float angles[] = {0.0f, 0.5f, -1.2f, 3.0f};
    for (float a : angles) {
        ModelObject object;
        Matrix4Identity(&object.transform);
        // Rows (cos a, sin a, 0), (-sin a, cos a, 0), (0, 0, 1).
        object.transform.m[0] = std::cos(a);
        object.transform.m[1] = std::sin(a);
        object.transform.m[4] = -std::sin(a);
        object.transform.m[5] = std::cos(a);
        EXPECT_NEAR(object.GetYaw(), a, 1e-5f) << a;
    }
}

}  // namespace
