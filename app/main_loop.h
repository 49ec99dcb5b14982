#pragma once
// The main loop: one window message at a time, and a frame whenever the
// queue is empty and more than the frame threshold has passed since the
// last frame started.
#include <cstdint>

// The single-precision value of 1/1982 s widened to double (not 0.0005):
// frames closer together than this are not run.
constexpr double kFrameTimeThreshold = 0.0005045408615842462;

struct MainLoopState {
    std::int64_t frequency = 1;       // performance-counter ticks per second
    std::int64_t lastFrameStart = 0;  // counter value at the start of the last frame
    int exitCode = 0;                 // the quit message's code, 0 when none ended the loop
};

// Reads the counter as the start of the first frame, then the frequency.
void StartMainLoop(MainLoopState* loop);

// One pass of the loop: a message is taken and dispatched (no frame, no
// sleep); else a fatal graphics error ends the loop; else a frame runs when
// its time has come, and the pass ends with Sleep(0). True when a frame ran.
bool RunMainLoopIteration(MainLoopState* loop);

// Passes until g_AppRunning turns false.
void RunMainLoop(MainLoopState* loop);

// One frame with dt seconds: pre-draw, then either the drawn frame with
// input polled, update and present, or (when the back end cannot begin a
// frame) the update alone.
void RunFrame(float dt);
