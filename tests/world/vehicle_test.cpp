// The vehicle object: engine torque curve, automatic gears, throttle decay,
// steering, seats, the debug dump, and the jeep's model and body.
#include <cmath>

#include "core/math/matrix.h"
#include "gfx/models/model_node.h"
#include "world/vehicle.h"
#include "world_fixture.h"

namespace {

// Torque is a flat 690 up to 5000 rpm, including zero and negative speeds, then falls in a
// straight line to 0 at 6000. At 5500 half the fall is done, so 690 * 500 / 1000 = 345, and at
// 5999 one thousandth is left, 0.69.
TEST(VehicleEngine, TorqueCurve) {
    const struct {
        int rpm;
        float torque;
    } cases[] = {{0, 690.0f},    {-3000, 690.0f}, {4999, 690.0f}, {5000, 690.0f},
                 {5500, 345.0f}, {5999, 0.69f},   {6000, 0.0f},   {9000, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(Vehicle::GetEngineTorque(c.rpm), c.torque, 1e-3f) << c.rpm << " rpm";
}

TEST(VehicleControls, AutomaticGears) {
    const struct {
        int gear, rpm, expected;
    } cases[] = {
        {1, 4000, 2}, {4, 4500, 5}, {5, 4000, 5}, {0, 5000, 0}, {0, 100, 0},
        {2, 2000, 1}, {1, 1500, 1}, {3, 3000, 3}, {5, 1000, 4}, {1, -800, 1},
    };
    // Each case gets a new vehicle and a single Update, so a case shows one shift at most. 4000
    // rpm is enough to go up and 2000 low enough to go down, while 3000 keeps the gear. Gear 5 has
    // nothing above it, gear 1 never drops to 0, and gear 0 is left alone at 5000 rpm as well as
    // at 100.
    for (const auto& c : cases) {
        Vehicle v(nullptr, -1);
        v.body.gear = c.gear;
        v.body.engineSpeed = c.rpm;
        v.Update(0.016f);
        EXPECT_EQ(v.body.gear, c.expected) << "gear " << c.gear << " at " << c.rpm << " rpm";
    }
}

TEST(VehicleControls, ThrottleDecaysTowardZeroWithoutCrossingIt) {
    const struct {
        float set, dt, expected;
    } cases[] = {{0.5f, 0.1f, 0.4f}, {0.5f, 1.0f, 0.0f}, {-0.5f, 0.1f, -0.4f}, {-0.5f, 1.0f, 0.0f},
                 {3.0f, 0.0f, 1.0f}, {-7.0f, 0.5f, -0.5f}};
    // The throttle loses 1.0 per second and stops at zero: 0.5 after 0.1 s is 0.4, but after 1.0 s
    // it is 0 and not -0.5. The case with dt 0 shows the clamp alone, and -7 is clamped to -1
    // before half a second brings it to -0.5.
    for (const auto& c : cases) {
        Vehicle v(nullptr, -1);
        v.SetThrottle(c.set);  // clamped to [-1, 1]
        v.Update(c.dt);
        EXPECT_NEAR(v.body.throttleInput, c.expected, 1e-5f) << c.set << " after " << c.dt << " s";
    }
}

TEST(VehicleControls, SteeringFollowsItsTargetAtTwoRadiansASecond) {
    const struct {
        float angle, target, dt, expected;
    } cases[] = {{0.0f, 0.5f, 0.1f, 0.2f}, {0.0f, 0.5f, 1.0f, 0.5f}, {0.3f, -0.3f, 0.1f, 0.1f},
                 {0.3f, -0.3f, 0.5f, -0.3f}, {-0.2f, -0.2f, 0.1f, -0.2f}};
    // From 0.3 towards -0.3, 0.1 s allows a turn of 0.2 and gives 0.1. In 0.5 s a full radian
    // would be possible, yet the angle stops at the target.
    for (const auto& c : cases) {
        Vehicle v(nullptr, -1);
        v.body.steeringAngle = c.angle;
        v.SetSteerTarget(c.target);
        v.Update(c.dt);
        EXPECT_NEAR(v.body.steeringAngle, c.expected, 1e-5f) << c.angle << " -> " << c.target << " in " << c.dt;
    }
}

TEST(VehicleControls, ClearControlsFreesTheVehicle) {
    Vehicle v(nullptr, -1);
    v.SetOccupied();
    v.SetThrottle(0.7f);
    v.SetSteerTarget(0.4f);
    EXPECT_TRUE(v.IsOccupied());
    v.ClearControls();
    EXPECT_FALSE(v.IsOccupied());
    // Both inputs are zero at once, without an Update to let them decay.
    EXPECT_EQ(v.body.throttleInput, 0.0f);
    EXPECT_EQ(v.steeringTarget, 0.0f);
}

TEST(VehicleControls, DebugTextListsTheDriveTrain) {
    Vehicle v(nullptr, -1);
    v.body.engineSpeed = 2345;
    v.body.gear = 3;
    const std::string text = v.DebugInfoText();
    // rfind with position 0 matches only at the start, so these two lines must open the dump.
    EXPECT_EQ(text.rfind("Accel: 0.000000\nVel: x=0.000000 y=0.000000 z=0.000000\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nRPM: 2345\n"), std::string::npos);
    EXPECT_NE(text.find("\nGear: 3\n"), std::string::npos);
    EXPECT_NE(text.find("\nGearRatio: -3.500000 3.500000 2.200000 1.500000 1.100000 0.940000\n"), std::string::npos);
    EXPECT_NE(text.find("\nMass: 3000.000000\n"), std::string::npos);
    const size_t last = text.rfind("Intertia: ");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(text.find('\n', last), text.size() - 1) << "the tensor's z-z element closes the dump";
}

class JeepTest : public WorldTest {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // the jeep's model.
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(LinkTreeData({"models/vehicles"}, {"models/vehicles/jeep.mbm"}));
    }
};

TEST_F(JeepTest, BuildsItsBodyFromTheModel) {
    Vehicle jeep(world.get(), 0);
    ASSERT_TRUE(jeep.HasModel());
    ASSERT_NE(jeep.GetHullPart(), nullptr);
    EXPECT_EQ(jeep.GetHullPart()->node->name, "Body");
    EXPECT_EQ(jeep.seatStates.size(), 1u);
    std::vector<int> seats;
    EXPECT_TRUE(jeep.ListFreeSeats(&seats));
    EXPECT_EQ(seats, std::vector<int>{0});
    EXPECT_FLOAT_EQ(jeep.body.mass, 3000.0f);
    // 14700 is half the weight: 3000 * 9.8 / 2.
    EXPECT_FLOAT_EQ(jeep.body.rearAxleLoad, 14700.0f);
    // Big enough to be a truck, small enough that it still turns: the cut
    // of tiny inverse-inertia entries must leave every axis free.
    for (int axis = 0; axis < 3; ++axis) {
        // Steps of 4 walk the diagonal of a 3 x 3 matrix, elements 0, 4 and 8.
        EXPECT_GT(jeep.body.inertia.m[axis * 4], 100.0f) << "axis " << axis;
        EXPECT_GT(jeep.body.inverseInertia.m[axis * 4], 0.0001f) << "axis " << axis << " can spin";
    }
    EXPECT_EQ(jeep.secondBody.mass, jeep.body.mass);
}

TEST_F(JeepTest, PlacementMovesTheModelAndWheels) {
    Vector3 p{10.0f, -20.0f, 5.0f};
    Vehicle* jeep = world->CreateVehicle(0, &p, 0.5f);
    ASSERT_EQ(world->vehicles.size(), 1u);
    // A positive turn swings the heading towards negative y, hence the minus sign on the sine here
    // and in the wheelbase check.
    EXPECT_FLOAT_EQ(jeep->body.heading.x, std::cos(0.5f));
    EXPECT_FLOAT_EQ(jeep->body.heading.y, -std::sin(0.5f));
    Vector3 front, back, hull;
    jeep->GetWheelPosition(&front, kWheelFrontLeft);
    jeep->GetWheelPosition(&back, kWheelBackLeft);
    jeep->GetBodyPosition(&hull, 0);
    EXPECT_NEAR(hull.x, 10.0f, 1e-4f);
    EXPECT_NEAR(front.z, 5.0f - 0.45f, 1e-4f);
    // Front ahead along the heading by the wheelbase.
    EXPECT_NEAR((front.x - back.x) * std::cos(0.5f) - (front.y - back.y) * std::sin(0.5f), 3.35f, 1e-3f);
    Vector3 none;
    jeep->GetWheelPosition(&none, 4);
    EXPECT_EQ(none.x, 0.0f);
    world->RemoveVehicle(jeep);
    EXPECT_TRUE(world->vehicles.empty());
}

// The wheels' own x axis in the vehicle: where a wheel points.
Vector3 WheelForward(Vehicle& v, const char* node) {
    // Elements 0, 4 and 8 are the first column of the matrix; the translation sits in 3, 7 and 11.
    const Matrix4& m = v.GetModel()->FindNode(node)->GetWorldMatrix();
    return Vector3{m.m[0], m.m[4], m.m[8]};
}

TEST_F(JeepTest, FrontWheelsTurnWithTheSteeringAndAllRoll) {
    Vehicle jeep(world.get(), 0);
    jeep.SetSteerTarget(0.4f);
    // At two radians a second 0.4 is reached after 0.2 s, so one second is ample.
    jeep.Update(1.0f);
    for (const char* front : {"FLWheel", "FRWheel"}) {
        const Vector3 f = WheelForward(jeep, front);
        // Negating y undoes the heading's sign convention and gives back the steering angle.
        EXPECT_NEAR(std::atan2(-f.y, f.x), 0.4f, 1e-3f) << front << " turned with the steering";
    }
    const Vector3 rear = WheelForward(jeep, "BLWheel");
    EXPECT_NEAR(rear.x, 1.0f, 1e-5f) << "the back wheels do not steer";

    jeep.body.rearWheelAngle = 0.7f;
    // A zero step poses the wheels from the angle just set without moving time on.
    jeep.Update(0.0f);
    const Vector3 rolled = WheelForward(jeep, "BRWheel");
    // Only the size of the tilt is checked, not the direction of roll.
    EXPECT_NEAR(std::fabs(rolled.z), std::sin(0.7f), 1e-4f) << "the back wheels roll about their axle";
}

}  // namespace
