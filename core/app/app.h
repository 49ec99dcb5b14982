#pragma once
// Process-wide state of the entry point and the main loop. Everything here
// is touched by the main thread only.
#include <cstdint>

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

// The game's entry point, called by the platform's process entry; returns
// the process exit code.
int GameMain(void* instance);

class CScreen;
// The first screen the entry point pushes (the start screen when none is
// set). Test harness programs set another before calling GameMain.
using FirstScreenFactory = CScreen* (*)();
void SetFirstScreenFactory(FirstScreenFactory factory);

// Window procedure of the game window.
std::intptr_t MainWindowProc(PlatformWindow* window, unsigned message, std::uintptr_t wParam,
                             std::intptr_t lParam);

// Registers the window class and creates the game window at the origin with
// the settings' resolution size; null on failure.
PlatformWindow* CreateMainWindow();

// The start-up data load and its release at shutdown.
void LoadStartupData();
void ShutdownApplication();

// Adds the three game fonts (start-up, once the window is shown).
void AddGameFonts();
