// The in-game HUD over an empty level with a local soldier: status slots
// with their rings, icons and texts (health, grenades, ammunition; slots of
// lost limbs crossed), the radar with the soldier's own blip, and the clock
// of a Slayer game; then the pause page over it. Saved as frames to look at.
#include <memory>
#include <string>

#include "ai/bot_director.h"
#include "ui/hud/game_ui.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_state.h"
#include "visual/visual_env.h"
#include "world/game_camera.h"
#include "world/soldier.h"
#include "world/world.h"

namespace {

bool Light(const Rgb& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool Greenish(const Rgb& p) { return p.g > p.r + 30 && p.g > 120; }

class HudVisualTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        world = std::make_unique<World>(nullptr, MakeBotDirector());
        world->descriptor.gameType = kGameTypeSlayer;
        world->descriptor.missionValue = 30.0f * 125.0f;  // 2:05 left
        soldier = std::make_unique<Soldier>(world.get(), 0);
        soldier->health = 87.0f;
        world->SetLocalPlayer(soldier.get());
        ui = std::make_unique<CGameUI>(world.get(), nullptr);
        g_GameCamera.SetHud(ui.get());
        g_GameCamera.SetWorld(world.get());
    }
    void TearDown() override {
        g_GameCamera.Reset();
        g_GameCamera.SetHud(nullptr);
        g_GameCamera.SetWorld(nullptr);
        ui.reset();
        world->SetLocalPlayer(nullptr);
        soldier.reset();
        world.reset();
        VisualTest::TearDown();
    }

    std::unique_ptr<World> world;
    std::unique_ptr<Soldier> soldier;
    std::unique_ptr<CGameUI> ui;
};

TEST_F(HudVisualTest, StatusSlotsRadarAndClock) {
    ui->Update(0.016f);
    ASSERT_EQ("87", ui->GetStatusTexts().health);
    ui->Render();
    const Frame f = Grab();
    ASSERT_TRUE(f.Valid());
    for (int slot = 0; slot < 3; ++slot) {
        const Vector3 p = ui->GetStatusSlotPosition(slot);
        // The ring around the slot, and its text below it.
        const Rect ring{int(p.x) - 30, int(p.y) - 30, 60, 60};
        EXPECT_GT(Count(f, ring, Greenish), 40) << "slot " << slot;
        const Rect text{int(p.x) - 30, int(p.y) + 28, 60, 22};
        EXPECT_GT(Count(f, text, Light), 8) << "slot " << slot << " text";
    }
    // The radar and the clock under it.
    const Widget* radar = ui->GetRegularMenu()->GetWidget(1);
    ASSERT_NE(nullptr, radar);
    const int rx = int(radar->GetX()), ry = int(radar->GetY());
    EXPECT_GT(Count(f, Rect{rx - 75, ry - 75, 150, 150}, Greenish), 100);
    EXPECT_GT(Count(f, Rect{rx - 20, ry + 68, 60, 22}, Light), 10);
}

TEST_F(HudVisualTest, PausePageOverTheHud) {
    ui->SetMode(CGameUI::kModePause);
    ui->GetOverlayMenu()->Update(0.3f);
    SetMenuAlpha(1.0f);
    ui->Render();
    const Frame f = Grab();
    ASSERT_TRUE(f.Valid());
    const Widget* resume = ui->GetOverlayMenu()->GetWidget(1);
    ASSERT_NE(nullptr, resume);
    const Rect button{int(resume->GetX()), int(resume->GetY()), int(resume->GetWidth()), int(resume->GetHeight())};
    EXPECT_GT(Count(f, button, Light), 20) << "the Resume button's text";
}

}  // namespace
