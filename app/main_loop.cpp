// The frame loop (see main_loop.h).
#include "app/main_loop.h"

#include "app/app.h"
#include "core/input/control_bindings.h"
#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/input/typed_chars.h"
#include "core/screens/screen_stack.h"
#include "core_draw/cursor_draw.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "platform/time.h"
#include "platform/window.h"

void StartMainLoop(MainLoopState* loop) {
    loop->lastFrameStart = PlatformQueryPerformanceCounter();
    loop->frequency = PlatformQueryPerformanceFrequency();
    loop->exitCode = 0;
}

void RunFrame(float dt) {
    PreRenderScreens();
    const bool begun = GfxBeginFrame(dt, true, true);
    if (begun) {
        RenderScreens();
        // The cursor comes after the screens so that it lies on top, and needs the 2D projection
        // set again whatever they left.
        SetFullScreenOrtho2D();
        InputDrawCursor();
        GfxEndScene();
        // Input is read after the draw and before the update that uses it.
        InputPollKeyboard();
        InputPollMouse(dt);
        g_ControlBindings.PollJoystick(dt);
        UpdateScreens(dt);
        // A typed character is seen by exactly one update.
        InputClearTypedChars();
        // The picture shown was drawn before this update, so its effects are first seen in the
        // next frame.
        GfxPresent();
    } else {
        UpdateScreens(dt);
    }
}

bool RunMainLoopIteration(MainLoopState* loop) {
    PlatformMessage message;
    if (PlatformPeekMessage(&message)) {
        if (message.message == kMsgQuit) {
            g_AppRunning = false;
            loop->exitCode = static_cast<int>(message.wParam);
        } else {
            PlatformTranslateMessage(message);
            PlatformDispatchMessage(message);
        }
        // One message per pass: while the queue is busy no frame runs, and the waiting time ends
        // up in the next frame's dt.
        return false;
    }
    if (GfxHasFatalError()) {
        g_AppRunning = false;
        return false;
    }
    bool ran = false;
    const std::int64_t now = PlatformQueryPerformanceCounter();
    const double elapsed =
        static_cast<double>(now - loop->lastFrameStart) / static_cast<double>(loop->frequency);
    // At 10,000,000 ticks per second, 5,000 ticks (0.0005 s) is too soon and 5,100 ticks runs a
    // frame.
    if (elapsed > kFrameTimeThreshold) {
        // Stores the time read before the frame, so the frame's own duration counts towards the
        // next dt, which has no upper limit here.
        loop->lastFrameStart = now;
        RunFrame(static_cast<float>(elapsed));
        ran = true;
    }
    PlatformSleep(0);
    return ran;
}

void RunMainLoop(MainLoopState* loop) {
    while (g_AppRunning) RunMainLoopIteration(loop);
}
