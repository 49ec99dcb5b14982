/*
 * Runs the top screen through its passes and lets a screen switch screens while its own Update is
 * still on the call stack. A pop therefore only moves the pointer to a second list, which is
 * emptied at the end of the update pass or at shutdown. A push raises a flag that turns the next
 * update into a short fixed step without time scaling or statistics. An update pass that begins
 * with an empty stack clears the running flag.
 */
#include "core/screens/screen_stack.h"

#include "core/debug/debug_pane.h"
#include "core/screens/screen.h"
#include "core/screens/screen_fps.h"
#include "core/sys/app_state.h"
#include "core/sys/state_lines.h"
#include "core/sys/threads.h"
#include "platform/renderer.h"

std::list<CScreen*> g_ScreenStack;
std::list<CScreen*> g_PoppedScreens;
std::vector<ScreenStat> g_ScreenStats;
float g_LastFrameTime = 0.0f;

namespace {

bool g_JustPushed = false;
bool g_CallbacksRegistered = false;
bool g_StatsClosed = false;

// Screens that report the same name share one entry. The time added is the capped one, before the
// debug switches scale it.
void GatherStats(float dt) {
    const std::string name = g_ScreenStack.front()->GetName();
    for (ScreenStat& stat : g_ScreenStats) {
        if (stat.name == name) {
            stat.frames += 1;
            stat.seconds += dt;
            return;
        }
    }
    ScreenStat stat;
    stat.name = name;
    stat.frames = 1;
    stat.seconds = dt;
    g_ScreenStats.push_back(stat);
}

// The top screen and its page, for the end-to-end checks.
void ReportTopScreen() {
    if (!StateLinesOn() || g_ScreenStack.empty()) return;
    CScreen* top = g_ScreenStack.front();
    const int page = top->GetPage();
    ReportState("screen", top->GetName() + (page >= 0 ? " page " + std::to_string(page) : std::string()));
}

}  // namespace

void PushScreen(CScreen* screen) {
    // Tried again on each push until it succeeds, because the drawing object may be handed in
    // after the first screen. Even a push of null makes the attempt.
    if (!g_CallbacksRegistered) g_CallbacksRegistered = RegisterScreenDeviceCallbacks();
    if (!screen) return;
    if (!g_ScreenStack.empty()) g_ScreenStack.front()->Leave();
    g_ScreenStack.push_front(screen);
    screen->Enter();
    // One flag serves the whole stack: two pushes between updates still give a single short step,
    // to whichever screen is on top by then.
    g_JustPushed = true;
}

void PopScreen() {
    if (g_ScreenStack.empty()) return;
    CScreen* top = g_ScreenStack.front();
    top->Leave();
    g_PoppedScreens.push_back(top);
    // The screen uncovered here gets no call; Enter belongs to pushes.
    g_ScreenStack.pop_front();
}

void ReplaceScreens(CScreen* screen) {
    while (!g_ScreenStack.empty()) PopScreen();
    // With null the stack stays empty, and the next update pass ends the main loop.
    PushScreen(screen);
}

void PopAllScreens() {
    while (!g_ScreenStack.empty()) PopScreen();
    // ReplaceScreens empties the stack without setting this, so statistics go on after a
    // replacement.
    g_StatsClosed = true;
}

void DeletePoppedScreens() {
    while (!g_PoppedScreens.empty()) {
        CScreen* screen = g_PoppedScreens.front();
        // Unlinked before the delete, so a destructor that pops another screen merely gives this
        // loop one more turn.
        g_PoppedScreens.pop_front();
        delete screen;
    }
}

void UpdateScreens(float dt) {
    UpdateFpsLabel(dt);

    if (g_ScreenStack.empty()) {
        DeletePoppedScreens();
        g_AppRunning = false;
        return;
    }

    // After a stall of 2 s the screen sees 0.25 s, while the label above was given the full time.
    if (dt > kMaxScreenFrameTime) dt = kMaxScreenFrameTime;

    if (g_JustPushed) {
        // The first update of a new screen gets a fixed small step, however
        // long its construction took.
        g_JustPushed = false;
        g_ScreenStack.front()->Update(kFirstUpdateTime);
    } else {
        g_LastFrameTime = dt;
        if (DebugPane* pane = g_DebugPane.load(std::memory_order_acquire)) pane->Update(dt);

        // With Time off the screen is still updated, by 0 s. Fast and Slow together cancel out:
        // 0.1 becomes 0.4, then 0.1 again.
        float scaled = DebugStateOn(DebugState::Time) ? dt : 0.0f;
        if (DebugStateOn(DebugState::Fast)) scaled *= 4.0f;
        if (DebugStateOn(DebugState::Slow)) scaled *= 0.25f;

        if (DebugStateOn(DebugState::Update)) g_ScreenStack.front()->Update(scaled);

        // The top after the update, which may be a screen it just pushed.
        if (!g_StatsClosed && !g_ScreenStack.empty()) GatherStats(dt);
    }
    ReportTopScreen();

    DeletePoppedScreens();
}

void RenderScreens() {
    ScopedLock lock(g_RenderLock);
    const bool wireframe = DebugStateOn(DebugState::Wireframe);
    if (wireframe) {
        GfxClear(0, true, false, false, 0);
        GfxSetEnabled(kRenderCapWireframe, true);
    }
    if (DebugStateOn(DebugState::Draw) && !g_ScreenStack.empty()) g_ScreenStack.front()->Render();
    // Switched off before the debug pane draws, so that wireframe affects the screen alone.
    if (wireframe) GfxSetEnabled(kRenderCapWireframe, false);
    if (FpsLabelExists()) PrepareFpsLabelPass();
    if (DebugPane* pane = g_DebugPane.load(std::memory_order_acquire)) pane->Draw();
}

void PreRenderScreens() {
    ScopedLock lock(g_RenderLock);
    if (DebugStateOn(DebugState::Draw) && !g_ScreenStack.empty()) g_ScreenStack.front()->PreRender();
}

void NotifyScreensDisplayChanged() {
    // A handler must not pop its own screen, as that would invalidate the iterator this loop
    // stands on.
    for (CScreen* screen : g_ScreenStack) screen->OnDisplayChanged();
}

void ShutdownScreens() {
    PopAllScreens();
    DeletePoppedScreens();
    DeleteFpsLabel();
}

void ResetScreenStackState() {
    g_ScreenStack.clear();
    g_PoppedScreens.clear();
    g_ScreenStats.clear();
    g_LastFrameTime = 0.0f;
    g_JustPushed = false;
    g_CallbacksRegistered = false;
    g_StatsClosed = false;
    DeleteFpsLabel();
    ResetFpsHistory();
}

std::string GetCurrentScreenName() {
    if (g_ScreenStack.empty()) return "none";
    return g_ScreenStack.front()->GetName();
}
