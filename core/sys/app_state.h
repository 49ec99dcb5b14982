#pragma once
// Process-wide state of the game window and the main loop, kept by the entry
// point and read by input and the screen stack. Main thread only.

struct PlatformWindow;

// The main loop's run flag: set on entry, cleared by a failed start-up step,
// by the quit message, by a fatal graphics error and by the screen stack's
// update pass when it finds no screen.
extern bool g_AppRunning;
// True while the game window is the active window (the window procedure
// keeps it); the mouse is not polled while it is false.
extern bool g_AppActive;
// The game window; null before it exists and after the main loop.
extern PlatformWindow* g_MainWindow;
// The instance handle given to the entry point (HINSTANCE on Windows, null
// elsewhere), stored once the window exists.
extern void* g_AppInstance;
