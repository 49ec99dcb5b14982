// A scripted drive of the jeep over data\levels\land02.txt, seen from a
// chase camera: parked where the level puts it, after driving ahead, and
// while turning. Each view is drawn once without the jeep and once with
// it, so the pixels it covers can be told apart from the ground behind it.
#include <cmath>
#include <memory>

#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "visual/visual_env.h"
#include "visual/visual_level.h"
#include "world/collision/vehicle_pass.h"
#include "world/vehicle.h"
#include "world/world.h"

namespace {

VisualLevel* g_level = nullptr;
Vehicle* g_jeep = nullptr;

// The jeep's olive paint, lit or in shade.
bool Olive(const Rgb& p) { return p.g > p.b + 12 && p.r > p.b + 5 && p.g >= p.r - 10 && p.g < 200; }

class VehicleVisualTest : public VisualTest {
protected:
    static void SetUpTestSuite() {
        g_level = new VisualLevel("data\\levels\\land02.txt", LevelLoadMask::kTerrain | LevelLoadMask::kVehicles, 1);
        if (!g_level->world->vehicles.empty()) g_jeep = g_level->world->vehicles.front();
    }

    static void TearDownTestSuite() {
        g_jeep = nullptr;
        delete g_level;
        g_level = nullptr;
    }

    void SetUp() override {
        VisualTest::SetUp();
        ASSERT_NE(g_level, nullptr);
        ASSERT_NE(g_jeep, nullptr) << "the level placed no jeep";
    }

    static void Frames(int count, float throttle, float steer) {
        for (int i = 0; i < count; ++i) {
            if (throttle != 0.0f) g_jeep->SetThrottle(throttle);
            g_jeep->SetSteerTarget(steer);
            g_jeep->Update(1.0f / 60.0f);
            UpdateVehiclePass(*g_level->world, 1.0f / 60.0f);
        }
    }

    // From behind and above the jeep, looking at it; with or without it.
    void DrawChase(bool withJeep) {
        const Vector3 p = g_jeep->body.position, h = g_jeep->body.heading;
        const Vector3 eye{p.x - h.x * 9.0f + h.y * 3.0f, p.y - h.y * 9.0f - h.x * 3.0f, p.z + 4.0f};
        g_level->BeginView(eye, Vector3{p.x + h.x * 2.0f, p.y + h.y * 2.0f, p.z});
        g_level->DrawSkyAndGround();
        if (!withJeep) return;
        g_level->UseColour();
        g_jeep->GetModel()->Draw(false);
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
        const Vector3 p = g_jeep->body.position;
        float z = -1e9f;
        g_level->world->terrain.GetHeightAt(p.x, p.y, &z, nullptr, nullptr);
        return p.z - z;
    }
};

TEST_F(VehicleVisualTest, AScriptedDriveOverTheBattlefield) {
    Vehicle* jeep = g_jeep;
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
