#pragma once
// The entry point: start-up, the game window and the first screen. Main
// thread only.
#include <cstdint>

#include "core/sys/app_state.h"

struct PlatformWindow;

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
