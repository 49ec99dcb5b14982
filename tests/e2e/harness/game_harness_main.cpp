// The game started straight on the game screen, for the end-to-end checks:
// the same program as the game's, but its first screen plays a level (a
// Slayer game on KORRIN_HARNESS_LEVEL, else data\levels\land02.txt).
#include <cstdlib>

#include "core/app/app.h"
#include "ui/screens/game.h"
#include "world/level_descriptor.h"

namespace {

CScreen* StartOnGameScreen() {
    LevelDescriptor descriptor;
    const char* level = std::getenv("KORRIN_HARNESS_LEVEL");
    descriptor.levelPath = level && *level ? level : CGame::kDefaultLevel;
    descriptor.gameType = kGameTypeSlayer;
    descriptor.missionValue = 9000.0f;  // five minutes
    descriptor.profileIndex = -1;
    return new CGame(&descriptor);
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
