// The game started straight on the game screen, for the end-to-end checks:
// the same program as the game's, but its first screen plays a level (a
// Slayer game on KORRIN_HARNESS_LEVEL, else data\levels\land02.txt, with a
// time limit of KORRIN_HARNESS_SECONDS, else five minutes). With
// KORRIN_HARNESS_TIME_OF_DAY (0..1, 0.5 noon) the day stands at that hour,
// for checks that read the scene's colours. When the game ends, one line
// tells the checks how it ended, on standard output and among the value
// lines (core/sys/state_lines.h) when those are on:
//   game over: winner side W; side 0 kills K deaths D score S; side 1 ...
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/sys/state_lines.h"
#include "ui/screens/game.h"
#include "world/level_descriptor.h"

namespace {

constexpr int kEndingMode = 4;

// The hour the day stands at, or below 0 when it turns as in the game.
float PinnedTimeOfDay() {
    const char* value = std::getenv("KORRIN_HARNESS_TIME_OF_DAY");
    if (!value || !*value) return -1.0f;
    const double t = std::atof(value);
    return t >= 0.0 && t < 1.0 ? static_cast<float>(t) : -1.0f;
}

class HarnessGame : public CGame {
public:
    using CGame::CGame;

    void Update(float dt) override {
        if (timeOfDay >= 0.0f) GetWorld().phase = timeOfDay;
        CGame::Update(dt);
        if (reported || GetUi().GetMode() != kEndingMode) return;
        reported = true;
        World& world = GetWorld();
        std::vector<int> ranking;
        world.GetSideRanking(&ranking);
        std::string line = "game over: winner side " + (ranking.empty() ? std::string("none") : std::to_string(ranking[0]));
        for (int side = 0; side < world.GetSideCount(); ++side)
            line += "; side " + std::to_string(side) + " kills " + std::to_string(world.GetKills(side)) + " deaths " +
                    std::to_string(world.GetDeaths(side)) + " score " + std::to_string(world.GetScore(side));
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        GetStateLines().Write(line);
    }

private:
    bool reported = false;
    const float timeOfDay = PinnedTimeOfDay();
};

CScreen* StartOnGameScreen() {
    LevelDescriptor descriptor;
    const char* level = std::getenv("KORRIN_HARNESS_LEVEL");
    descriptor.levelPath = level && *level ? level : CGame::kDefaultLevel;
    descriptor.gameType = kGameTypeSlayer;
    descriptor.missionValue = 9000.0f;  // five minutes
    if (const char* seconds = std::getenv("KORRIN_HARNESS_SECONDS"); seconds && std::atof(seconds) > 0.0)
        descriptor.missionValue = static_cast<float>(std::atof(seconds) * 30.0);
    descriptor.profileIndex = -1;
    return new HarnessGame(&descriptor);
}

int RunHarness(void* instance) {
    SetFirstScreenFactory(StartOnGameScreen);
    return GameMain(instance);
}

}  // namespace

#ifdef _WIN32
#include <windows.h>
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunHarness(instance); }
#else
int main() { return RunHarness(nullptr); }
#endif
