// The game's entry point: start-up, the main loop, shutdown.
#include <string>

#include "app/app.h"
#include "app/app_internal.h"
#include "app/main_loop.h"
#include "audio/sound_manager.h"
#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/screens/screen_stack.h"
#include "core/settings/settings.h"
#include "core/sys/startup.h"
#include "core/sys/system_info.h"
#include "core_draw/core_drawing.h"
#include "platform/renderer.h"
#include "platform/window.h"
#include "ui/screens/title_intro.h"

void* g_EntryInstance = nullptr;

namespace {

FirstScreenFactory g_firstScreenFactory = nullptr;

// The start-up once the window exists. Leaves g_AppRunning false when a
// step fails that the game cannot run without.
void StartUp(PlatformWindow* window) {
    PlatformShowWindow(window);
    AddGameFonts();

    // Without a sound device the game runs silent.
    SoundManager::Init(window);

    Setup setup;
    setup.adapter = 0;
    setup.fullScreen = true;
    setup.colour32 = true;
    GetResolutionSize(&setup.width, &setup.height);
    setup.extraBackBuffer = false;
    setup.vertexProcessing = 1;
    setup.multithreaded = true;
    setup.vsync = true;
    setup.stencilWanted = true;

    std::string warnings;
    if (GfxCheckRequirements(&setup.vertexProcessing, &warnings)) {
        PlatformMessageBox(window, warnings.c_str(), "warning");
    }
    // The warning box already said that Direct3D 9 is required.
    if (IsDirect3DMissing()) {
        g_AppRunning = false;
        return;
    }

    g_AppRunning = GfxInit(window, &setup);
    if (!g_AppRunning) {
        PlatformMessageBox(window, "Graphics init failed.\n _error.txt may contain details.",
                           "error");
        return;
    }

    // Without a keyboard the game ends silently.
    g_AppRunning = InputInitKeyboard(g_AppInstance, window, false);
    if (!g_AppRunning) return;
    // Without a mouse it goes on.
    InputInitMouse(window, setup.fullScreen);

    LoadStartupData();
    PushScreen(g_firstScreenFactory ? g_firstScreenFactory() : new CTitleIntro());
    PlatformShowCursor(false);
}

void ShutDown() {
    PlatformSetProcessPriority(GetWindowsVersion() > 5 ? kPriorityAboveNormal : kPriorityNormal);
    g_MainWindow = nullptr;
    ShutdownScreens();
    ShutdownApplication();
    InputReleaseKeyboard();
    InputReleaseMouse();
    GfxShutdown();
    SoundManager::Shutdown();
    PlatformShowCursor(true);
}

}  // namespace

void SetFirstScreenFactory(FirstScreenFactory factory) { g_firstScreenFactory = factory; }

int GameMain(void* instance) {
    // Seeds the random generator from the millisecond clock, once, before
    // anything draws a number.
    InitRandomAndFileDialogs();
    g_EntryInstance = instance;
    g_AppActive = true;
    // Before the console, the mouse and the first screen are made.
    InstallCoreDrawing();

    g_AppRunning = true;
    LoadSettings();

    PlatformWindow* window = CreateMainWindow();
    if (!window) {
        g_AppRunning = false;
        PlatformReleaseWindows();
        return 1;
    }
    g_MainWindow = window;
    g_AppInstance = instance;

    StartUp(window);

    MainLoopState loop;
    StartMainLoop(&loop);
    if (g_AppRunning) RunMainLoop(&loop);

    ShutDown();
    PlatformReleaseWindows();
    return loop.exitCode;
}
