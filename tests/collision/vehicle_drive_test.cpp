// The vehicle drive model: engine torque through the gears into the rear
// wheels, traction, tyre grip, resistance, and the force-at-point helpers.
#include <cmath>

#include "core/math/matrix.h"
#include "physics/dynamics_test_support.h"
#include "physics/force_helpers.h"
#include "world/collision/vehicle_drive.h"
#include "world/vehicle.h"

using namespace dynamics_tests;

namespace {

Vector3 Sum(const std::list<Vector3>& list) {
    Vector3 s{0, 0, 0};
    for (const Vector3& v : list) s = Vector3{s.x + v.x, s.y + v.y, s.z + v.z};
    return s;
}

// A vehicle without a model: its wheels all sit at the origin.
struct DriveFixture {
    Vehicle vehicle{nullptr, -1};
    VehicleBody& body = vehicle.body;

    void Ground(bool fl, bool fr, bool bl, bool br) {
        body.wheelOnGround[0] = fl;
        body.wheelOnGround[1] = fr;
        body.wheelOnGround[2] = bl;
        body.wheelOnGround[3] = br;
    }
    void Run(float step = 0.0f) { ComputeVehicleDriveForces(body.orientation, &body, vehicle, step); }
};

// Peak drive torque at the rear axle in a gear: 690 x ratio x efficiency x
// differential.
float PeakDrive(float ratio) { return 690.0f * ratio * 0.9f * 3.6f; }

TEST(VehicleDrive, TorqueByGearAndThrottle) {
    const struct {
        int gear;
        float throttle;
        float expectedAcceleration;  // rear wheels, empty vehicle at 0 rpm
    } cases[] = {
        {1, 1.0f, PeakDrive(3.5f) / 34.0f},   {1, 0.5f, PeakDrive(3.5f) * 0.5f / 34.0f},
        {2, 1.0f, PeakDrive(2.2f) / 34.0f},   {3, 1.0f, PeakDrive(1.5f) / 34.0f},
        {4, 1.0f, PeakDrive(1.1f) / 34.0f},   {5, 1.0f, PeakDrive(0.94f) / 34.0f},
        {0, 1.0f, PeakDrive(-3.5f) / 34.0f},  {1, -1.0f, -PeakDrive(3.5f) / 34.0f},
        {1, 0.0f, 0.0f},
        // A gear outside the table reads its nearest end.
        {9, 1.0f, PeakDrive(0.94f) / 34.0f},  {-2, 1.0f, PeakDrive(-3.5f) / 34.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gear " << c.gear << " throttle " << c.throttle);
        DriveFixture f;
        f.Ground(true, true, true, true);
        f.body.gear = c.gear;
        f.body.throttleInput = c.throttle;
        f.Run();
        EXPECT_NEAR(f.body.rearWheelAngularAcceleration, c.expectedAcceleration, 1e-2f);
        EXPECT_EQ(f.body.engineSpeed, 0);
    }
}

TEST(VehicleDrive, EngineSpeedFollowsTheWheelsAndCutsOutAt6000) {
    const struct {
        int gear;
        float wheelSpin;  // rear wheel angular velocity
        int expectedRpm;
        float expectedTorque;
    } cases[] = {
        {1, 10.0f, 1203, 690.0f},     // 3.5 x 10 x 3.6 x 60 / 2 pi = 1203.2
        {1, 45.0f, 5414, 690.0f * (6000 - 5414) / 1000.0f},
        {1, 60.0f, 7219, 0.0f},       // past the limit: no torque, only engine braking
        {5, 60.0f, 1938, 690.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gear " << c.gear << " spin " << c.wheelSpin);
        DriveFixture f;
        f.body.gear = c.gear;
        f.body.throttleInput = 1.0f;
        f.body.rearWheelAngularVelocity = c.wheelSpin;
        f.Run();
        EXPECT_EQ(f.body.engineSpeed, c.expectedRpm);
        const float ratio = f.body.gearRatios[c.gear];
        const float drive = c.expectedTorque * ratio * 0.9f * 3.6f - 0.05f * static_cast<float>(c.expectedRpm);
        EXPECT_NEAR(f.body.rearWheelAngularAcceleration, drive / 34.0f, 0.05f);
    }
}

TEST(VehicleDrive, TractionPullsTheWheelBackWhenADriverSits) {
    DriveFixture f;
    f.Ground(true, true, true, true);
    f.vehicle.SetOccupied();
    f.body.velocity = V(2, 0, 0);
    f.body.rearWheelAngularVelocity = 10.0f;  // wheel speed 5.5 against 2
    f.Run();
    const float slip = (5.5f - 2.0f) / 5.5f;
    EXPECT_NEAR(f.body.tractionForce, 14700.0f * slip * 2.0f, 1.0f);
    const float drive = 0.0f - 0.05f * static_cast<float>(f.body.engineSpeed);
    EXPECT_NEAR(f.body.rearWheelAngularAcceleration, (drive - f.body.tractionForce * 0.55f) / 34.0f, 0.05f);
    EXPECT_NEAR(f.body.frontWheelAngularVelocity, 2.0f / 0.55f, 1e-4f) << "front wheels roll freely";
    // Traction on the two back wheels, forward along the heading.
    EXPECT_NEAR(Sum(f.body.forces).x, f.body.tractionForce - 0.387f * 4.0f - 30.0f * 2.0f, 1.0f);
}

TEST(VehicleDrive, AtRestWithCentredWheelsNothingPushes) {
    DriveFixture f;
    f.Ground(true, true, true, true);
    f.Run();
    EXPECT_TRUE(Near(Sum(f.body.forces), V(0, 0, 0)));
    EXPECT_TRUE(Near(Sum(f.body.torques), V(0, 0, 0)));
    EXPECT_EQ(f.body.tractionForce, 0.0f);
}

TEST(VehicleDrive, TurnedWheelsAtRestLoadTheFrontAxle) {
    for (float steer : {0.3f, -0.3f, 0.6f}) {
        SCOPED_TRACE(steer);
        DriveFixture f;
        f.Ground(true, true, true, true);
        f.body.steeringAngle = steer;
        f.Run();
        // The front slip angle is -steer; the grip is spread over the four
        // grounded wheels and adds up to the axle's lateral force.
        EXPECT_NEAR(Sum(f.body.forces).y, std::cos(steer) * 14700.0f * steer, 1.0f);
    }
}

TEST(VehicleDrive, TyresOpposeSidewaysSliding) {
    const struct {
        Vector3 velocity;
        float steer;
    } cases[] = {
        {V(10, 2, 0), 0.0f}, {V(10, -2, 0), 0.0f}, {V(-5, 1, 0), 0.0f}, {V(3, 6, 0), 0.2f}, {V(8, -3, 0), -0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.velocity.x << "," << c.velocity.y << " steer " << c.steer);
        DriveFixture f;
        f.Ground(true, true, true, true);
        f.body.velocity = c.velocity;
        f.body.steeringAngle = c.steer;
        f.body.rearWheelAngularVelocity = c.velocity.x / 0.55f;
        f.Run();
        const Vector3 force = Sum(f.body.forces);
        EXPECT_LT(force.y * c.velocity.y, 0.0f) << "the sideways force opposes the slide";
    }
}

// At a crawl the grip is many times what it takes to stop the slide in one
// step: given the step, the tyres stop the slide there instead of throwing
// it the other way (the jeep shook on the spot, its wheels spun to and fro).
TEST(VehicleDrive, OverAStepTheTyresStopASlideWithoutReversingIt) {
    const struct {
        const char* name;
        Vector3 velocity;
        float wheelSpeed;  // rim speed of the rear wheels
        bool driver;
    } cases[] = {
        {"parked, creeping ahead", V(0.05f, 0, 0), 0.0f, false},
        {"parked, creeping back", V(-0.05f, 0, 0), 0.0f, false},
        {"sliding sideways at a crawl", V(0.02f, 0.05f, 0), 0.0f, false},
        {"sliding sideways, standing", V(0, -0.05f, 0), 0.0f, false},
        {"rear wheels spinning under a driver", V(0, 0, 0), 0.5f, true},
        {"rear wheels held back under a driver", V(0.3f, 0, 0), 0.0f, true},
    };
    for (float step : {1.0f / 60.0f, 0.03f}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", step " << step);
            DriveFixture f;
            f.Ground(true, true, true, true);
            if (c.driver) f.vehicle.SetOccupied();
            f.body.velocity = c.velocity;
            f.body.rearWheelAngularVelocity = c.wheelSpeed / 0.55f;
            f.Run(step);
            // The body's and the rim's speeds at the step's end.
            const Vector3 force = Sum(f.body.forces);
            const Vector3 after =
                V(c.velocity.x + force.x / 3000.0f * step, c.velocity.y + force.y / 3000.0f * step, 0);
            const float rim = c.wheelSpeed + f.body.rearWheelAngularAcceleration * 0.55f * step;
            const float slip = c.wheelSpeed - c.velocity.x, slipAfter = rim - after.x;
            EXPECT_GE(slipAfter * slip, -1e-6f) << "the rim's slip on the ground is not reversed";
            EXPECT_LE(std::fabs(slipAfter), std::fabs(slip) + 1e-6f);
            EXPECT_GE(after.y * c.velocity.y, -1e-6f) << "the sideways slide is not reversed";
            EXPECT_LE(std::fabs(after.y), std::fabs(c.velocity.y) + 1e-6f);
            EXPECT_NE(force.x * slip + force.y * c.velocity.y, 0.0f) << "the tyres still hold";
        }
    }
    // Taken as the step starts, the same grip reverses the creep.
    DriveFixture f;
    f.Ground(true, true, true, true);
    f.body.velocity = V(0.05f, 0, 0);
    f.Run();
    EXPECT_LT(0.05f + Sum(f.body.forces).x / 3000.0f / 60.0f, 0.0f);
}

TEST(VehicleDrive, AtSpeedTheStepLeavesTheSideGripAsItIs) {
    for (float step : {0.0f, 1.0f / 60.0f, 0.03f}) {
        SCOPED_TRACE(step);
        DriveFixture f;
        f.Ground(true, true, true, true);
        f.body.velocity = V(12, 1.5f, 0);
        f.body.steeringAngle = 0.2f;
        f.body.rearWheelAngularVelocity = 12.0f / 0.55f;
        f.Run(step);
        DriveFixture start;
        start.Ground(true, true, true, true);
        start.body.velocity = f.body.velocity;
        start.body.steeringAngle = f.body.steeringAngle;
        start.body.rearWheelAngularVelocity = f.body.rearWheelAngularVelocity;
        start.Run();
        EXPECT_NEAR(Sum(f.body.forces).y, Sum(start.body.forces).y, 1e-2f);
        EXPECT_NEAR(Sum(f.body.torques).z, Sum(start.body.torques).z, 1e-2f);
    }
}

TEST(VehicleDrive, AirborneVehicleOnlyFeelsDragAndYaw) {
    DriveFixture f;
    f.Ground(false, false, false, false);
    f.body.velocity = V(10, 2, 0);
    f.body.angularVelocity = V(0, 0, 0.5f);
    f.body.rearWheelAngularVelocity = 30.0f;
    f.body.throttleInput = 1.0f;
    f.Run();
    EXPECT_TRUE(Near(Sum(f.body.forces), V(-0.387f * 100.0f, -0.387f * 4.0f, 0.0f), 1e-2f))
        << "no rolling resistance, no grip, no traction in the air";
    ASSERT_EQ(f.body.torques.size(), 1u) << "only the yaw torque";
    EXPECT_NE(f.body.torques.front().z, 0.0f);
}

TEST(VehicleDrive, RollingResistanceCountsTheGroundedWheels) {
    for (int grounded = 1; grounded <= 4; ++grounded) {
        DriveFixture f;
        f.Ground(grounded >= 1, grounded >= 2, false, grounded >= 3);
        if (grounded == 4) f.Ground(true, true, true, true);
        f.body.velocity = V(4, 0, 0);
        f.body.rearWheelAngularVelocity = 4.0f / 0.55f;
        f.Run();
        float expected = -0.387f * 16.0f - 7.5f * static_cast<float>(grounded) * 4.0f;
        // The back wheels pass on their (zero-slip) traction.
        EXPECT_NEAR(Sum(f.body.forces).x, expected, 0.05f) << grounded << " wheels down";
    }
}

TEST(VehicleDrive, ForceAtAPointQueuesForceAndTorque) {
    VehicleBody b;
    AddVehicleForceAtPoint(V(1, 0, 0), 2.0f, V(0, 1, 0), V(0, 0, 0), &b);
    AddVehicleForceAtPoint(V(0, 0, 1), 3.0f, V(5, 5, 6), V(5, 5, 5), &b);  // along its own arm
    EXPECT_TRUE(Near(Sum(b.forces), V(2, 0, 3)));
    ASSERT_EQ(b.torques.size(), 2u);
    EXPECT_TRUE(Near(b.torques.front(), V(0, 0, 2))) << "F x (point - centre)";
    EXPECT_TRUE(Near(b.torques.back(), V(0, 0, 0)));

    AddVehicleTimedForceAtPoint(V(0, 1, 0), 10.0f, V(1, 0, 0), V(0, 0, 0), 0.5f, &b);
    ASSERT_EQ(b.timedForces.size(), 1u);
    EXPECT_TRUE(Near(b.timedForces.front().valuePerSecond, V(0, 20, 0)));
    EXPECT_FLOAT_EQ(b.timedForces.front().remaining, 0.5f);
    EXPECT_TRUE(Near(b.timedTorques.front().value, V(0, 0, -10)));
}

TEST(VehicleDrive, ContactImpulseStopsAPointFallingOntoTheGround) {
    VehicleBody b;
    b.velocity = V(0, 0, -2);
    AddVehicleContactImpulse(V(0, 0, -1), V(0, 0, 1), 0.0f, V(0, 0, 0), 0.1f, &b);
    ASSERT_EQ(b.timedForces.size(), 1u);
    // No spin to share it with: the whole momentum, up.
    EXPECT_TRUE(Near(b.timedForces.front().value, V(0, 0, 6000), 0.5f));
}

TEST(VehicleDrive, WithGravityAddsTheWeight) {
    DriveFixture f;
    ComputeVehicleForcesWithGravity(&f.body, f.vehicle);
    EXPECT_TRUE(Near(Sum(f.body.forces), V(0, 0, -9.8f * 3000.0f), 0.1f));
}

}  // namespace
