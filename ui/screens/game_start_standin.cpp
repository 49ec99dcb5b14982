// Stand-in for the game screen until it exists: it names the level and the
// mission the campaign chose and goes back to the missions page on Esc.
#include <string>

#include "core/input/keyboard.h"
#include "core/math/color.h"
#include "core/screens/screen.h"
#include "core/screens/screen_stack.h"
#include "gfx/renderer.h"
#include "gfx/text_label.h"
#include "gfx/viewport.h"
#include "ui/screens/campaign.h"
#include "ui/screens/game_start.h"
#include "world/level_descriptor.h"

namespace {

constexpr int kKeyEscape = 1;

class StandInGameScreen : public CScreen {
public:
    explicit StandInGameScreen(const LevelDescriptor& level) : m_level(level) {}

    void Update(float) override {
        if (InputIsKeyPressed(kKeyEscape))
            ReplaceScreens(new CCampaign(CCampaign::kPageMissions, m_level.profileIndex, m_level.gameType));
    }
    void Render() override {
        GfxClear(ColorBytesToPacked(0, 0, 0, 255), true, true, true, 0);
        SetFullScreenOrtho2D();
        const uint32_t white = ColorBytesToPacked(255, 255, 255, 255);
        DrawText("Level " + m_level.levelPath, 60.0f, 60.0f, white, 24, g_UiFontFace);
        DrawText("The game screen is not part of this build yet. Press Esc to return.", 60.0f, 100.0f, white, 24,
                 g_UiFontFace);
    }
    std::string GetName() override { return "CGame"; }

private:
    LevelDescriptor m_level;
};

}  // namespace

CScreen* CreateGameScreen(const LevelDescriptor& descriptor) { return new StandInGameScreen(descriptor); }
