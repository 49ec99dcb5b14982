#pragma once
// A whole game of bots on a sample level, headless: the world on the null
// renderer over the game's data (unit tables, animations, soldier, weapon
// and object models, the land), the mission rules attached
// to a HUD that records its mode and a link that respawns through the
// world. The level's first soldier is the player's, who does nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "world/level_descriptor.h"
#include "world/mission_link.h"
#include "world/mission_script.h"
#include "world/recording_mission_hud.h"
#include "world/world.h"

// The soldiers and screens as the mission rules see them, over a real world.
class WorldMissionLink : public MissionLink {
public:
    explicit WorldMissionLink(World* w) : world(w) {}
    void UpdateGameCamera(float) override {}
    void SetPlayerControl(bool) override {}
    bool GetPlayerPose(Vector3*, Vector3*) override { return false; }
    int CountLivingSoldiers(int side) override;
    void HoldPlayerTeam() override {}
    void StopPlayerAnimations() override {}
    bool RespawnSoldier(const Vector3& position, int side, int type) override;
    bool IsKeyDown(int) override { return false; }
    bool IsKeyPressed(int) override { return false; }
    void CentreCursor() override {}
    void ShowCampaignMissions(int, int) override {}

    int respawns = 0;

private:
    World* world;
};

// What a game left behind, per side.
struct SideTally {
    int kills = 0, deaths = 0, teamKills = 0, score = 0;
};

class BotGameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the level for a game of the type with the limit (the
    // descriptor's mission value), on the game's data read in place; a
    // failure saying what is missing or does not load.
    ::testing::AssertionResult StartGame(const std::string& levelPath, int gameType, float missionValue);
    // World and mission steps of dt until the HUD ends the game or the
    // seconds run out; the seconds played.
    float Play(float seconds, float dt = 1.0f / 30.0f);
    std::vector<SideTally> Tally() const;

    std::unique_ptr<ScratchDir> scratch;
    std::unique_ptr<ScopedWorkingDir> workingDir;
    std::unique_ptr<World> world;
    std::unique_ptr<WorldMissionLink> link;
    RecordingMissionHud hud;
    MissionScript missions;
    int m_keptDifficulty = 0;
};
