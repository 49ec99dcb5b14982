#pragma once
// The game logic above the world for one running game: the four scripted
// campaign missions (fade in, dialogue, play until the goal, fade out,
// unlock the next mission), the Slayer respawns and time limit, and the
// music playlist. The game screen owns one, attaches it and calls Update
// once a frame after the world's step. Main thread only.
#include <list>
#include <string>
#include <vector>

#include "core/math/vector.h"
#include "world/mission_link.h"

class CameraPair;
class World;

// The key codes of the developer shortcuts.
constexpr int kMissionCompleteKey = 37;  // K
constexpr int kSlayerEndKey = 35;        // H

// Where the mission prompts fire.
extern const Vector3 kMission0PromptPoint;
constexpr float kMission0PromptRadius = 7.0f;
struct MissionBox {
    float minX, maxX, minY, maxY, maxZ;
    bool Contains(const Vector3& p) const { return p.x > minX && p.x < maxX && p.y > minY && p.y < maxY && p.z < maxZ; }
};
extern const MissionBox kMission2GoalArea;
extern const Vector3 kMission1ReinforcementCentre;

// The counter of mission 1: "n / 10" of the side-0 soldiers besides the player.
std::string SoldierCounterText(int livingSoldiers);

class MissionScript {
public:
    struct PendingRespawn {
        float timeLeft;
        Vector3 position;
        int side;
    };

    MissionScript();
    ~MissionScript();
    MissionScript(const MissionScript&) = delete;
    MissionScript& operator=(const MissionScript&) = delete;

    void Attach(World* world, MissionHud* hud, CameraPair* cameras, MissionLink* link);
    void Reset();
    void Update(float dt);
    bool TickTimer(float dt);
    void SetTimer(float seconds);
    void CompleteMission();
    void DrawSoldierCounter(float alpha);
    void UpdateMusic();
    void UpdateMission0(float dt);
    void UpdateMission1(float dt);
    void UpdateMission2(float dt);
    void UpdateMission3(float dt);
    void UpdateSlayer(float dt);

    int GetStep() const { return step; }
    float GetTimer() const { return timer; }
    const std::vector<std::string>& GetPlaylist() const { return playlist; }
    int GetMusicIndex() const { return musicIndex; }
    const std::vector<bool>& GetPromptsShown() const { return promptShown; }
    const std::list<PendingRespawn>& GetPendingRespawns() const { return pendingRespawns; }

private:
    using GoalTest = bool (MissionScript::*)(float dt);
    // The steps the four missions share; goal is the mission's test in the
    // play step.
    void RunSteps(float dt, int missionIndex, GoalTest goal);
    void PlaceCameraOverShoulder();
    void RunMission0Prompts();
    bool EnemiesDefeated(float dt);
    bool ArmyRaised(float dt);
    bool GoalAreaReached(float dt);

    CameraPair* cameras = nullptr;
    World* world = nullptr;
    MissionHud* hud = nullptr;
    int step = 0;
    float timer = 0.0f;
    float counterAlpha = 0.0f;
    float reinforceTimer = 0.0f;
    int musicIndex = 0;
    std::vector<std::string> playlist;
    std::vector<bool> promptShown;
    std::list<PendingRespawn> pendingRespawns;
    MissionLink* link = nullptr;
};
