#pragma once
// The game window and its messages. The game keeps the Windows model on
// every platform: one window procedure receives numbered messages with two
// parameters, the main loop takes one message at a time from the queue, and
// what the procedure does not handle goes to the default procedure (which on
// Windows is DefWindowProcA and elsewhere behaves the same for the messages
// the game sends it: Alt+F4 and the window manager's close end in
// kMsgDestroy).
#include <cstdint>

// An opaque window handle (HWND on Windows, SDL_Window* on Linux).
struct PlatformWindow;

// The native handle behind a window, for platform code only.
void* PlatformWindowNativeHandle(PlatformWindow* window);

// Message numbers, with the values of the Windows messages they stand for.
enum PlatformMessageId : unsigned {
    kMsgNull = 0x0000,
    kMsgCreate = 0x0001,      // WM_CREATE
    kMsgDestroy = 0x0002,     // WM_DESTROY
    kMsgActivate = 0x0006,    // WM_ACTIVATE: low word of wParam kActivate*
    kMsgPaint = 0x000F,       // WM_PAINT
    kMsgClose = 0x0010,       // WM_CLOSE
    kMsgQuit = 0x0012,        // WM_QUIT: wParam is the exit code
    kMsgKeyDown = 0x0100,     // WM_KEYDOWN: wParam virtual key, lParam bit 24 extended key
    kMsgKeyUp = 0x0101,       // WM_KEYUP
    kMsgChar = 0x0102,        // WM_CHAR: wParam the character
    kMsgSysKeyDown = 0x0104,  // WM_SYSKEYDOWN: a key pressed while Alt is held, or F10
    kMsgSysKeyUp = 0x0105,    // WM_SYSKEYUP
    kMsgSysCommand = 0x0112,  // WM_SYSCOMMAND: wParam kSc*
    kMsgMouseMove = 0x0200,   // WM_MOUSEMOVE: lParam x in the low, y in the high 16 bits
};

// Low word of kMsgActivate's wParam (WA_*).
enum PlatformActivateKind : unsigned {
    kActivateInactive = 0,
    kActivateActive = 1,
    kActivateClickActive = 2,
};

// kMsgSysCommand's wParam (SC_*).
enum PlatformSysCommand : unsigned {
    kScSize = 0xF000,
    kScMove = 0xF010,
    kScMinimize = 0xF020,
    kScMaximize = 0xF030,
    kScNextWindow = 0xF040,
    kScPrevWindow = 0xF050,
    kScClose = 0xF060,
    kScVScroll = 0xF070,
    kScHScroll = 0xF080,
    kScMouseMenu = 0xF090,
    kScKeyMenu = 0xF100,
    kScRestore = 0xF120,
    kScTaskList = 0xF130,
    kScScreenSave = 0xF140,
    kScHotKey = 0xF150,
    kScMonitorPower = 0xF170,
    kScContextHelp = 0xF180,
};

// Virtual-key codes (VK_*) that the key messages carry on every platform.
enum PlatformVirtualKey : unsigned {
    kVkBack = 0x08,
    kVkTab = 0x09,
    kVkReturn = 0x0D,
    kVkShift = 0x10,
    kVkControl = 0x11,
    kVkMenu = 0x12,  // Alt
    kVkEscape = 0x1B,
    kVkSpace = 0x20,
    kVkPrior = 0x21,  // Page Up
    kVkNext = 0x22,   // Page Down
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkLeft = 0x25,
    kVkUp = 0x26,
    kVkRight = 0x27,
    kVkDown = 0x28,
    kVkInsert = 0x2D,
    kVkDelete = 0x2E,
    // '0'..'9' and 'A'..'Z' are their ASCII codes.
    kVkF1 = 0x70,
    kVkF4 = 0x73,
    kVkF10 = 0x79,
    kVkF12 = 0x7B,
};

// Bit 24 of a key message's lParam: the key is one of the extended keys (the
// cursor block, not the number-pad copies).
constexpr std::intptr_t kKeyExtendedBit = std::intptr_t(1) << 24;
// Bit 29 of a key message's lParam: Alt was held.
constexpr std::intptr_t kKeyAltBit = std::intptr_t(1) << 29;

// One message taken from the queue.
struct PlatformMessage {
    PlatformWindow* window = nullptr;  // null for a thread message (kMsgQuit)
    unsigned message = kMsgNull;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    // The platform's own record of the message, for translate and dispatch.
    alignas(8) unsigned char native[64] = {};
};

// The window procedure: (window, message, wParam, lParam) -> result.
using PlatformWindowProc = std::intptr_t (*)(PlatformWindow* window, unsigned message,
                                             std::uintptr_t wParam, std::intptr_t lParam);

// Registers the window class: class style CS_CLASSDC, the procedure, no
// extra bytes, no icon, the arrow cursor, no background brush, no menu.
// False when registration fails.
bool PlatformRegisterWindowClass(void* instance, const char* className, PlatformWindowProc proc);

// Creates a borderless top-most window of a registered class (extended
// style WS_EX_TOPMOST, style WS_POPUP) at (x, y) with the given size; the
// window is hidden until shown. Null on failure. The procedure receives
// kMsgCreate before this returns.
PlatformWindow* PlatformCreateWindow(void* instance, const char* className, const char* title,
                                     int x, int y, int width, int height);

// ShowWindow (SW_SHOW).
void PlatformShowWindow(PlatformWindow* window);

// PeekMessageA for any window and any message, with PM_REMOVE: true when a
// message was taken. Never waits.
bool PlatformPeekMessage(PlatformMessage* out);
// TranslateMessage: key messages may post character messages.
void PlatformTranslateMessage(const PlatformMessage& message);
// DispatchMessageA: hands the message to its window's procedure.
std::intptr_t PlatformDispatchMessage(const PlatformMessage& message);
// DefWindowProcA: the default handling of a message the game leaves alone.
std::intptr_t PlatformDefWindowProc(PlatformWindow* window, unsigned message,
                                    std::uintptr_t wParam, std::intptr_t lParam);
// PostQuitMessage: the queue's next message is kMsgQuit with this code.
void PlatformPostQuitMessage(int exitCode);
// ValidateRect over the whole client area.
void PlatformValidateWindow(PlatformWindow* window);

// MessageBoxA with MB_OK, owned by the window (may be null); returns when
// the player dismisses it.
void PlatformMessageBox(PlatformWindow* owner, const char* text, const char* caption);

// ShowCursor: shows or hides the system cursor over the game's windows;
// returns the new display count (shown while it is 0 or more).
int PlatformShowCursor(bool show);

// Process priority classes (SetPriorityClass on the current process).
enum PlatformPriorityClass : int {
    kPriorityIdle,
    kPriorityBelowNormal,
    kPriorityNormal,
    kPriorityAboveNormal,
};
// Best effort; on Linux the class is only recorded (lowering the nice value
// could not be undone without privileges).
void PlatformSetProcessPriority(PlatformPriorityClass priority);
// The class last set (kPriorityNormal before any change).
PlatformPriorityClass PlatformGetProcessPriority();

// Releases what the window layer still holds at process end (Linux: the
// windows and the video subsystem; Windows: nothing, the system does it).
void PlatformReleaseWindows();
