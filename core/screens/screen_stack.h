#pragma once
// The screen stack: the live screens, top first, and the three per-frame
// passes the main loop runs over the top screen. Main thread only.
//
// Screens switch themselves from their own Update, so a popped screen is
// kept alive until the end of the update pass that popped it (or, for pops
// outside the pass, the next pass or ShutdownScreens).
#include <list>
#include <string>
#include <vector>

class CScreen;

// Front element is the top screen.
extern std::list<CScreen*> g_ScreenStack;
// Popped since the last update pass, in pop order; deleted by
// DeletePoppedScreens.
extern std::list<CScreen*> g_PoppedScreens;

// Frames and seconds spent on each screen, by name. Nothing reads them.
struct ScreenStat {
    std::string name;
    int frames = 0;
    float seconds = 0.0f;
};
extern std::vector<ScreenStat> g_ScreenStats;

// The capped frame time of the last regular update (seconds).
extern float g_LastFrameTime;

// Largest frame time handed to the screens, and the time of the first
// update after a push.
constexpr float kMaxScreenFrameTime = 0.25f;
constexpr float kFirstUpdateTime = 0.001f;

void PushScreen(CScreen* screen);  // null is ignored
void PopScreen();                  // empty stack: nothing
void ReplaceScreens(CScreen* screen);
void PopAllScreens();

// The update pass, once per frame; with an empty stack it ends the main
// loop (g_AppRunning := false).
void UpdateScreens(float dt);
// The draw pass, inside a begun frame; takes the render lock.
void RenderScreens();
// The pre-draw pass, every frame before the frame begins; takes the render
// lock.
void PreRenderScreens();
// OnDisplayChanged on every stacked screen, top first.
void NotifyScreensDisplayChanged();
void DeletePoppedScreens();
// Program end: pop and delete every screen, then the frame-rate label.
void ShutdownScreens();
// The top screen's name, or "none".
std::string GetCurrentScreenName();

// Back to the state of process start: no screens (none deleted), no
// statistics, flags cleared, no frame-rate label. For tests.
void ResetScreenStackState();
