// A scripted drive of the jeep over data\levels\land02.txt, seen from a
// chase camera: parked where the level puts it, after driving ahead, and
// while turning. Each view is drawn once without the jeep and once with
// it, so the pixels it covers can be told apart from the ground behind it.
#include <cmath>
#include <memory>

#include "core/math/matrix.h"
#include "core/math/random.h"
#include "core/settings/settings.h"
#include "gfx/camera/spring_camera.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "gfx/renderer.h"
#include "physics/collision_pools.h"
#include "physics/vehicle_pass.h"
#include "scene/lighting_manager.h"
#include "scene/sky.h"
#include "visual/visual_env.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/world.h"

namespace {

const char* const kLevel = "data\\levels\\land02.txt";
const char* const kColourProgram = "tests\\visual\\shaders\\visual_lit_colour";
const float kSunDir[3] = {0.35f, 0.45f, -0.82f};
const float kSunColour[3] = {0.85f, 0.82f, 0.75f};
const float kAmbient[3] = {0.35f, 0.36f, 0.4f};

class NoonLender : public SceneWorld {
public:
    explicit NoonLender(World* world) : world(world) {}
    CriticalSection& GetLock() override { return world->GetLock(); }
    Terrain* GetTerrain() override { return world->GetTerrain(); }
    float GetTimeOfDay() const override { return 0.5f; }
    const Vector3* GetViewerPosition() override { return &viewer; }
    LightingManager* GetLightingManager() override { return lighting; }
    World* world;
    LightingManager* lighting = nullptr;
    Vector3 viewer{0, 0, 0};
};

struct Drive {
    std::unique_ptr<World> world;
    std::unique_ptr<NoonLender> lender;
    std::unique_ptr<LightingManager> lighting;
    std::unique_ptr<Sky> sky;
    ShaderProgram colour;
    Vehicle* jeep = nullptr;
};

Drive* g_drive = nullptr;
Settings g_saved;

// The jeep's olive paint, lit or in shade.
bool Olive(const Rgb& p) { return p.g > p.b + 12 && p.r > p.b + 5 && p.g >= p.r - 10 && p.g < 200; }

class VehicleVisualTest : public VisualTest {
protected:
    static void SetUpTestSuite() {
        g_saved = g_Settings;
        g_Settings.shaderQuality = 2;
        g_Settings.terrainOption = 1;
        g_Settings.skyOption = 1;
        g_Settings.shadowMode = 0;
        CreateCollisionPools();
        RandomSeed(1);
        SoldierTypeTable::Load("data\\stats\\soldiers.txt");
        WeaponTypeTable::Load("data\\stats\\weapons.txt");
        GrenadeTypeTable::Load("data\\stats\\grenades.txt");
        VehicleTypeTable::Load("data\\stats\\vehicles.txt");
        g_drive = new Drive;
        Drive& d = *g_drive;
        d.world = std::make_unique<World>(nullptr);
        if (d.world->LoadLevel(kLevel, LevelLoadMask::kTerrain | LevelLoadMask::kVehicles) &&
            !d.world->vehicles.empty())
            d.jeep = d.world->vehicles.front();
        d.lender = std::make_unique<NoonLender>(d.world.get());
        d.lighting = std::make_unique<LightingManager>(d.lender.get());
        d.lender->lighting = d.lighting.get();
        d.world->terrain.world = d.lender.get();
        d.sky = std::make_unique<Sky>(d.lighting.get());
        d.colour.Load(kColourProgram, "");
    }

    static void TearDownTestSuite() {
        if (g_drive) g_drive->world->terrain.world = g_drive->world.get();
        delete g_drive;
        g_drive = nullptr;
        ClearModelCache();
        DestroyCollisionPools();
        g_Settings = g_saved;
    }

    void SetUp() override {
        VisualTest::SetUp();
        ASSERT_NE(g_drive, nullptr);
        ASSERT_NE(g_drive->jeep, nullptr) << "the level placed no jeep";
    }

    static void Frames(int count, float throttle, float steer) {
        Vehicle* jeep = g_drive->jeep;
        for (int i = 0; i < count; ++i) {
            if (throttle != 0.0f) jeep->SetThrottle(throttle);
            jeep->SetSteerTarget(steer);
            jeep->Update(1.0f / 60.0f);
            UpdateVehiclePass(*g_drive->world, 1.0f / 60.0f);
        }
    }

    // From behind and above the jeep, looking at it; with or without it.
    void DrawChase(bool withJeep) {
        Drive& d = *g_drive;
        const Vector3 p = d.jeep->body.position, h = d.jeep->body.heading;
        const Vector3 eye{p.x - h.x * 9.0f + h.y * 3.0f, p.y - h.y * 9.0f - h.x * 3.0f, p.z + 4.0f};
        d.lender->viewer = eye;
        d.world->viewerPosition = eye;
        SpringCamera camera(eye, Vector3{p.x + h.x * 2.0f, p.y + h.y * 2.0f, p.z}, Vector3{0, 0, 1});
        SetPerspective(0, 0, kScreenWidth, kScreenHeight, 1.0f, 12500.0f);
        camera.MakeCurrent(nullptr, false);
        d.lighting->Update(0.0f);
        ClearScreen();
        GfxSetCullMode(kCullBack);
        d.sky->Render(true);
        GfxSetEnabled(kRenderCapBlend, false);
        d.world->terrain.Render(false);
        GfxUnbindShaderProgram();
        for (int stage = 0; stage < 4; ++stage) GfxUnbindTexture(stage);
        if (!withJeep) return;
        GfxSetEnabled(kRenderCapDepthTest, true);
        d.colour.Use();
        d.colour.SetUniform3fv("lightDir", kSunDir);
        d.colour.SetUniform3fv("lightColour", kSunColour);
        d.colour.SetUniform3fv("ambient", kAmbient);
        d.colour.SetSampler("txtClr", 0);
        d.jeep->GetModel()->Draw(false);
        GfxUnbindShaderProgram();
    }

    // Pixels the jeep changed in the middle of the view, and how many of
    // them are its paint.
    void ExpectJeepInView(const std::string& name) {
        DrawChase(false);
        const Frame bare = Grab(name + "_bare");
        DrawChase(true);
        const Frame f = Grab(name);
        int changed = 0, olive = 0;
        for (int y = kScreenHeight / 4; y < kScreenHeight * 3 / 4; ++y)
            for (int x = kScreenWidth / 4; x < kScreenWidth * 3 / 4; ++x) {
                if (Near(bare.At(x, y), f.At(x, y), 10)) continue;
                ++changed;
                olive += Olive(f.At(x, y)) ? 1 : 0;
            }
        EXPECT_GT(changed, 3000) << name << ": the jeep is not in the middle of the view";
        EXPECT_GT(olive, 800) << name << ": too little olive paint among " << changed << " changed pixels";
    }

    static float GroundHeight() {
        const Vector3 p = g_drive->jeep->body.position;
        float z = -1e9f;
        g_drive->world->terrain.GetHeightAt(p.x, p.y, &z, nullptr, nullptr);
        return p.z - z;
    }
};

TEST_F(VehicleVisualTest, AScriptedDriveOverTheBattlefield) {
    Vehicle* jeep = g_drive->jeep;
    Frames(120, 0.0f, 0.0f);
    const Vector3 parked = jeep->body.position;
    EXPECT_GT(GroundHeight(), 0.5f);
    EXPECT_LT(GroundHeight(), 1.4f) << "parked on its wheels";
    ExpectJeepInView("jeep_parked");

    jeep->SetOccupied();
    const Vector3 heading = jeep->body.heading;
    Frames(150, 1.0f, 0.0f);
    const Vector3 p = jeep->body.position;
    EXPECT_GT((p.x - parked.x) * heading.x + (p.y - parked.y) * heading.y, 6.0f) << "it drove ahead";
    EXPECT_GT(GroundHeight(), 0.5f);
    EXPECT_LT(GroundHeight(), 1.4f) << "on the ground after the drive";
    ExpectJeepInView("jeep_driven");

    Frames(40, 0.6f, 0.4f);
    // The front wheels point off the heading by the steering angle; the
    // back wheels do not.
    ModelNode* front = jeep->GetModel()->FindNode("FLWheel");
    ModelNode* back = jeep->GetModel()->FindNode("BLWheel");
    ASSERT_TRUE(front && back);
    const Matrix4& fm = front->GetWorldMatrix();
    const Matrix4& bm = back->GetWorldMatrix();
    // Their axles (y axes), which rolling leaves alone.
    const float frontYaw = std::atan2(fm.m[5], fm.m[1]), backYaw = std::atan2(bm.m[5], bm.m[1]);
    EXPECT_NEAR(std::fabs(std::remainder(frontYaw - backYaw, 6.2831853f)), 0.4f, 0.05f)
        << "the front wheels turned with the steering";
    ExpectJeepInView("jeep_turning");
    EXPECT_GT(GroundHeight(), 0.5f);
    EXPECT_LT(GroundHeight(), 1.4f);
}

}  // namespace
