// The game screen over the sample level as the day turns: the same view
// drawn at noon, at dusk and at midnight, the world's own phase driving the
// sky, the sun and the ambient light; then at noon with the player hurt,
// when static covers the picture. Saved as frames to look at.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/debug/debug_pane.h"
#include "core/input/mouse.h"
#include "core/screens/screen_stack.h"
#include "core/settings/settings.h"
#include "gfx/models/model.h"
#include "physics/collision_pools.h"
#include "scene/render/world_renderer.h"
#include "support/scratch_dir.h"
#include "support/tree_data.h"
#include "ui/screens/game.h"
#include "visual/screen_frame.h"
#include "visual/visual_env.h"
#include "world/game_camera.h"
#include "world/unit_type_tables.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 0.05f;

class DayNightVisualTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        m_settings = g_Settings;
        g_Settings.postEffectOption = 1;
        // The console's default states, as in the game (no debug drawing).
        CreateDebugPane(m_scratch.File("dpane.history"));
        CreateCollisionPools();
        SoldierTypeTable::Load("data\\stats\\soldiers.txt");
        WeaponTypeTable::Load("data\\stats\\weapons.txt");
        GrenadeTypeTable::Load("data\\stats\\grenades.txt");
        VehicleTypeTable::Load("data\\stats\\vehicles.txt");
        ProjectileTypeTable::Load("data\\stats\\projectiles.txt");
    }
    void TearDown() override {
        g_GameCamera.shake = 0.0f;
        // The HUD tinted and shrank the cursor for its aim.
        InputSetCursorColor(0xFFFFFFFFu);
        InputSetCursorSize(1.0f);
        ShutdownScreens();
        ResetScreenStackState();
        ReleaseWorldStartupData();
        DestroyDebugPane();
        g_Settings = m_settings;
        VisualTest::TearDown();
    }

    // The time stands while the view is drawn: the same frame but for the
    // hour.
    Frame DrawAt(CGame& game, float phase, const std::string& name) {
        World& world = game.GetWorld();
        world.phase = phase;
        world.SetTimeRunning(false);
        game.Update(kFrame);
        return DrawScreenFrame(game, kScreenWidth, kScreenHeight, name);
    }

    ScratchDir m_scratch;
    Settings m_settings;
};

// Above the horizon of the opening view, below the HUD's top row.
const Rect kSky{0, 40, kScreenWidth, 100};
const Rect kGround{0, kScreenHeight - 200, kScreenWidth, 120};
// The texts under the status slots (health, grenades, ammunition).
const Rect kSlotTexts{0, kScreenHeight - 25, 240, 25};

bool White(const Rgb& p) { return p.r > 200 && p.g > 200 && p.b > 200; }

TEST_F(DayNightVisualTest, TheDayTurnsAndHurtShowsStatic) {
    ASSERT_TRUE(HasTreeData({"models/land/greenvale.mbm", "models/characters/soldier.mbm"}));
    LevelDescriptor descriptor;
    descriptor.levelPath = "data\\levels\\land02.txt";
    descriptor.gameType = kGameTypeSlayer;
    descriptor.missionValue = 30.0f * 300.0f;
    CGame game(&descriptor);
    ASSERT_NE(game.GetWorld().GetLocalPlayer(), nullptr) << "no player to look over";
    for (int i = 0; i < 20; ++i) game.Update(kFrame);

    const Frame noon = DrawAt(game, 0.5f, "noon");
    const Frame dusk = DrawAt(game, 0.75f, "dusk");
    const Frame midnight = DrawAt(game, 0.0f, "midnight");
    ASSERT_TRUE(noon.Valid() && dusk.Valid() && midnight.Valid());
    const Rgb noonSky = Mean(noon, kSky), duskSky = Mean(dusk, kSky), nightSky = Mean(midnight, kSky);
    const Rgb noonGround = Mean(noon, kGround), nightGround = Mean(midnight, kGround);
    // Noon: a blue sky over lit ground. Dusk: a reddened sky. Midnight: a
    // dark blue sky over ground lit by the moon alone.
    EXPECT_GT(noonSky.b, 150) << ToString(noonSky);
    EXPECT_GT(duskSky.r, duskSky.g + 20) << ToString(duskSky);
    EXPECT_LT(Luma(nightSky), Luma(noonSky) / 3) << ToString(nightSky) << " against " << ToString(noonSky);
    EXPECT_GE(nightSky.b, nightSky.r) << ToString(nightSky);
    EXPECT_LT(Luma(nightGround), Luma(noonGround) * 2 / 3)
        << ToString(nightGround) << " against " << ToString(noonGround);

    // Hurt at noon: the shake the hit gave the camera becomes static over
    // the whole picture, grainy where the noon sky was smooth.
    const Vector3 from{1.0f, 0.0f, 0.0f};
    g_GameCamera.AddShake(60, &from);
    const Frame hurt = DrawAt(game, 0.5f, "hurt");
    ASSERT_TRUE(hurt.Valid());
    EXPECT_EQ(g_GameCamera.shake, 0.0f) << "the shake was spent";
    int differing = 0;
    for (int y = kSky.y; y < kSky.Bottom(); ++y)
        for (int x = kSky.x; x < kSky.Right(); ++x)
            if (!Near(hurt.At(x, y), noon.At(x, y), 24)) ++differing;
    if (BackEndIsD3D9() && RunningUnderWine())
        std::printf("no static to see: Wine's HLSL compiler builds no post-effect program\n");
    else
        EXPECT_GT(differing, kSky.w * kSky.h / 3) << "no static over the sky";
    // The HUD is drawn over the static, as white as ever.
    const int whiteAtNoon = Count(noon, kSlotTexts, White);
    EXPECT_GT(whiteAtNoon, 30) << "no slot texts at noon";
    EXPECT_GE(Count(hurt, kSlotTexts, White), whiteAtNoon * 4 / 5) << "the HUD's texts faded under the static";
}

}  // namespace
