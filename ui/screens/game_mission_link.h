#pragma once
// What the mission scripts reach outside the world, as the game screen
// provides it: the game camera, the soldiers, the keyboard and the screens.
#include "world/mission_link.h"

class World;

class GameMissionLink : public MissionLink {
public:
    explicit GameMissionLink(World* world) : world(world) {}

    void UpdateGameCamera(float dt) override;
    void SetPlayerControl(bool on) override;
    bool GetPlayerPose(Vector3* position, Vector3* heading) override;
    int CountLivingSoldiers(int side) override;
    void HoldPlayerTeam() override;
    void StopPlayerAnimations() override;
    bool RespawnSoldier(const Vector3& position, int side, int type) override;
    bool IsKeyDown(int key) override;
    bool IsKeyPressed(int key) override;
    void CentreCursor() override;
    void ShowCampaignMissions(int profileIndex, int gameType) override;

private:
    World* world;
};
