// The game window on Win32: the calls the game's window code names, made as
// they are. The game's procedure is reached through one native procedure,
// since the game's handler speaks in the platform seam's types.
#include <windows.h>

#include <cstring>

#include "platform/window.h"

// Wraps the Win32 window and message calls, with an HWND cast to the opaque window pointer.
// Registering the class stores the game's procedure, and the native procedure forwards messages to
// it. Messages come out of the queue by PlatformPeekMessage and go back through translate and
// dispatch, which leads to that procedure again. Message numbers, activation kinds, commands and
// keys pass through untranslated, so these assertions stop the build if a constant of the seam
// differs from the Windows one.
static_assert(kMsgCreate == WM_CREATE && kMsgDestroy == WM_DESTROY && kMsgActivate == WM_ACTIVATE &&
                  kMsgPaint == WM_PAINT && kMsgClose == WM_CLOSE && kMsgQuit == WM_QUIT &&
                  kMsgKeyDown == WM_KEYDOWN && kMsgKeyUp == WM_KEYUP && kMsgChar == WM_CHAR &&
                  kMsgSysKeyDown == WM_SYSKEYDOWN && kMsgSysKeyUp == WM_SYSKEYUP &&
                  kMsgSysCommand == WM_SYSCOMMAND && kMsgMouseMove == WM_MOUSEMOVE,
              "message numbers are the Windows ones");
static_assert(kActivateInactive == WA_INACTIVE && kActivateActive == WA_ACTIVE &&
                  kActivateClickActive == WA_CLICKACTIVE,
              "activation kinds are the Windows ones");
static_assert(kScSize == SC_SIZE && kScMove == SC_MOVE && kScMinimize == SC_MINIMIZE &&
                  kScMaximize == SC_MAXIMIZE && kScClose == SC_CLOSE && kScVScroll == SC_VSCROLL &&
                  kScHScroll == SC_HSCROLL && kScKeyMenu == SC_KEYMENU && kScRestore == SC_RESTORE &&
                  kScScreenSave == SC_SCREENSAVE && kScHotKey == SC_HOTKEY &&
                  kScMonitorPower == SC_MONITORPOWER && kScContextHelp == SC_CONTEXTHELP,
              "system commands are the Windows ones");
static_assert(kVkBack == VK_BACK && kVkReturn == VK_RETURN && kVkPrior == VK_PRIOR &&
                  kVkNext == VK_NEXT && kVkEnd == VK_END && kVkHome == VK_HOME &&
                  kVkLeft == VK_LEFT && kVkUp == VK_UP && kVkRight == VK_RIGHT &&
                  kVkDown == VK_DOWN && kVkInsert == VK_INSERT && kVkDelete == VK_DELETE &&
                  kVkF4 == VK_F4 && kVkMenu == VK_MENU,
              "virtual keys are the Windows ones");
// PlatformPeekMessage copies a whole MSG into this array, and a smaller array would be overrun.
static_assert(sizeof(MSG) <= sizeof(PlatformMessage::native), "room for the native message");

namespace {

// One window class per process: the game's.
PlatformWindowProc g_proc = nullptr;
// Remembers the class last asked for, so that PlatformGetProcessPriority answers without asking
// Windows.
PlatformPriorityClass g_priority = kPriorityNormal;

PlatformWindow* Handle(HWND hwnd) { return reinterpret_cast<PlatformWindow*>(hwnd); }
HWND Native(PlatformWindow* window) { return reinterpret_cast<HWND>(window); }

// Windows calls this from dispatch and also directly, inside calls such as CreateWindowExA. With
// no game procedure stored, messages get the default handling.
LRESULT CALLBACK NativeWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!g_proc) return DefWindowProcA(hwnd, message, wParam, lParam);
    return g_proc(Handle(hwnd), message, wParam, lParam);
}

// Meaningful only for a message filled by PlatformPeekMessage; one built by hand has no MSG in its
// native bytes.
const MSG& NativeMessage(const PlatformMessage& m) {
    return *reinterpret_cast<const MSG*>(m.native);
}

}  // namespace

void* PlatformWindowNativeHandle(PlatformWindow* window) { return window; }

bool PlatformRegisterWindowClass(void* instance, const char* className, PlatformWindowProc proc) {
    // Stored before any window of the class exists, because creation already sends messages.
    g_proc = proc;
    WNDCLASSA wc;
    std::memset(&wc, 0, sizeof(wc));
    wc.style = CS_CLASSDC;
    wc.lpfnWndProc = NativeWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = static_cast<HINSTANCE>(instance);
    wc.hIcon = nullptr;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // With no background brush Windows does not erase the window, so what the game draws is not
    // preceded by a flash of colour.
    wc.hbrBackground = nullptr;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = className;
    return RegisterClassA(&wc) != 0;
}

PlatformWindow* PlatformCreateWindow(void* instance, const char* className, const char* title,
                                     int x, int y, int width, int height) {
    // The game's procedure receives kMsgCreate before this call returns, so it runs before the
    // caller has the handle. A popup has no frame, so width and height are those of the drawing
    // area.
    HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, className, title, WS_POPUP, x, y, width, height,
                                nullptr, nullptr, static_cast<HINSTANCE>(instance), nullptr);
    return Handle(hwnd);
}

void PlatformShowWindow(PlatformWindow* window) { ShowWindow(Native(window), SW_SHOW); }

// Never waits: false means the queue is empty. The null window filter also lets in thread messages
// such as kMsgQuit, which belong to no window.
bool PlatformPeekMessage(PlatformMessage* out) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    *out = PlatformMessage();
    out->window = Handle(msg.hwnd);
    out->message = msg.message;
    out->wParam = msg.wParam;
    out->lParam = msg.lParam;
    // The native copy also keeps the time and cursor point, which the fields above lack, for
    // translate and dispatch to use.
    std::memcpy(out->native, &msg, sizeof(msg));
    return true;
}

// Call before PlatformDispatchMessage. For a key press that makes a character, it posts a kMsgChar
// that a later peek returns.
void PlatformTranslateMessage(const PlatformMessage& m) { TranslateMessage(&NativeMessage(m)); }

std::intptr_t PlatformDispatchMessage(const PlatformMessage& m) {
    return DispatchMessageA(&NativeMessage(m));
}

std::intptr_t PlatformDefWindowProc(PlatformWindow* window, unsigned message,
                                    std::uintptr_t wParam, std::intptr_t lParam) {
    return DefWindowProcA(Native(window), message, wParam, lParam);
}

void PlatformPostQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

// Marks the whole client area as painted. While any of it stays invalid, Windows keeps producing
// kMsgPaint.
void PlatformValidateWindow(PlatformWindow* window) { ValidateRect(Native(window), nullptr); }

void PlatformMessageBox(PlatformWindow* owner, const char* text, const char* caption) {
    MessageBoxA(Native(owner), text, caption, MB_OK);
}

// Windows keeps a counter, not a switch: the cursor shows while it is 0 or more. The new count is
// returned, and two hides need two shows.
int PlatformShowCursor(bool show) { return ShowCursor(show ? TRUE : FALSE); }

void PlatformSetProcessPriority(PlatformPriorityClass priority) {
    DWORD cls = NORMAL_PRIORITY_CLASS;
    switch (priority) {
        case kPriorityIdle: cls = IDLE_PRIORITY_CLASS; break;
        case kPriorityBelowNormal: cls = BELOW_NORMAL_PRIORITY_CLASS; break;
        case kPriorityNormal: cls = NORMAL_PRIORITY_CLASS; break;
        case kPriorityAboveNormal: cls = ABOVE_NORMAL_PRIORITY_CLASS; break;
    }
    SetPriorityClass(GetCurrentProcess(), cls);
    g_priority = priority;
}

PlatformPriorityClass PlatformGetProcessPriority() { return g_priority; }

void PlatformReleaseWindows() {}
