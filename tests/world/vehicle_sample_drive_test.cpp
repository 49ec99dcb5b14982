// A scripted driver takes each sample level's jeep for a drive over the
// generated battlefield: it waits parked, then drives ahead, turns both
// ways and brakes, staying on its wheels and on the ground all along. The
// drive is over open ground: the scattered boulders and trees, the same on
// every run, keep out of its way.
#include <cmath>

#include "open_scenery.h"
#include "world/collision/vehicle_pass.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world_fixture.h"

namespace {

class SampleDriveTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(LinkTreeData({"levels", "stats", "models/land", "models/objects", "models/vehicles"},
                                 {"models/land/greenvale.mbm", "models/vehicles/jeep.mbm"}));
        VehicleTypeTable::Clear();
        ASSERT_TRUE(VehicleTypeTable::Load("data\\stats\\vehicles.txt"));
    }

    float Ground(const Vector3& p) {
        float z = -1e9f;
        world->terrain.GetHeightAt(p.x, p.y, &z, nullptr, nullptr);
        return z;
    }

    // One frame as the world runs it: controls, then the vehicle pass.
    void Frame(Vehicle* jeep, float throttle, float steer) {
        const float dt = 1.0f / 60.0f;
        if (throttle != 0.0f) jeep->SetThrottle(throttle);
        jeep->SetSteerTarget(steer);
        jeep->Update(dt);
        UpdateVehiclePass(*world, dt);
    }

    // Checked every frame: clear of the scenery, on the ground, upright,
    // finite.
    void ExpectOnTheGround(Vehicle* jeep, const char* phase) {
        ASSERT_TRUE(ClearOfScenery(*world, *jeep)) << phase;
        const Vector3 p = jeep->body.position;
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << phase;
        const float height = p.z - Ground(p);
        ASSERT_GT(height, 0.4f) << phase << ": sunk into the ground at " << p.x << "," << p.y;
        ASSERT_LT(height, 1.6f) << phase << ": off the ground at " << p.x << "," << p.y;
        ASSERT_GT(jeep->body.orientation.m[8], 0.8f) << phase << ": tipped over";
    }
};

TEST_F(SampleDriveTest, TheJeepDrivesOverEachBattlefield) {
    for (const char* level : {"data\\levels\\land01.txt", "data\\levels\\land02.txt"}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(LoadWithOpenScenery(*world, level)) << ProblemText();
        ASSERT_EQ(world->vehicles.size(), 1u);
        Vehicle* jeep = world->vehicles.front();
        ASSERT_TRUE(jeep->HasModel());

        // Parked where the level puts it, it settles on its wheels and stays.
        for (int i = 0; i < 120; ++i) Frame(jeep, 0.0f, 0.0f);
        const Vector3 parked = jeep->body.position;
        for (int i = 0; i < 120; ++i) Frame(jeep, 0.0f, 0.0f);
        ASSERT_NO_FATAL_FAILURE(ExpectOnTheGround(jeep, "parked"));
        EXPECT_LT(std::hypot(jeep->body.position.x - parked.x, jeep->body.position.y - parked.y), 0.3f)
            << "a parked jeep stays put";

        // A driver gets in and drives ahead for three seconds.
        jeep->SetOccupied();
        const Vector3 heading = jeep->body.heading;
        for (int i = 0; i < 180; ++i) {
            Frame(jeep, 1.0f, 0.0f);
            ASSERT_NO_FATAL_FAILURE(ExpectOnTheGround(jeep, "ahead"));
        }
        const Vector3 ahead = jeep->body.position;
        const float along = (ahead.x - parked.x) * heading.x + (ahead.y - parked.y) * heading.y;
        EXPECT_GT(along, 8.0f) << "it drove along its heading";

        // Left, then right: the front wheels turn with the steering and the
        // heading follows.
        float turned = 0.0f;
        for (float steer : {0.35f, -0.35f}) {
            const float before = std::atan2(jeep->body.heading.y, jeep->body.heading.x);
            for (int i = 0; i < 90; ++i) {
                Frame(jeep, 0.6f, steer);
                ASSERT_NO_FATAL_FAILURE(ExpectOnTheGround(jeep, "turning"));
            }
            const float after = std::atan2(jeep->body.heading.y, jeep->body.heading.x);
            turned = std::remainder(after - before, 6.2831853f);
            EXPECT_GT(std::fabs(turned), 0.15f) << "steering " << steer << " turned the jeep";
            EXPECT_NEAR(jeep->body.steeringAngle, steer, 1e-4f);
        }

        // Brakes: reverse throttle brings it to a stop.
        for (int i = 0; i < 240 && jeep->body.velocity.x * jeep->body.heading.x +
                                             jeep->body.velocity.y * jeep->body.heading.y > 0.5f;
             ++i) {
            Frame(jeep, -1.0f, 0.0f);
            ASSERT_NO_FATAL_FAILURE(ExpectOnTheGround(jeep, "braking"));
        }
        EXPECT_LT(jeep->body.velocity.x * jeep->body.heading.x + jeep->body.velocity.y * jeep->body.heading.y, 0.5f);
        jeep->ClearControls();
    }
}

}  // namespace
