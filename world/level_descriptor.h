#pragma once
// The record a game starts with: which level, which game type and mission,
// and the profile it is played for. The game screen copies it whole into
// its world; the mission scripts read the game type, mission and value.
#include <string>

enum GameType : int {
    kGameTypeObjective = 0,  // the campaign missions
    kGameTypeSlayer = 1,
    kGameTypeFlag = 2,
};

struct LevelDescriptor {
    std::string levelPath;  // "data\levels\..."
    std::string extraName;
    int gameType = kGameTypeObjective;
    int missionIndex = 0;
    // Slayer: the time limit on the world's game clock (30ths of a second).
    float missionValue = 0.0f;
    int profileIndex = -1;  // -1: no profile
    float reserved = 0.0f;
};
