// Weapons in a real world through the real back end: the generated
// weapons lying in the valley beside the jeep, each in its own colours
// (not black), then a machine gun firing a burst (a bright muzzle flash at
// the muzzle, tracers on their way) and a rocket crossing the view, seen
// in two frames 0.2 s apart (it moves, its trail behind it).
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "ai/bot_director.h"
#include "core/debug/debug_pane.h"
#include "core/math/matrix.h"
#include "core/math/projection.h"
#include "core/math/random.h"
#include "core/settings/settings.h"
#include "gfx/camera/spring_camera.h"
#include "gfx/models/model.h"
#include "platform/renderer.h"
#include "physics/collision_pools.h"
#include "scene/lighting_manager.h"
#include "scene/render/world_renderer.h"
#include "scene/visibility_updater.h"
#include "visual/visual_env.h"
#include "gfx/camera/camera_pair.h"
#include "world/animation_registry.h"
#include "world/game_camera.h"
#include "world/generic_object.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

const char* const kTerrain = "data\\models\\land\\greenvale.mbm";
const char* const kJeep = "data\\models\\vehicles\\jeep.mbm";
constexpr float kFar = 2500.0f;
constexpr float kFrameTime = 1.0f / 30.0f;

// Black: what an untextured model gives. At noon a face turned from the
// sun has the ambient light alone, which at the lowest shader quality (the
// Direct3D program's under Wine) leaves a gun's dark metal at a luma of
// about 18 and the jeep's paint at about 30; those must not count.
bool Black(const Rgb& p) { return Luma(p) < 12; }
bool Bright(const Rgb& p) { return Luma(p) > 200; }
// The jeep's olive paint, in sunlight or in the ambient light alone.
bool Olive(const Rgb& p) { return p.g > p.b + 8 && p.r > p.b + 5 && Luma(p) > 20; }

int Changed(const Frame& a, const Frame& b, const Rect& area, int tolerance) {
    int n = 0;
    for (int y = area.y; y < area.Bottom(); ++y)
        for (int x = area.x; x < area.Right(); ++x) n += Near(a.At(x, y), b.At(x, y), tolerance) ? 0 : 1;
    return n;
}

Rect Around(const Vector3& screen, int half) {
    Rect r{int(screen.x) - half, int(screen.y) - half, 2 * half, 2 * half};
    r.x = std::max(0, std::min(r.x, kScreenWidth - r.w));
    r.y = std::max(0, std::min(r.y, kScreenHeight - r.h));
    return r;
}

class WeaponVisualTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        m_settings = g_Settings;
        g_Settings.shaderQuality = 2;
        g_Settings.terrainOption = 1;
        g_Settings.skyOption = 1;
        g_Settings.shadowMode = 0;
        g_Settings.reflectionMode = 0;
        g_Settings.postEffectOption = 0;
        g_Settings.treeBillboards = 0;
        // The console's default states, as in the game (no debug drawing).
        CreateDebugPane((std::filesystem::temp_directory_path() / "korrin-weapon-visual-dpane.history").string());
        CreateCollisionPools();
        RandomSeed(11);
        ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
        ASSERT_TRUE(GrenadeTypeTable::Load("data\\stats\\grenades.txt"));
        ASSERT_TRUE(ProjectileTypeTable::Load("data\\stats\\projectiles.txt"));
        m_world = std::make_unique<World>(nullptr, MakeBotDirector());
        // A world's day starts at midnight: the colours are judged at noon.
        m_world->phase = 0.5f;
        m_world->LoadTerrain(kTerrain);
        ASSERT_TRUE(m_world->terrain.HasSegments()) << "the sample terrain did not load";
        m_renderer = std::make_unique<WorldRenderer>(m_world.get());
        m_renderer->StopThreads();
        m_renderer->LoadShaders();
        m_renderer->lighting->Update(0.0f);
    }
    void TearDown() override {
        if (m_world) m_world->Clear();
        m_renderer.reset();
        m_world.reset();
        WeaponTypeTable::Clear();
        GrenadeTypeTable::Clear();
        ProjectileTypeTable::Clear();
        ClearModelCache();
        DestroyCollisionPools();
        DestroyDebugPane();
        g_Settings = m_settings;
        VisualTest::TearDown();
    }

    Vector3 Ground(float x, float y, float lift = 0.0f) {
        return Vector3{x, y, m_world->terrain.SampleHeight(x, y) + lift};
    }

    Weapon* Lay(int kind, const Vector3& at, float yaw) {
        Weapon* weapon = m_world->CreateWeapon(kind, 1);
        weapon->SetPosition(&at);
        weapon->SetYaw(yaw);
        m_world->AddDroppedWeapon(weapon);
        return weapon;
    }

    void Step(float dt) {
        m_world->Update(dt);
        m_renderer->lighting->Update(dt);
        m_renderer->RebuildPoolsNow(kPoolAll);
    }

    // cull: the visibility passes run first, as the game's thread runs them
    // (a hidden node, the first-person player's body, is left out).
    void DrawFrame(bool cull = false) {
        SpringCamera camera(m_eye, m_target, Vector3{0, 0, 1});
        SetPerspective(0, 0, kScreenWidth, kScreenHeight, 1.0f, kFar);
        camera.MakeCurrent(nullptr, false);
        m_renderer->PreRender(0);
        ClearScreen();
        SetPerspective(0, 0, kScreenWidth, kScreenHeight, 1.0f, kFar);
        Matrix4 projection;
        GfxGetProjectionMatrix(&projection);
        VisibilityUpdater* culler = m_world->GetVisibilityUpdater();
        culler->SetCurrentSlot(0);
        culler->BuildFrustum(&projection, kFar, 2.0f, 0);
        if (cull) culler->RunPasses();
        camera.MakeCurrent(nullptr, false);
        m_renderer->RenderScene(0, false, false);
        GfxUnbindShaderProgram();
        for (int stage = 0; stage < 4; ++stage) GfxUnbindTexture(stage);
        GfxSetEnabled(kRenderCapBlend, false);
    }

    Vector3 Project(const Vector3& p) {
        SpringCamera camera(m_eye, m_target, Vector3{0, 0, 1});
        SetPerspective(0, 0, kScreenWidth, kScreenHeight, 1.0f, kFar);
        camera.MakeCurrent(nullptr, false);
        Vector3 s{-1000, -1000, 0};
        WorldToScreen(&s, p);
        return s;
    }

    Settings m_settings{};
    std::unique_ptr<World> m_world;
    std::unique_ptr<WorldRenderer> m_renderer;
    Vector3 m_centre{-120.0f, -60.0f, 0.0f};
    Vector3 m_eye, m_target;
};

TEST_F(WeaponVisualTest, WeaponsAndTheJeepKeepTheirColours) {
    const Vector3 c = m_centre;
    m_eye = Ground(c.x, c.y - 4.5f, 2.2f);
    m_target = Ground(c.x, c.y + 1.0f, 0.2f);
    Step(0.0f);
    DrawFrame();
    const Frame bare = Grab("bare");

    const int kinds[] = {kWeaponMachineGun, kWeaponRocketLauncher, kWeaponFlameThrower, kWeaponSword,
                         kWeaponGrenadeLauncher, kWeaponFlag};
    std::vector<Weapon*> laid;
    for (int i = 0; i < 6; ++i)
        laid.push_back(Lay(kinds[i], Ground(c.x - 1.9f + 0.75f * float(i), c.y + 0.3f * float(i % 2), 0.12f), 1.5708f));
    const Vector3 jeepAt = Ground(c.x + 1.0f, c.y + 7.0f, 1.0f);
    GenericObject* jeep = m_world->CreateGenericObject(kJeep, &jeepAt, 0.5f);
    ASSERT_NE(jeep, nullptr);
    ASSERT_TRUE(jeep->HasModel());
    Step(0.0f);
    ASSERT_EQ(m_renderer->weaponPool.InstanceCount(), laid.size());
    DrawFrame();
    const Frame laidOut = Grab("laid");

    for (size_t i = 0; i < laid.size(); ++i) {
        ASSERT_TRUE(laid[i]->HasModel()) << "kind " << kinds[i];
        const Rect area = Around(Project(*laid[i]->GetPosition()), 22);
        const int drawn = Changed(bare, laidOut, area, 20);
        EXPECT_GT(drawn, 20) << "weapon of kind " << kinds[i] << " is not drawn";
        // Drawn pixels that are black: the untextured-model fault.
        int black = 0;
        for (int y = area.y; y < area.Bottom(); ++y)
            for (int x = area.x; x < area.Right(); ++x)
                if (!Near(bare.At(x, y), laidOut.At(x, y), 20) && Black(laidOut.At(x, y))) ++black;
        EXPECT_LT(black, drawn / 2) << "weapon of kind " << kinds[i] << " is drawn black";
    }
    const Rect jeepArea = Around(Project(jeepAt), 40);
    // Olive paint in light and shade; its tyres are the only black.
    EXPECT_GT(Share(laidOut, jeepArea, Olive), 0.15) << "the jeep is not olive: " << ToString(Mean(laidOut, jeepArea));
    EXPECT_LT(Share(laidOut, jeepArea, Black), 0.35) << "the jeep is drawn black";
}

TEST_F(WeaponVisualTest, AGunFiresAndARocketFlies) {
    const Vector3 c = m_centre;
    m_eye = Ground(c.x - 6.0f, c.y - 6.0f, 2.5f);
    m_target = Ground(c.x, c.y + 4.0f, 1.0f);
    // A machine gun held up, pointing along +y: its muzzle 1 forward.
    Weapon* gun = m_world->CreateWeapon(kWeaponMachineGun, 0);
    gun->SetHidden(false);
    const Vector3 hand = Ground(c.x - 2.0f, c.y, 1.3f);
    const Vector3 forward{0.0f, 1.0f, 0.0f};
    gun->SetPosition(&hand);
    gun->SetPointing(&forward);
    gun->Update(0.0f);
    Vector3 muzzle;
    Matrix4TransformPoint(&muzzle, *gun->GetTransform(), Vector3{1.0f, 0.0f, 0.25f});
    EXPECT_NEAR(muzzle.y, hand.y + 1.0f, 1e-4f);
    Step(0.0f);
    DrawFrame();
    const Frame bare = Grab("gun");

    // A burst: everything the gun fires this frame goes off.
    int shots = 0;
    gun->timer = -0.25f;
    while (gun->TryFire()) {
        const Vector3 velocity{forward.x * 250.0f, forward.y * 250.0f, 0.0f};
        m_world->projectiles.Spawn(kProjectileBullet, &muzzle, &velocity, 9.0f, nullptr, shots == 0 ? gun : nullptr);
        ++shots;
    }
    EXPECT_GE(shots, 2);
    // A rocket from the right across the view.
    const Vector3 launch = Ground(c.x + 5.0f, c.y + 4.0f, 1.5f);
    const Vector3 rocketVelocity{-20.0f, 0.0f, 0.0f};
    const Weapon* launcher = m_world->CreateWeapon(kWeaponRocketLauncher, 0);
    Projectile* rocket =
        m_world->projectiles.Spawn(kProjectileRocket, &launch, &rocketVelocity, 90.0f, nullptr, launcher);
    ASSERT_NE(rocket, nullptr);
    Step(1.0f / 60.0f);
    DrawFrame();
    const Frame firing = Grab("firing");
    const Rect flash = Around(Project(muzzle), 14);
    EXPECT_GT(Count(firing, flash, Bright), 12) << "no bright muzzle flash at the muzzle: "
                                                << ToString(Mean(firing, flash));
    EXPECT_GT(Luma(Mean(firing, flash)), Luma(Mean(bare, flash)) + 25);

    const Vector3 before = *rocket->GetPosition();
    const Vector3 screenBefore = Project(before);
    for (int i = 0; i < 6; ++i) Step(kFrameTime);
    DrawFrame();
    const Frame later = Grab("rocket_later");
    const Vector3 after = *rocket->GetPosition();
    ASSERT_TRUE(rocket->alive);
    EXPECT_LT(after.x, before.x - 3.0f) << "the rocket does not fly";
    const Vector3 screenAfter = Project(after);
    EXPECT_GT(std::abs(screenAfter.x - screenBefore.x), 30.0f);
    // It is drawn where it is now.
    EXPECT_GT(Changed(bare, later, Around(screenAfter, 10), 25), 15) << "the rocket is not drawn where it flies";
}

// The player looks through his own eyes to his left, away from where his
// gun pointed in his hand before: the view puts the gun at the lower right,
// pointing into the view, and a burst lights up there, at the gun drawn.
// (Where the shots leave is checked exactly by the world's tests; the
// frames are for people to look at.)
TEST_F(WeaponVisualTest, TheFirstPersonGunAndItsBurst) {
    ASSERT_TRUE(SoldierTypeTable::Load("data\\stats\\soldiers.txt"));
    ASSERT_TRUE(AnimationRegistry::LoadList()) << "data\\animations\\list.txt (generated at build time)";
    const Vector3 c = m_centre;
    const Vector3 stand = Ground(c.x, c.y);
    Soldier* player = m_world->AddSoldier(0, 0, &stand, 0.0f);
    ASSERT_NE(nullptr, player);
    CameraPair cameras;
    g_GameCamera.Reset();
    g_GameCamera.SetWorld(m_world.get());
    g_GameCamera.SetCameras(&cameras);
    m_world->SetLocalPlayer(player);
    SmoothCamera* eye = cameras.GetCamera(0);
    const auto step = [&](float dt) {
        eye->MakeCurrent(nullptr, false);
        Step(dt);
    };
    for (int i = 0; i < 10; ++i) step(kFrameTime);  // his gun in his right hand, ahead (+x)

    const Vector3 left{0.0f, 1.0f, 0.0f};
    player->SetFacing(&left, true);
    player->SetTargetPoint(&left, 1000.0f, true);
    g_GameCamera.SetViewMode(kViewFirstPerson);
    m_eye = Vector3{stand.x, stand.y - 1.5f, stand.z + 2.0f};
    m_target = Vector3{m_eye.x, m_eye.y + 1000.0f, m_eye.z};
    eye->SetPosition(m_eye, true);
    eye->SetTarget(m_target, true);
    player->AimAt(m_target, true);
    for (int i = 0; i < 60; ++i) step(kFrameTime);  // the weapon springs settle
    Weapon* gun = player->GetCurrentWeapon();
    ASSERT_NE(nullptr, gun);
    Vector3 muzzle, grip;
    Matrix4TransformPoint(&muzzle, *gun->GetTransform(), Vector3{1.0f, 0.0f, 0.25f});
    Matrix4TransformPoint(&grip, *gun->GetTransform(), Vector3{0.0f, 0.0f, 0.0f});
    const Vector3 muzzleOnScreen = Project(muzzle);
    EXPECT_GT(muzzleOnScreen.x, kScreenWidth / 2) << "the gun at the lower right";
    EXPECT_GT(muzzleOnScreen.y, kScreenHeight / 2);
    EXPECT_LT(muzzleOnScreen.y, Project(grip).y) << "pointing into the view";
    DrawFrame(true);
    const Frame bare = Grab("first_person");

    gun->timer = -0.25f;
    ASSERT_TRUE(player->Fire());
    step(1.0f / 60.0f);
    DrawFrame(true);
    const Frame firing = Grab("first_person_firing");
    const Rect flash = Around(muzzleOnScreen, 14);
    EXPECT_GT(Luma(Mean(firing, flash)), Luma(Mean(bare, flash)) + 25)
        << "the burst does not light the gun drawn: " << ToString(Mean(firing, flash));

    m_world->SetLocalPlayer(nullptr);
    g_GameCamera.Reset();
    g_GameCamera.SetCameras(nullptr);
    g_GameCamera.SetWorld(nullptr);
    AnimationRegistry::UnloadAll();
    AnimationRegistry::ClearList();
    SoldierTypeTable::Clear();
}

}  // namespace
