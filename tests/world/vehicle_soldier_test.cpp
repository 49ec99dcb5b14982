// Vehicles and soldiers: pushed aside, hurt above walking pace, crushed
// from above, and never the vehicle's own driver.
#include <cmath>

#include "hit_test_support.h"
#include "world/collision/vehicle_pass.h"
#include "world/vehicle.h"

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Each test sets up the contact by hand: it places a soldier, writes the jeep's velocity and calls
// the vehicle-against-soldier code directly. No frame of the world runs in between, so the outcome
// depends on those values alone.
class VehicleSoldierTest : public HitWorldTest {
protected:
    void SetUp() override {
        // A fatal assertion only leaves the function it stands in, so without this wrapper a
        // failed base set-up would carry on into the lines below.
        ASSERT_NO_FATAL_FAILURE(HitWorldTest::SetUp());
        ASSERT_TRUE(LinkTreeData({"models/vehicles"}, {"models/vehicles/jeep.mbm"}));
        // The jeep's origin is 1 unit up, so a soldier placed at z 0 has his position 1 unit below
        // it.
        const Vector3 at{0.0f, 0.0f, 1.0f};
        jeep = world->CreateVehicle(0, &at, 0.0f);
    }

    // A soldier standing against the jeep's side (+y), its sphere reaching
    // into the hull.
    Soldier* SoldierAtTheSide() {
        Soldier* s = AddTestSoldier(1, Vector3{0.0f, 1.3f, 0.0f});
        // A null soldier is passed on untouched, for the caller's ASSERT_NE to report.
        if (s) SyncBody(s);
        return s;
    }

    Vehicle* jeep = nullptr;
};

TEST_F(VehicleSoldierTest, SideHitsPushAsideAndHurtAboveFiveMetresASecond) {
    const struct {
        float speed;
        float damage;
    } cases[] = {{5.0f, 0.0f}, {6.0f, 5.5f}, {8.0f, 19.5f}};
    // The two hurting cases lie on a line of 7 damage per unit of speed: (19.5 - 5.5) / (8 - 6).
    // Carried down to speed 5 it would give -1.5, so the first case also checks that a slower hit
    // does not add health.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        Soldier* s = SoldierAtTheSide();
        ASSERT_NE(s, nullptr);
        const float health = s->health;
        const Vector3 before = *s->GetPosition();
        jeep->body.velocity = Vector3{0.0f, c.speed, 0.0f};
        PushSoldiersFromVehicle(*world, *jeep);
        const Vector3 after = *s->GetPosition();
        EXPECT_GT(after.y, before.y) << "pushed away from the side it was hit on";
        EXPECT_NEAR(after.z, before.z, 1e-4f) << "a side hit pushes sideways";
        EXPECT_NEAR(health - s->health, c.damage, 0.01f);
        {
            ScopedLock hold(world->lock);
            // Leaves the next speed with only its own soldier at the jeep's side. The pointer s
            // must not be used after this.
            world->soldiers.clear();
        }
    }
}

// Both stand where the side-hit test places its victim, and 9 is faster than any speed there, so
// only the driver's mode and vehicle, or the leaving action, can spare them.
TEST_F(VehicleSoldierTest, ItsOwnDriverAndSomeoneGettingOutAreLeftAlone) {
    Soldier* driver = SoldierAtTheSide();
    ASSERT_NE(driver, nullptr);
    driver->vehicleMode = kDriving;
    driver->nearbyVehicle = jeep;
    Soldier* leaving = SoldierAtTheSide();
    ASSERT_NE(leaving, nullptr);
    leaving->action = kActionLeaveVehicle;
    const Vector3 a = *driver->GetPosition(), b = *leaving->GetPosition();
    jeep->body.velocity = Vector3{0.0f, 9.0f, 0.0f};
    PushSoldiersFromVehicle(*world, *jeep);
    EXPECT_EQ(driver->GetPosition()->y, a.y);
    EXPECT_EQ(leaving->GetPosition()->y, b.y);
    EXPECT_TRUE(driver->IsAlive());
}

TEST_F(VehicleSoldierTest, AParkedJeepAndAStillSoldierStayPut) {
    Soldier* s = SoldierAtTheSide();
    ASSERT_NE(s, nullptr);
    const Vector3 before = *s->GetPosition();
    PushSoldiersFromVehicle(*world, *jeep);
    EXPECT_TRUE(Finite(*s->GetPosition())) << "no direction to push along must not give NaN";
    EXPECT_EQ(s->GetPosition()->y, before.y);
}

TEST_F(VehicleSoldierTest, AJeepLandingOnASoldierCrushesIt) {
    Soldier* s = AddTestSoldier(1, Vector3{0.5f, 0.0f, -1.45f});
    ASSERT_NE(s, nullptr);
    SyncBody(s);
    jeep->body.velocity = Vector3{2.0f, 0.0f, -6.0f};
    PushSoldiersFromVehicle(*world, *jeep);
    EXPECT_FALSE(s->IsAlive());
    // Without this check an empty list would skip the loop and its expectations would pass unseen.
    ASSERT_FALSE(world->looseParts.empty()) << "the body comes apart";
    for (LooseBodyPart* part : world->looseParts) {
        // Parts get 1.5 times the jeep's velocity plus 4 upward: 1.5 * -6 + 4 = -5 here, and 1.5 *
        // 2 = 3 along x.
        EXPECT_NEAR(part->body.velocity.z, 4.0f - 9.0f, 1e-3f);
        EXPECT_NEAR(part->body.velocity.x, 3.0f, 1e-3f) << "thrown along the jeep's motion";
    }
}

TEST_F(VehicleSoldierTest, ASoldierKilledUnderTheWheelsComesApart) {
    Soldier* s = AddTestSoldier(1, Vector3{3.0f, 0.0f, 0.0f});
    ASSERT_NE(s, nullptr);
    s->health = 0.0f;  // what the crushing damage leaves
    jeep->body.velocity = Vector3{4.0f, -2.0f, 0.0f};
    RunOverSoldier(*world, *jeep, *s, 0.0f);
    ASSERT_GE(world->looseParts.size(), 10u) << "every named part of the body";
    // Remembered so that the second call, on a soldier with health left, can be shown to add no
    // parts.
    const size_t parts = world->looseParts.size();
    for (LooseBodyPart* part : world->looseParts) {
        EXPECT_NEAR(part->body.velocity.x, 6.0f, 1e-3f) << "thrown along the jeep's motion";
        EXPECT_NEAR(part->body.velocity.y, -3.0f, 1e-3f);
        EXPECT_NEAR(part->body.velocity.z, 4.0f, 1e-3f) << "and upward";
    }
    // A living soldier keeps its body.
    Soldier* other = AddTestSoldier(1, Vector3{-3.0f, 0.0f, 0.0f});
    ASSERT_NE(other, nullptr);
    RunOverSoldier(*world, *jeep, *other, 0.0f);
    EXPECT_EQ(world->looseParts.size(), parts);
}

}  // namespace
