// On the sample battlefield as the level load builds it: a soldier stays on
// the jeep or the tree he stands on; a soldier standing on another falls
// when that one dies; lying weapons and grenades, a weapon put down and a
// torn-off limb are drawn where their free bodies are, from the first
// frame on.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "battlefield_fixture.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "physics/collision_body.h"
#include "scene/trees/tree.h"
#include "world/collision/body_part_hits.h"
#include "world/collision/collision_manager.h"
#include "world/grenade.h"
#include "world/item_model.h"
#include "world/vehicle.h"
#include "world/weapon.h"

namespace {

float Distance(const Vector3& a, const Vector3& b) { return std::sqrt(Vector3DistanceSquared(a, b)); }

enum class Support { Jeep, Tree };
struct SupportCase {
    const char* name;
    Support support;
};
// GoogleTest finds this by the argument's type and prints the name in its messages instead of raw
// bytes.
void PrintTo(const SupportCase& c, std::ostream* os) { *os << c.name; }

class StandingOn : public BattlefieldTest, public ::testing::WithParamInterface<SupportCase> {
protected:
    // A walkable top of the support, found from above.
    bool FindTop(int mask, const Vector3& around, float reach, HitRecord* top) {
        // The rays form a quarter-unit grid to one side only, from around toward larger x and y; a
        // reach of 1 gives at most 25.
        for (float dx = 0.0f; dx <= reach; dx += 0.25f)
            for (float dy = 0.0f; dy <= reach; dy += 0.25f) {
                const Vector3 at{around.x + dx, around.y + dy, around.z};
                const LineSegment down{Vector3{at.x, at.y, at.z + 25.0f}, Vector3{at.x, at.y, at.z - 5.0f}};
                // A normal z over 0.7 means a slope of less than about 45 degrees. The top must
                // also lie over a unit above the terrain, so that standing on it cannot be
                // mistaken for standing on the ground. On false, top may hold a rejected hit.
                if (world->collision.SegmentQuery(down, mask, top, nullptr, 2, 1) && top->normal.z > 0.7f &&
                    top->point.z > Ground(top->point) + 1.0f)
                    return true;
            }
        return false;
    }
};

TEST_P(StandingOn, ASoldierStaysOnTheJeepOrTreeHeStandsOn) {
    Frames(60);  // the parked jeep settles on its wheels
    const bool onJeep = GetParam().support == Support::Jeep;
    HitRecord top;
    if (onJeep) {
        ASSERT_TRUE(FindTop(QueryMask::kVehicles, jeep->body.position, 1.0f, &top)) << "no top on the jeep";
    } else {
        Tree* tree = FindOpenTree(3.0f);
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(FindTop(QueryMask::kTrees, tree->position, 3.0f, &top)) << "no branch to stand on";
    }
    ClearTheField(bot);
    // This puts him on the terrain below the top, not on the top itself; it stops him and clears
    // his old supports before he is lifted.
    StandAt(bot, top.point);
    {
        // Dropped onto it from a little above.
        ScopedLock hold(world->lock);
        Vector3 above{top.point.x, top.point.y, top.point.z + 1.0f};
        bot->SetPosition(&above);
        // Leaves no step from the ground up to here between the two positions; with onGround
        // cleared as well, he starts out falling.
        bot->motion.previousPosition = above;
        bot->motion.onGround = 0;
    }
    // A reference, so that each later check reads the flag as the last frame left it.
    const unsigned char& flag = onJeep ? bot->motion.onVehicle : bot->motion.onTree;
    Frames(60);
    ASSERT_TRUE(flag) << "he did not land on it";
    const float landed = bot->motion.position.z;
    // Five seconds of standing: gravity must not build up a fall under him.
    for (int i = 0; i < 300; ++i) {
        Frames(1);
        ASSERT_TRUE(flag) << "he fell off (through) it after " << i << " frames";
        ASSERT_NEAR(bot->motion.position.z, landed, 0.3f) << "frame " << i;
    }
    // The height alone could hold while the speed grows frame by frame, so the speed is checked as
    // well.
    EXPECT_GT(bot->motion.velocity.z, -0.5f) << "a fall speed built up under him";
}

// These names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Supports, StandingOn,
                         ::testing::Values(SupportCase{"Jeep", Support::Jeep}, SupportCase{"Tree", Support::Tree}),
                         [](const ::testing::TestParamInfo<SupportCase>& info) { return std::string(info.param.name); });

TEST_F(BattlefieldTest, ASoldierStandingOnAnotherFallsWhenThatOneDies) {
    Soldier* below = world->sides[0][2];
    ASSERT_NE(below, bot);
    Tree* tree = FindOpenTree(4.0f);
    ASSERT_NE(tree, nullptr);
    // Three units west of the tree is within the checked reach of 4, so he comes down at the end
    // on open, gentle ground.
    const Vector3 spot{tree->position.x - 3.0f, tree->position.y, 0.0f};
    // Null sends everyone away, these two included; the lower one is then brought back to the
    // spot.
    ClearTheField(nullptr);
    StandAt(below, spot);
    Frames(2);
    {
        ScopedLock hold(world->lock);
        Vector3 above = below->motion.position;
        above.z += 2.5f;
        bot->SetPosition(&above);
        bot->motion.previousPosition = above;
        bot->motion.onGround = 0;
    }
    Frames(60);
    ASSERT_TRUE(bot->motion.onSoldier) << "he did not land on the other's head";
    // The flag alone would not tell which soldier is under him.
    ASSERT_EQ(bot->supportSoldier, below);

    Attack blow;
    blow.position = below->motion.position;
    blow.amount = 1000.0f;
    below->TakeDamage(blow);
    ASSERT_FALSE(below->IsAlive());
    Frames(60);
    EXPECT_FALSE(bot->motion.onSoldier) << "he hovers where the dead one's head was";
    EXPECT_EQ(bot->supportSoldier, nullptr);
    // Losing the support is not enough: he must also have come down to the terrain within the
    // second.
    EXPECT_TRUE(bot->motion.onGround);
    EXPECT_NEAR(bot->motion.position.z, Ground(bot->motion.position), 0.3f);
}

// The centre of the item's collision sphere where the model is drawn.
template <class Item>
Vector3 DrawnCentre(Item* item) {
    return BodyPositionOfModel(item->model, item->collision);
}

TEST_F(BattlefieldTest, LyingWeaponsAndGrenadesAreDrawnWhereTheirBodiesAre) {
    // With empty lists the loops below would pass without checking a thing.
    ASSERT_FALSE(world->groundWeapons.empty());
    ASSERT_FALSE(world->groundGrenades.empty());
    for (Weapon* weapon : world->groundWeapons) ASSERT_TRUE(weapon->HasModel());
    for (Grenade* grenade : world->groundGrenades) ASSERT_TRUE(grenade->HasModel());
    // They fall onto the ground, bounce and come to rest meanwhile.
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        for (Weapon* weapon : world->groundWeapons) {
            ASSERT_LT(Distance(DrawnCentre(weapon), weapon->body.position), 1e-3f) << "a weapon, frame " << frame;
            // Together with the check above, this ties the drawn model, the collision sphere and
            // the free body to one point.
            ASSERT_LT(Distance(weapon->collision.sphereCentre, weapon->body.position), 1e-3f);
        }
        for (Grenade* grenade : world->groundGrenades) {
            ASSERT_LT(Distance(DrawnCentre(grenade), grenade->body.position), 1e-3f) << "a grenade, frame " << frame;
            ASSERT_LT(Distance(grenade->collision.sphereCentre, grenade->body.position), 1e-3f);
        }
    }
}

TEST_F(BattlefieldTest, AWeaponPutDownOrALimbTornOffStaysWhereItWasDrawn) {
    ClearTheField(nullptr);
    Frames(2);
    Weapon* weapon = player->GetCurrentWeapon();
    ASSERT_NE(weapon, nullptr);
    const Vector3 held = DrawnCentre(weapon);
    Vector3 origin;
    Matrix4GetTranslation(*weapon->GetTransform(), &origin);
    // If the body were set at the origin by mistake, the jump would be as long as this offset.
    // Being over 0.05, it could not hide under the 0.02 allowed below.
    ASSERT_GT(Distance(held, origin), 0.05f) << "the weapon's centre lies on its origin: nothing to see";
    const Vector3 still{0.0f, 0.0f, 0.0f};
    player->DropCurrentWeapon(&still);
    Frames(1);
    EXPECT_LT(Distance(DrawnCentre(weapon), held), 0.02f) << "the weapon jumped as it was put down";

    ModelNode* arm = bot->model.FindNode("RLowerArm");
    ASSERT_NE(arm, nullptr);
    CollisionPart* part = bot->collision.FindPartByNodeName("RLowerArm");
    ASSERT_TRUE(part && part->model);
    // Copied now, since the part leaves the soldier's body with the limb; the same point of the
    // arm is measured before and after.
    const Vector3 centreInArm = part->model->sphereCentre;
    Vector3 before, armOrigin;
    Matrix4TransformPoint(&before, arm->GetWorldMatrix(), centreInArm);
    Matrix4GetTranslation(arm->GetWorldMatrix(), &armOrigin);
    ASSERT_GT(Distance(before, armOrigin), 0.05f) << "the forearm's centre lies on its node: nothing to see";
    // It comes off with no speed of its own, so that one frame can move it only a little; the 1
    // means that it did come off.
    ASSERT_EQ(DetachBodyPart("RLowerArm", still, bot), 1);
    Frames(1);
    Vector3 after;
    Matrix4TransformPoint(&after, arm->GetWorldMatrix(), centreInArm);
    EXPECT_LT(Distance(after, before), 0.02f) << "the limb jumped on its first step";
}

}  // namespace
