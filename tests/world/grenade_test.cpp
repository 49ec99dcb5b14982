// Grenades and weapons with their generated models: hidden while carried,
// shown when lying, the model following the body, a carried weapon
// pointing where its soldier aims, and the inertia their collision
// geometry gives them.
#include <gtest/gtest.h>

#include <list>

#include "core/math/matrix.h"
#include "gfx/models/model_node.h"
#include "world/grenade.h"
#include "world/item_model.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"
#include "world_fixture.h"

namespace {

bool AllHidden(Model* model, bool hidden) {
    ModelNode* root = model->GetRootNode();
    if (!root || root->IsHidden() != hidden) return false;
    std::list<ModelNode*> below;
    root->CollectDescendants(below);
    for (ModelNode* node : below)
        if (node->IsHidden() != hidden) return false;
    return true;
}

class ItemModelTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(LinkTreeData({"models/weapons", "models/projectiles"}));
        WeaponTypeTable::Clear();
        WriteGameFile("data\\stats\\weapons.txt",
                      "weapons\t2\nname\ticon\tmodel\tclip\ttotal\tmax\treload\tinterval\tdamage\tmass\tx\tspeed\n"
                      "Fists\tfist.png\tfist.mbm\t0\t0\t0\t1\t0.6\t15\t1\t0\t20\n"
                      "Gun\tmg.png\tmg.mbm\t30\t150\t240\t2\t0.1\t9\t6\t0\t250\n");
        ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
    }
};

TEST_F(ItemModelTest, ACarriedGrenadeIsHiddenAndALyingOneShown) {
    Grenade grenade(world.get(), 0, 0);
    ASSERT_TRUE(grenade.HasModel());
    EXPECT_TRUE(AllHidden(grenade.GetModel(), true));
    grenade.SetInWorld(true);
    EXPECT_TRUE(AllHidden(grenade.GetModel(), false));
    EXPECT_TRUE(grenade.IsInWorld());
    EXPECT_EQ(grenade.GetProjectileKind(), 7);
    EXPECT_EQ(grenade.body.mass, 10.0f);
    EXPECT_EQ(grenade.body.restitution, 0.2f);
    // Lying, the model follows the body: the centre of its collision
    // sphere sits on the body's position, as the item pass puts it.
    const Vector3 at{3.0f, -2.0f, 1.5f};
    grenade.SetPosition(&at);
    grenade.UpdateModel();
    ASSERT_NE(grenade.collision.sphereEntry, nullptr);
    const Vector3 shown = BodyPositionOfModel(grenade.model, grenade.collision);
    EXPECT_NEAR(shown.x, 3.0f, 1e-5f);
    EXPECT_NEAR(shown.y, -2.0f, 1e-5f);
    EXPECT_NEAR(shown.z, 1.5f, 1e-5f);
    EXPECT_NEAR(grenade.collision.sphereCentre.z, 1.5f, 1e-5f);
    // Its collision geometry gives it spin resistance about every axis.
    EXPECT_GT(grenade.body.inverseInertia.m[0], 0.0f);
    EXPECT_GT(grenade.body.inverseInertia.m[8], 0.0f);
}

TEST_F(ItemModelTest, AGrenadeWithoutAModelIgnoresTransforms) {
    GrenadeTypeTable::Clear();
    WriteGameFile("data\\stats\\grenades.txt",
                  "grenades\t1\nname\ticon\tmodel\tinit\tmax\tx\tdamage\tspeed\tfuse\n"
                  "Dud\tgren.png\tmissing.mbm\t2\t4\t0\t100\t15\t2.5\n");
    ASSERT_TRUE(GrenadeTypeTable::Load("data\\stats\\grenades.txt"));
    Grenade dud(nullptr, 0, 1);
    EXPECT_FALSE(dud.HasModel());
    const Matrix4 moved{{1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1}};
    dud.SetTransform(&moved);
    Vector3 t;
    Matrix4GetTranslation(*dud.GetTransform(), &t);
    EXPECT_EQ(t.x, 0.0f);
    EXPECT_EQ(t.z, 0.0f);
    dud.UpdateModel();  // nothing to move, nothing to crash
}

// The current weapon is shown, the others hidden; a lying one is drawn.
TEST_F(ItemModelTest, WeaponsShowWhenLyingOrCurrent) {
    Weapon gun(world.get(), kWeaponMachineGun, 0);
    ASSERT_TRUE(gun.HasModel());
    EXPECT_TRUE(AllHidden(gun.GetModel(), true));
    gun.SetHidden(false);
    EXPECT_TRUE(AllHidden(gun.GetModel(), false));
    gun.SetInWorld(false);
    EXPECT_TRUE(AllHidden(gun.GetModel(), true));
    gun.SetInWorld(true);
    EXPECT_TRUE(AllHidden(gun.GetModel(), false));
    EXPECT_EQ(gun.body.mass, 6.0f);
    EXPECT_GT(gun.body.inverseInertia.m[4], 0.0f);
}

// Carried, the model is turned so that its +x points where the soldier
// aims, at the hand: the muzzle point (1, 0, 0.25) lies one unit ahead.
TEST_F(ItemModelTest, ACarriedWeaponPointsWhereItAims) {
    Weapon gun(world.get(), kWeaponMachineGun, 0);
    const Vector3 hand{10.0f, 20.0f, 1.5f};
    gun.SetPosition(&hand);
    const struct {
        Vector3 aim;
        Vector3 muzzle;
    } cases[] = {
        {{1, 0, 0}, {11.0f, 20.0f, 1.75f}},
        {{0, 1, 0}, {10.0f, 21.0f, 1.75f}},
        {{0, 0, 0}, {10.0f, 21.0f, 1.75f}},  // no direction: the last one stands
    };
    for (const auto& c : cases) {
        gun.SetPointing(&c.aim);
        gun.Update(0.016f);
        Vector3 muzzle;
        Matrix4TransformPoint(&muzzle, *gun.GetTransform(), Vector3{1.0f, 0.0f, 0.25f});
        EXPECT_NEAR(muzzle.x, c.muzzle.x, 1e-4f) << c.aim.x << "," << c.aim.y;
        EXPECT_NEAR(muzzle.y, c.muzzle.y, 1e-4f) << c.aim.x << "," << c.aim.y;
        EXPECT_NEAR(muzzle.z, c.muzzle.z, 1e-4f) << c.aim.x << "," << c.aim.y;
    }
    // Lying, the model keeps its turn (the muzzle one unit along +y from
    // the origin) and follows the body: its sphere's centre sits on it.
    gun.SetInWorld(true);
    const Vector3 dropped{0.0f, 0.0f, 0.2f};
    gun.SetPosition(&dropped);
    gun.Update(0.016f);
    const Vector3 centre = BodyPositionOfModel(gun.model, gun.collision);
    EXPECT_NEAR(centre.x, dropped.x, 1e-4f);
    EXPECT_NEAR(centre.y, dropped.y, 1e-4f);
    EXPECT_NEAR(centre.z, dropped.z, 1e-4f);
    Vector3 origin, muzzle;
    Matrix4GetTranslation(*gun.GetTransform(), &origin);
    Matrix4TransformPoint(&muzzle, *gun.GetTransform(), Vector3{1.0f, 0.0f, 0.25f});
    EXPECT_NEAR(muzzle.x - origin.x, 0.0f, 1e-4f);
    EXPECT_NEAR(muzzle.y - origin.y, 1.0f, 1e-4f);
    EXPECT_NEAR(muzzle.z - origin.z, 0.25f, 1e-4f);
}

}  // namespace
