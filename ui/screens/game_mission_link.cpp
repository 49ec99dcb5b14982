/*
 * Carries out the requests of mission scripts by passing them on to the global game camera, the
 * world, the input state and the screen stack. Its own state is a single world pointer, and the
 * methods that use it check it for null first, then report failure or zero, or do nothing.
 * Soldiers are looked up anew on each call, so no pointer to one is kept between calls.
 */
#include "ui/screens/game_mission_link.h"

#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/screens/screen_stack.h"
#include "platform/renderer.h"
#include "ui/screens/campaign.h"
#include "world/game_camera.h"
#include "world/soldier.h"
#include "world/world.h"

void GameMissionLink::UpdateGameCamera(float dt) { g_GameCamera.Update(dt); }

void GameMissionLink::SetPlayerControl(bool on) { g_GameCamera.SetPlayerControl(on); }

// On false both outputs are left as they were, so the caller must test the result before reading
// them.
bool GameMissionLink::GetPlayerPose(Vector3* position, Vector3* heading) {
    const Soldier* player = world ? world->GetLocalPlayer() : nullptr;
    if (!player) return false;
    *position = player->motion.position;
    *heading = player->motion.heading;
    return true;
}

int GameMissionLink::CountLivingSoldiers(int side) {
    // The sign is checked before the cast, since -1 would turn into a huge unsigned index.
    const std::vector<Soldier*>* list = world && side >= 0 ? world->GetSideSoldiers(static_cast<unsigned>(side)) : nullptr;
    if (!list) return 0;
    int living = 0;
    for (const Soldier* soldier : *list) living += soldier->health > 0.0f ? 1 : 0;
    return living;
}

// Side 0 is taken as the player's team; the player's own soldier is skipped and keeps its control.
void GameMissionLink::HoldPlayerTeam() {
    std::vector<Soldier*>* team = world ? world->GetSideSoldiers(0) : nullptr;
    if (!team) return;
    const Soldier* player = world->GetLocalPlayer();
    for (Soldier* soldier : *team)
        if (soldier != player) soldier->SetControllable(false);
}

void GameMissionLink::StopPlayerAnimations() {
    if (Soldier* player = world ? world->GetLocalPlayer() : nullptr) player->animation.StopAll();
}

bool GameMissionLink::RespawnSoldier(const Vector3& position, int side, int type) {
    return world && world->RespawnSoldier(&position, side, type);
}

bool GameMissionLink::IsKeyDown(int key) { return InputIsKeyDown(key); }

bool GameMissionLink::IsKeyPressed(int key) { return InputIsKeyPressed(key); }

void GameMissionLink::CentreCursor() {
    if (const Setup* setup = GfxGetSetup()) InputSetCursorPosition(setup->width / 2, setup->height / 2, false, false);
}

void GameMissionLink::ShowCampaignMissions(int profileIndex, int gameType) {
    ReplaceScreens(new CCampaign(CCampaign::kPageMissions, profileIndex, gameType));
}
