// The rules of each mission: prompts and goals of the four campaign
// missions, the reinforcements of the second, the Slayer respawns and time
// limit, and the soldier counter.
#include <cstdio>

#include "core/math/random.h"
#include "core/math/vector.h"
#include "gfx/text_label.h"
#include "platform/renderer.h"
#include "world/mission_script.h"
#include "world/world.h"
#include "world/world_records.h"

const Vector3 kMission0PromptPoint{144.4f, -40.01f, 11.09f};
const MissionBox kMission2GoalArea{-85.25f, 100.75f, -190.0f, -64.0f, -42.0f};
const Vector3 kMission1ReinforcementCentre{-2.23f, -26.86f, 100.0f};

namespace {

// Soldier types of the reinforcements, picked at random.
const int kReinforcementTypes[] = {2, 4, 0, 1};
constexpr float kReinforcementInterval = 10.0f;
constexpr int kArmyGoal = 11;
constexpr int kPlayerSide = 0;
constexpr int kEnemySide = 1;

}  // namespace

// Shows one less than the living, against a goal of 10: 0 and 1 living both give "0 / 10", 5 give
// "4 / 10", and 11 or more give "10 / 10". The counter thus fills exactly when ArmyRaised reaches
// its goal of 11.
std::string SoldierCounterText(int living) {
    int shown = 0;
    if (living > kArmyGoal) shown = kArmyGoal - 1;
    else if (living >= 1) shown = living - 1;
    char text[32];
    std::snprintf(text, sizeof(text), "%d / %d", shown, kArmyGoal - 1);
    return text;
}

// The goal test of missions 0 and 3. The unnamed time step is there to fit the signature RunSteps
// calls. Without a link the answer is false, so a missing link does not count as a victory.
bool MissionScript::EnemiesDefeated(float) {
    return link != nullptr && link->CountLivingSoldiers(kEnemySide) == 0;
}

// Nothing happens until RunSteps gives promptShown its 4 slots at the end of the introduction,
// which also keeps the indices below in range. Each slot is set as its lines are queued, so a
// prompt comes once per Reset.
void MissionScript::RunMission0Prompts() {
    if (promptShown.size() < 4) return;
    if (!promptShown[0] && world->campaignKills != nullptr && *world->campaignKills > 0) {
        promptShown[0] = true;
        world->QueueDialogueLine(2.0f, "Nice Kill Soldier.", nullptr);
        world->QueueDialogueLine(4.0f, "Pick up the pieces to create new soldiers.", nullptr);
    }
    Vector3 position, heading;
    // The pose is asked for only while the prompt is still due, and position is read only after
    // GetPlayerPose has succeeded. Both sides of the comparison are squared, which saves a square
    // root.
    if (!promptShown[2] && link != nullptr && link->GetPlayerPose(&position, &heading) &&
        Vector3DistanceSquared(position, kMission0PromptPoint) < kMission0PromptRadius * kMission0PromptRadius) {
        promptShown[2] = true;
        world->QueueDialogueLine(3.0f, "This is it! Flush them all out!", nullptr);
    }
    const std::vector<Soldier*>* team = world->GetSideSoldiers(kPlayerSide);
    if (!promptShown[3] && team != nullptr && team->size() >= 4) {
        promptShown[3] = true;
        world->QueueDialogueLine(5.0f, "Keep building your soldiers. You will need the reinforcements", nullptr);
    }
}

// The shortcut works only below step 6, and setting 6 afterwards makes RunSteps idle, so the
// mission is completed once. The prompts run before the steps, so they first see their slots in
// the update after the introduction ends.
void MissionScript::UpdateMission0(float dt) {
    if (world == nullptr) return;
    // The developer shortcut is looked at from the first update on.
    if (step < 6 && link != nullptr && link->IsKeyDown(kMissionCompleteKey)) {
        CompleteMission();
        step = 6;
        return;
    }
    RunMission0Prompts();
    RunSteps(dt, 0, &MissionScript::EnemiesDefeated);
}

// Tops up the enemies and tests the player's army in the same call. Below a difficulty of 0.5 one
// living enemy is enough, from 0.5 on it takes two. The timer runs only while there are fewer, and
// keeps its value when the number recovers.
bool MissionScript::ArmyRaised(float dt) {
    if (link == nullptr) return false;
    const int wanted = world->GetBotDifficulty() >= 0.5f ? 2 : 1;
    if (link->CountLivingSoldiers(kEnemySide) < wanted) {
        reinforceTimer += dt;
        if (reinforceTimer > kReinforcementInterval) {
            // The difference of two draws spreads the spot to both sides of the centre: 0.75 and
            // 0.25 give an offset of 10, so x becomes 7.77.
            const float r1 = RandomUnit(), r2 = RandomUnit(), r3 = RandomUnit(), r4 = RandomUnit();
            const Vector3 at{20.0f * (r1 - r2) + kMission1ReinforcementCentre.x,
                             20.0f * (r3 - r4) + kMission1ReinforcementCentre.y, kMission1ReinforcementCentre.z};
            // One soldier comes per interval. The 4 is the length of kReinforcementTypes and has
            // to change with it. The timer restarts whatever RespawnSoldier returns.
            link->RespawnSoldier(at, kEnemySide, kReinforcementTypes[RandomInt() % 4]);
            reinforceTimer = 0.0f;
        }
    }
    return link->CountLivingSoldiers(kPlayerSide) >= kArmyGoal;
}

void MissionScript::UpdateMission1(float dt) {
    if (world != nullptr) RunSteps(dt, 1, &MissionScript::ArmyRaised);
}

// Works in two phases: entering the area sets the prompt slot and queues the line, and from then
// on the player's position no longer matters.
bool MissionScript::GoalAreaReached(float dt) {
    Vector3 position, heading;
    if (!promptShown.empty() && !promptShown[0] && link != nullptr && link->GetPlayerPose(&position, &heading) &&
        kMission2GoalArea.Contains(position)) {
        world->QueueDialogueLine(4.0f, "You made it, well just let the other soldiers handle the rest.", nullptr);
        promptShown[0] = true;
        world->SetUnitsActive(true);
    }
    if (promptShown.empty() || !promptShown[0]) return false;
    // The step machine leaves the timer at 0, so unless SetTimer was called this passes at the
    // first positive dt, and the wait is for the dialogue to end.
    const bool timeUp = TickTimer(dt);
    return timeUp && !world->dialogue.IsActive();
}

void MissionScript::UpdateMission2(float dt) {
    if (world != nullptr) RunSteps(dt, 2, &MissionScript::GoalAreaReached);
}

void MissionScript::UpdateMission3(float dt) {
    if (world != nullptr) RunSteps(dt, 3, &MissionScript::EnemiesDefeated);
}

// Pending respawns count as living, so a side that is wiped out gets one entry and not a new one
// each update. The countdown follows in the same call: an interval of 5 with a dt of 0.1 already
// stands at 4.9 afterwards.
void MissionScript::UpdateSlayer(float dt) {
    if (world == nullptr) return;
    for (int side = 0; side < world->GetSideCount(); ++side) {
        int count = link != nullptr ? link->CountLivingSoldiers(side) : 0;
        for (const PendingRespawn& p : pendingRespawns)
            if (p.side == side) ++count;
        // A level without spawn records: the side waits for the end of
        // the game.
        if (count != 0 || world->spawns.empty()) continue;
        // The record is drawn from the whole list and supplies only the delay and the first point;
        // the side comes from the loop. The check for an empty list above also prevents a division
        // by zero.
        const SpawnRecord* record = world->spawns[static_cast<size_t>(RandomInt()) % world->spawns.size()];
        const Vector3 at = record->points.empty() ? Vector3{0.0f, 0.0f, 0.0f} : record->points.front();
        pendingRespawns.push_back(PendingRespawn{record->interval, at, side});
        if (side == kPlayerSide && hud != nullptr) hud->ToggleScoreTable(2.5f);
    }
    for (auto it = pendingRespawns.begin(); it != pendingRespawns.end();) {
        it->timeLeft -= dt;
        if (it->timeLeft < 0.0f) {
            if (link != nullptr) link->RespawnSoldier(it->position, it->side, 0);
            // erase returns the entry after the removed one, so the iterator moves on only in the
            // other branch.
            it = pendingRespawns.erase(it);
        } else {
            ++it;
        }
    }
    if (hud == nullptr) return;
    // The key ends the game in any HUD mode, but the clock does so only while playing, so it does
    // not override a pause or an ending already shown.
    if (link != nullptr && link->IsKeyPressed(kSlayerEndKey)) hud->SetMode(kHudEnding);
    else if (hud->GetMode() == kHudPlaying && world->gameClock >= world->descriptor.missionValue)
        hud->SetMode(kHudEnding);
}

// The alpha is stored as given, even when nothing is drawn, and limited to 0 to 1 only for the
// colour.
void MissionScript::DrawSoldierCounter(float alpha) {
    counterAlpha = alpha;
    if (world == nullptr || world->descriptor.gameType != kGameTypeObjective || world->descriptor.missionIndex != 1)
        return;
    const int living = link != nullptr ? link->CountLivingSoldiers(kPlayerSide) : 0;
    const Setup* setup = GfxGetSetup();
    if (setup == nullptr) return;
    const float a = counterAlpha < 0.0f ? 0.0f : (counterAlpha > 1.0f ? 1.0f : counterAlpha);
    // Alpha goes into the top byte over white: 0.5 gives 127, so the colour is 0x7FFFFFFF. Without
    // the limit above, a larger value would overflow that byte.
    const uint32_t colour = (static_cast<uint32_t>(a * 255.0f) << 24) | 0x00FFFFFFu;
    DrawText(SoldierCounterText(living), 0.9f * static_cast<float>(setup->width),
             0.5f * static_cast<float>(setup->height), colour, 24.0f, g_UiFontFace);
}
