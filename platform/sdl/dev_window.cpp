// The game window on SDL2. SDL's events become the numbered messages of the
// window model (platform/window.h); this file is the only one that takes
// events off SDL's queue. The default procedure behaves as Windows' does for
// the messages the game leaves alone: Alt+F4 becomes a close command, a close
// command a close message, and a close message destroys the window, which
// sends the destroy message. There is no window manager under a virtual
// display, so nothing else would turn Alt+F4 into a close. When the display
// goes away (display_watch.h), every window is destroyed and the quit
// message carries kDisplayLostExitCode; nothing here talks to SDL's video
// side after that.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/common/key_characters.h"
#include "platform/sdl/display_watch.h"
#include "platform/window.h"

namespace {

struct WindowClass {
    std::string name;
    PlatformWindowProc proc = nullptr;
};

struct WindowRecord {
    SDL_Window* sdl = nullptr;
    PlatformWindowProc proc = nullptr;
    bool destroyed = false;  // hidden, gets no more messages; freed at process end
};

std::vector<WindowClass> g_classes;
std::vector<WindowRecord> g_windows;
std::deque<PlatformMessage> g_queue;
bool g_quitPosted = false;
int g_quitCode = 0;
bool g_lossHandled = false;
bool g_videoStarted = false;
int g_cursorCount = 0;
PlatformPriorityClass g_priority = kPriorityNormal;

PlatformWindow* Handle(SDL_Window* sdl) { return reinterpret_cast<PlatformWindow*>(sdl); }

WindowRecord* FindWindow(PlatformWindow* window) {
    for (WindowRecord& record : g_windows) {
        if (Handle(record.sdl) == window) return &record;
    }
    return nullptr;
}

WindowRecord* FindLiveWindow(Uint32 sdlWindowId) {
    SDL_Window* sdl = SDL_GetWindowFromID(sdlWindowId);
    for (WindowRecord& record : g_windows) {
        if (record.sdl == sdl && !record.destroyed) return &record;
    }
    return nullptr;
}

// SendMessage: straight into the procedure.
std::intptr_t Send(PlatformWindow* window, unsigned message, std::uintptr_t wParam,
                   std::intptr_t lParam) {
    WindowRecord* record = FindWindow(window);
    if (!record || record->destroyed || !record->proc) return 0;
    return record->proc(window, message, wParam, lParam);
}

void Post(PlatformWindow* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    PlatformMessage m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    g_queue.push_back(m);
}

// DestroyWindow: the procedure gets the destroy message, then the window is
// hidden. The SDL window itself stays until PlatformReleaseWindows, so a GL
// context made on it can still be released during the shutdown.
void DestroyWindow(PlatformWindow* window) {
    WindowRecord* record = FindWindow(window);
    if (!record || record->destroyed) return;
    if (record->proc) record->proc(window, kMsgDestroy, 0, 0);
    record->destroyed = true;
    // SDL waits for the server to confirm the hide: never on a lost display.
    if (!DisplayLost()) SDL_HideWindow(record->sdl);
}

struct KeyInfo {
    unsigned vk;
    bool extended;
};

// The virtual key of an SDL key, as Windows reports it on a US layout.
KeyInfo VirtualKey(const SDL_Keysym& key) {
    const SDL_Keycode code = key.sym;
    if (code >= SDLK_a && code <= SDLK_z) return {unsigned('A' + (code - SDLK_a)), false};
    if (code >= SDLK_0 && code <= SDLK_9) return {unsigned('0' + (code - SDLK_0)), false};
    if (code >= SDLK_F1 && code <= SDLK_F12) return {unsigned(kVkF1 + (code - SDLK_F1)), false};
    const bool numLock = (key.mod & KMOD_NUM) != 0;
    switch (code) {
        case SDLK_BACKSPACE: return {kVkBack, false};
        case SDLK_TAB: return {kVkTab, false};
        case SDLK_RETURN: return {kVkReturn, false};
        case SDLK_KP_ENTER: return {kVkReturn, true};
        case SDLK_ESCAPE: return {kVkEscape, false};
        case SDLK_SPACE: return {kVkSpace, false};
        case SDLK_PAGEUP: return {kVkPrior, true};
        case SDLK_PAGEDOWN: return {kVkNext, true};
        case SDLK_END: return {kVkEnd, true};
        case SDLK_HOME: return {kVkHome, true};
        case SDLK_LEFT: return {kVkLeft, true};
        case SDLK_UP: return {kVkUp, true};
        case SDLK_RIGHT: return {kVkRight, true};
        case SDLK_DOWN: return {kVkDown, true};
        case SDLK_INSERT: return {kVkInsert, true};
        case SDLK_DELETE: return {kVkDelete, true};
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return {kVkShift, false};
        case SDLK_LCTRL: return {kVkControl, false};
        case SDLK_RCTRL: return {kVkControl, true};
        case SDLK_LALT: return {kVkMenu, false};
        case SDLK_RALT: return {kVkMenu, true};
        // The number pad: digits with Num Lock, else the cursor keys without
        // the extended bit.
        case SDLK_KP_0: return numLock ? KeyInfo{0x60, false} : KeyInfo{kVkInsert, false};
        case SDLK_KP_1: return numLock ? KeyInfo{0x61, false} : KeyInfo{kVkEnd, false};
        case SDLK_KP_2: return numLock ? KeyInfo{0x62, false} : KeyInfo{kVkDown, false};
        case SDLK_KP_3: return numLock ? KeyInfo{0x63, false} : KeyInfo{kVkNext, false};
        case SDLK_KP_4: return numLock ? KeyInfo{0x64, false} : KeyInfo{kVkLeft, false};
        case SDLK_KP_5: return {0x65, false};
        case SDLK_KP_6: return numLock ? KeyInfo{0x66, false} : KeyInfo{kVkRight, false};
        case SDLK_KP_7: return numLock ? KeyInfo{0x67, false} : KeyInfo{kVkHome, false};
        case SDLK_KP_8: return numLock ? KeyInfo{0x68, false} : KeyInfo{kVkUp, false};
        case SDLK_KP_9: return numLock ? KeyInfo{0x69, false} : KeyInfo{kVkPrior, false};
        case SDLK_KP_PERIOD: return numLock ? KeyInfo{0x6E, false} : KeyInfo{kVkDelete, false};
        default: return {0, false};
    }
}

void QueueKey(const SDL_KeyboardEvent& e) {
    WindowRecord* record = FindLiveWindow(e.windowID);
    if (!record) return;
    const KeyInfo key = VirtualKey(e.keysym);
    if (key.vk == 0) return;
    const bool down = e.type == SDL_KEYDOWN;
    const bool alt = (e.keysym.mod & KMOD_ALT) != 0;
    std::intptr_t lParam = 1;  // repeat count
    if (key.extended) lParam |= kKeyExtendedBit;
    if (alt) lParam |= kKeyAltBit;
    if (!down || e.repeat) lParam |= std::intptr_t(1) << 30;
    if (!down) lParam |= std::intptr_t(1) << 31;
    // Windows sends keys pressed with Alt, Alt itself and F10 as system keys.
    const bool system = alt || key.vk == kVkMenu || key.vk == kVkF10;
    unsigned message;
    if (down) {
        message = system ? kMsgSysKeyDown : kMsgKeyDown;
    } else {
        message = system ? kMsgSysKeyUp : kMsgKeyUp;
    }
    Post(Handle(record->sdl), message, key.vk, lParam);
}

void QueueText(const SDL_TextInputEvent& e) {
    WindowRecord* record = FindLiveWindow(e.windowID);
    if (!record) return;
    // With the left Alt held Windows makes system characters, which the game
    // never reads.
    if (SDL_GetModState() & KMOD_LALT) return;
    // Plain ASCII only: other characters would collide with the editing
    // codes the typed-character queue uses for its top byte values.
    for (const char* p = e.text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c <= 0x7E) Post(Handle(record->sdl), kMsgChar, c, 1);
    }
}

void QueueMouseMove(const SDL_MouseMotionEvent& e) {
    WindowRecord* record = FindLiveWindow(e.windowID);
    if (!record) return;
    std::uintptr_t keys = 0;
    if (e.state & SDL_BUTTON_LMASK) keys |= 0x0001;
    if (e.state & SDL_BUTTON_RMASK) keys |= 0x0002;
    if (e.state & SDL_BUTTON_MMASK) keys |= 0x0010;
    const SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) keys |= 0x0004;
    if (mod & KMOD_CTRL) keys |= 0x0008;
    const std::intptr_t lParam =
        std::intptr_t(std::uint16_t(e.x)) | (std::intptr_t(std::uint16_t(e.y)) << 16);
    Post(Handle(record->sdl), kMsgMouseMove, keys, lParam);
}

void QueueWindowEvent(const SDL_WindowEvent& e) {
    WindowRecord* record = FindLiveWindow(e.windowID);
    if (!record) return;
    PlatformWindow* window = Handle(record->sdl);
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: Post(window, kMsgActivate, kActivateActive, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Post(window, kMsgActivate, kActivateInactive, 0); break;
        case SDL_WINDOWEVENT_EXPOSED: Post(window, kMsgPaint, 0, 0); break;
        case SDL_WINDOWEVENT_CLOSE: Post(window, kMsgSysCommand, kScClose, 0); break;
        default: break;
    }
}

// A quit request from outside (the last window closed, or an interrupt
// signal): every live window gets the close command.
void QueueQuitRequest() {
    for (WindowRecord& record : g_windows) {
        if (!record.destroyed) Post(Handle(record.sdl), kMsgSysCommand, kScClose, 0);
    }
}

// The display is gone: the windows went with it, as a destroyed window's
// procedure sees it, and the program ends with the lost display's code.
void EndForLostDisplay() {
    if (g_lossHandled) return;
    g_lossHandled = true;
    for (size_t i = 0; i < g_windows.size(); ++i) {
        if (!g_windows[i].destroyed) DestroyWindow(Handle(g_windows[i].sdl));
    }
    g_quitPosted = true;
    g_quitCode = kDisplayLostExitCode;
}

void PumpEvents() {
    if (!g_videoStarted) return;
    if (DisplayLost()) {
        EndForLostDisplay();
        return;
    }
    SDL_Event e;
    while (!DisplayLost() && SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: QueueKey(e.key); break;
            case SDL_TEXTINPUT: QueueText(e.text); break;
            case SDL_MOUSEMOTION: QueueMouseMove(e.motion); break;
            case SDL_WINDOWEVENT: QueueWindowEvent(e.window); break;
            case SDL_QUIT: QueueQuitRequest(); break;
            default: break;
        }
    }
    // The poll itself can be what finds the connection gone.
    if (DisplayLost()) EndForLostDisplay();
}

}  // namespace

void* PlatformWindowNativeHandle(PlatformWindow* window) { return window; }

bool PlatformRegisterWindowClass(void* /*instance*/, const char* className,
                                 PlatformWindowProc proc) {
    if (!className || !*className || !proc) return false;
    for (const WindowClass& c : g_classes) {
        if (c.name == className) return false;  // already registered, as RegisterClassA
    }
    g_classes.push_back({className, proc});
    return true;
}

PlatformWindow* PlatformCreateWindow(void* /*instance*/, const char* className, const char* title,
                                     int x, int y, int width, int height) {
    const WindowClass* cls = nullptr;
    for (const WindowClass& c : g_classes) {
        if (className && c.name == className) cls = &c;
    }
    if (!cls) return nullptr;
    if (!g_videoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
            return nullptr;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!VideoDriverShowsWindows(driver, std::getenv("SDL_VIDEODRIVER"))) {
            std::fprintf(stderr, "SDL video: no display to show the window on (only the \"%s\" driver started)\n",
                         driver ? driver : "");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
        g_videoStarted = true;
    }
    // The frame buffer the OpenGL back end asks for; on X11 the visual is
    // chosen when the window is made.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                         SDL_WINDOW_HIDDEN;
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
    if (!sdl) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        return nullptr;
    }
    WatchDisplayOf(sdl);
    WindowRecord record;
    record.sdl = sdl;
    record.proc = cls->proc;
    g_windows.push_back(record);
    SDL_StartTextInput();
    PlatformWindow* window = Handle(sdl);
    Send(window, kMsgCreate, 0, 0);
    return window;
}

void PlatformShowWindow(PlatformWindow* window) {
    WindowRecord* record = FindWindow(window);
    if (!record || record->destroyed || DisplayLost()) return;
    SDL_ShowWindow(record->sdl);
    SDL_RaiseWindow(record->sdl);
}

bool PlatformPeekMessage(PlatformMessage* out) {
    if ((g_queue.empty() && !g_quitPosted) || (DisplayLost() && !g_lossHandled)) PumpEvents();
    if (!g_queue.empty()) {
        *out = g_queue.front();
        g_queue.pop_front();
        return true;
    }
    if (g_quitPosted) {
        g_quitPosted = false;
        *out = PlatformMessage();
        out->message = kMsgQuit;
        out->wParam = static_cast<std::uintptr_t>(g_quitCode);
        return true;
    }
    return false;
}

void PlatformTranslateMessage(const PlatformMessage& m) {
    if (m.message != kMsgKeyDown) return;
    // TranslateMessage's characters for the keys that have no text event;
    // they come before anything else still queued.
    const unsigned c = TranslatedKeyCharacter(m.wParam);
    if (c == 0) return;
    PlatformMessage ch;
    ch.window = m.window;
    ch.message = kMsgChar;
    ch.wParam = c;
    ch.lParam = m.lParam;
    g_queue.push_front(ch);
}

std::intptr_t PlatformDispatchMessage(const PlatformMessage& m) {
    if (!m.window) return 0;
    return Send(m.window, m.message, m.wParam, m.lParam);
}

std::intptr_t PlatformDefWindowProc(PlatformWindow* window, unsigned message,
                                    std::uintptr_t wParam, std::intptr_t lParam) {
    switch (message) {
        case kMsgSysKeyDown:
            if (wParam == kVkF4 && (lParam & kKeyAltBit)) Send(window, kMsgSysCommand, kScClose, 0);
            return 0;
        case kMsgSysCommand:
            switch (wParam & 0xFFF0) {
                case kScClose: Send(window, kMsgClose, 0, 0); break;
                case kScMinimize:
                    if (WindowRecord* r = FindWindow(window); r && !DisplayLost()) SDL_MinimizeWindow(r->sdl);
                    break;
                case kScRestore:
                    if (WindowRecord* r = FindWindow(window); r && !DisplayLost()) SDL_RestoreWindow(r->sdl);
                    break;
                default: break;
            }
            return 0;
        case kMsgClose: DestroyWindow(window); return 0;
        default: return 0;
    }
}

void PlatformPostQuitMessage(int exitCode) {
    g_quitPosted = true;
    // The destroy handler posts 0, but a lost display is not a clean end.
    g_quitCode = DisplayLost() ? kDisplayLostExitCode : exitCode;
}

void PlatformValidateWindow(PlatformWindow* /*window*/) {}

void PlatformMessageBox(PlatformWindow* owner, const char* text, const char* caption) {
    WindowRecord* record = FindWindow(owner);
    SDL_Window* parent = record && !record->destroyed ? record->sdl : nullptr;
    if (DisplayLost() || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption ? caption : "",
                                 text ? text : "", parent) != 0) {
        // No way to show it: leave the text where a developer looks.
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    }
}

int PlatformShowCursor(bool show) {
    g_cursorCount += show ? 1 : -1;
    if (g_videoStarted && !DisplayLost()) SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCount;
}

void PlatformSetProcessPriority(PlatformPriorityClass priority) { g_priority = priority; }

PlatformPriorityClass PlatformGetProcessPriority() { return g_priority; }

void PlatformReleaseWindows() {
    // On a lost display SDL's windows and video side stay as they are: their
    // teardown would wait on the dead server, and closing SDL's second
    // connection to it would make Xlib end the process.
    const bool lost = DisplayLost();
    if (!lost) {
        for (WindowRecord& record : g_windows) SDL_DestroyWindow(record.sdl);
    }
    g_windows.clear();
    g_classes.clear();
    g_queue.clear();
    g_quitPosted = false;
    g_lossHandled = false;
    if (g_videoStarted && !lost) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_videoStarted = false;
}
