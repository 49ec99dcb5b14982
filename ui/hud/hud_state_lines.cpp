// The HUD's value lines: what the player is shown, in the HUD's own words.
#include "ui/hud/hud_state_lines.h"

#include <string>

#include "core/sys/state_lines.h"
#include "ui/hud/game_ui.h"
#include "world/game_camera.h"
#include "world/soldier.h"
#include "world/world.h"

namespace {

const char* ModeName(int mode) {
    switch (mode) {
        case CGameUI::kModePlaying: return "playing";
        case CGameUI::kModePause: return "pause";
        case CGameUI::kModeGameOver: return "game over";
        case CGameUI::kModeNothing: return "nothing";
        case CGameUI::kModeEnding: return "ending";
        default: return "unknown";
    }
}

// Without a local player the slots show nothing.
std::string Shown(const std::string& text) { return text.empty() ? "none" : text; }

}  // namespace

void ReportHudState(const CGameUI& ui, const World* world) {
    if (!StateLinesOn()) return;
    ReportState("mode", ModeName(ui.GetMode()));
    ReportState("scores", ui.IsScoreTableShown() ? "shown" : "hidden");
    ReportState("view", g_GameCamera.viewMode == kViewFirstPerson ? "first person" : "third person");
    const HudStatusTexts& texts = ui.GetStatusTexts();
    ReportState("health", Shown(texts.health));
    ReportState("grenades", Shown(texts.grenades));
    ReportState("ammo", Shown(texts.ammo));
    // What the ammunition shown must have gone down by.
    const Soldier* local = world ? world->GetLocalPlayer() : nullptr;
    ReportState("rounds", local ? std::to_string(local->roundsSent) : "none");
}
