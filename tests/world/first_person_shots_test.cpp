// In first person the game camera's weapon view places the player's gun;
// the shots he fires leave from the muzzle of the gun drawn there, whether
// he held the weapon before he looked through his own eyes or picked it up
// since.
#include <gtest/gtest.h>

#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "flat_ground_fixture.h"
#include "gfx/camera/camera.h"
#include "gfx/camera/camera_pair.h"
#include "world/game_camera.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

class FirstPersonShotTest : public SoldierOnFlatGroundTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SoldierOnFlatGroundTest::SetUp());
        // The machine gun with its model, so the gun has a place and a
        // direction of its own.
        ASSERT_TRUE(LinkTreeData({"models/weapons"}, {"models/weapons/mg.mbm"}));
        std::string weapons = "weapons\t7\nname\ticon\tmodel\tclip\ttotal\tmax\treload\tinterval\tdamage\tmass\tx\tspeed\n";
        for (int i = 0; i < 7; ++i) weapons += "W" + std::to_string(i) + "\tw.png\tmg.mbm\t30\t60\t90\t1\t0.1\t10\t1\t0\t200\n";
        WriteGameFile("data\\stats\\weapons.txt", weapons);
        WeaponTypeTable::Clear();
        ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
        g_GameCamera.Reset();
        g_GameCamera.SetWorld(world.get());
        g_GameCamera.SetCameras(&cameras);
        g_CurrentCamera = cameras.GetCamera(0);
    }
    void TearDown() override {
        world->SetLocalPlayer(nullptr);
        g_GameCamera.Reset();
        g_GameCamera.SetCameras(nullptr);
        g_GameCamera.SetWorld(nullptr);
        g_CurrentCamera = nullptr;
        SoldierOnFlatGroundTest::TearDown();
    }
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) world->Update(kFrame);
    }

    CameraPair cameras;
};

TEST_F(FirstPersonShotTest, ShotsLeaveFromTheMuzzleOfTheGunDrawn) {
    const struct {
        const char* name;
        bool pickedUpInFirstPerson;
    } cases[] = {{"held since third person", false}, {"picked up in first person", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world->projectiles.Clear();
        Soldier* player = Add(Vector3{0.0f, 0.0f, 0.0f});
        world->SetLocalPlayer(player);
        g_GameCamera.SetViewMode(kViewThirdPerson);
        Run(0.3f);  // his forearm holds the gun, pointing ahead (+x)

        // He looks through his own eyes to his left (+y).
        g_GameCamera.SetViewMode(kViewFirstPerson);
        SmoothCamera* eye = cameras.GetCamera(0);
        eye->SetPosition(Vector3{-1.5f, 0.0f, 2.0f}, true);
        eye->SetTarget(Vector3{-1.5f, 1000.0f, 2.0f}, true);
        if (c.pickedUpInFirstPerson) {
            Weapon* lying = world->CreateWeapon(kWeaponMachineGun, 1);
            ASSERT_NE(nullptr, lying);
            world->AddDroppedWeapon(lying);
            player->SetPendingWeapon(lying);
            player->PickUpWeapon();
            ASSERT_EQ(lying, player->GetCurrentWeapon());
        }
        Run(2.5f);  // the springs settle (and a pick-up is done)
        Weapon* gun = player->GetCurrentWeapon();
        ASSERT_NE(nullptr, gun);
        ASSERT_EQ(kActionIdle, player->action);

        Vector3 drawn;
        Matrix4TransformPoint(&drawn, *gun->GetTransform(), Vector3{1.0f, 0.0f, 0.25f});
        ASSERT_GT(gun->GetTransform()->m[4], 0.8f) << "the view points the gun where he looks";
        ASSERT_TRUE(player->Fire());
        world->Update(kFrame);
        ASSERT_EQ(1u, world->projectiles.GetProjectiles().size());
        const Projectile& shot = world->projectiles.GetProjectiles().front();
        EXPECT_LT(Vector3Distance(drawn, shot.motion.previousPosition), 0.1f)
            << "left from (" << shot.motion.previousPosition.x << ", " << shot.motion.previousPosition.y << ", "
            << shot.motion.previousPosition.z << "), the muzzle drawn is at (" << drawn.x << ", " << drawn.y << ", "
            << drawn.z << ")";
        world->SetLocalPlayer(nullptr);
        world->RemoveSoldier(player);
    }
}

}  // namespace
