// The game window and its procedure.
#include "app/app.h"
#include "app/app_internal.h"
#include "core/input/mouse.h"
#include "core/input/typed_chars.h"
#include "core/screens/screen_stack.h"
#include "core/settings/settings.h"
#include "core/sys/system_info.h"
#include "platform/window.h"

namespace {

const char kWindowClassName[] = "TarvelWindowOfDoom";
const char kWindowTitle[] = "Tarvels";

}  // namespace

PlatformWindow* CreateMainWindow() {
    // The class has to exist before a window can be made from it. Either failure returns null, on
    // which GameMain exits with code 1.
    if (!PlatformRegisterWindowClass(g_EntryInstance, kWindowClassName, MainWindowProc)) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    // StartUp asks the same function for the graphics size, so window and picture agree.
    // LoadSettings must have run before this.
    GetResolutionSize(&width, &height);
    return PlatformCreateWindow(g_EntryInstance, kWindowClassName, kWindowTitle, 0, 0, width,
                                height);
}

std::intptr_t MainWindowProc(PlatformWindow* window, unsigned message, std::uintptr_t wParam,
                             std::intptr_t lParam) {
    // Character input gets the first look; a message it takes reaches neither the switch nor the
    // default handling.
    if (InputHandleCharMessage(window, message, wParam, lParam)) return 0;

    switch (message) {
        case kMsgCreate:
            return 0;

        case kMsgDestroy:
            PopAllScreens();
            // RunMainLoopIteration picks this up as the quit message and ends the loop with exit
            // code 0.
            PlatformPostQuitMessage(0);
            return 0;

        case kMsgActivate:
            // The low word holds the activation state; the high word tells whether the window is
            // minimised and would spoil the comparison.
            switch (wParam & 0xFFFF) {
                case kActivateActive:
                case kActivateClickActive:
                    g_AppActive = true;
                    PlatformSetProcessPriority(kPriorityNormal);
                    break;
                case kActivateInactive:
                    // The frame loop does not test this flag, so frames go on in the background at
                    // lower priority.
                    g_AppActive = false;
                    PlatformSetProcessPriority(GetWindowsVersion() > 5 ? kPriorityBelowNormal
                                                                       : kPriorityIdle);
                    break;
                default:
                    break;
            }
            return 0;

        case kMsgPaint:
            // Marks the window as painted without drawing, since frames do that. Otherwise Windows
            // would keep sending paint messages, and the main loop runs no frame while a message
            // waits.
            PlatformValidateWindow(window);
            return 0;

        case kMsgSysCommand:
            // Sizing, maximising, scrolling, the window menu, the screen
            // saver and the like are refused; closing, minimising, moving
            // and restoring get the default handling.
            switch (wParam) {
                case kScSize:
                case kScMaximize:
                case kScVScroll:
                case kScHScroll:
                case kScKeyMenu:
                case kScScreenSave:
                case kScHotKey:
                case kScMonitorPower:
                case kScContextHelp:
                    // Returning without the default procedure is what refuses the command.
                    return 0;
                default:
                    return PlatformDefWindowProc(window, message, wParam, lParam);
            }

        case kMsgMouseMove:
            // x is in the low word and y in the high word: 0x00640032 gives x 50 and y 100.
            InputSetWindowCursor(static_cast<int>(lParam & 0xFFFF),
                                 static_cast<int>((lParam >> 16) & 0xFFFF));
            return 0;

        default:
            return PlatformDefWindowProc(window, message, wParam, lParam);
    }
}
