#pragma once
// What a screen asks the world to play: the level file, the game type and
// the campaign's mission and profile. The world keeps a copy.
#include <string>

enum GameType { kGameObjective = 0, kGameSlayer = 1, kGameFlag = 2 };

struct LevelDescriptor {
    std::string levelPath;
    std::string extraName;
    int gameType = kGameObjective;
    int missionIndex = 0;
    float missionValue = 0.0f;
    int profileIndex = 0;
    float reserved = 0.0f;
};
