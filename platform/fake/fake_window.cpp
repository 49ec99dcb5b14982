// The scripted window of the unit tests (see fake_window.h). Its default
// procedure follows the real ones: Alt+F4 sends the close command, the close
// command the close message, the close message destroys the window.
#include "platform/fake/fake_window.h"

#include <cstdio>
#include <deque>
#include <memory>

#include "platform/common/key_characters.h"

namespace {

// The record's own address, cast to PlatformWindow*, is the handle the code under test holds.
// Records stay in the list after destruction, until a reset, so an old handle is still recognised
// as a destroyed window.
struct FakeWindowRecord {
    PlatformWindowProc proc = nullptr;
    FakeWindowGeometry geometry;
    // Set once the procedure has handled kMsgDestroy; from then on Send returns 0 and queued
    // messages for the window are dropped.
    bool destroyed = false;
};

struct State {
    std::string className;
    PlatformWindowProc classProc = nullptr;
    // In creation order. The unique_ptr keeps each record's address, and so its handle, unchanged
    // when the vector grows.
    std::vector<std::unique_ptr<FakeWindowRecord>> windows;
    std::deque<PlatformMessage> queue;
    // Kept apart from the queue so that the quit message comes out only when the queue is empty.
    bool quitPosted = false;
    int quitCode = 0;
    bool failRegister = false;
    bool failCreate = false;
    int peekCount = 0;
    int cursorCount = 0;
    PlatformPriorityClass priority = kPriorityNormal;
    std::vector<std::string> trace;
    std::function<void(int)> peekHook;
    std::function<void(const std::string&)> traceHook;
};

State& S() {
    static State state;
    return state;
}

// The line is stored before the hook runs, so a hook that reads the trace already finds it there.
void Trace(const std::string& line) {
    S().trace.push_back(line);
    if (S().traceHook) {
        // Copy: the hook may replace itself.
        auto hook = S().traceHook;
        hook(line);
    }
}

// `width` is the least number of digits after "0x", padded with zeros: 0x112 at width 4 gives
// "0x0112", 0xf060 at width 1 gives "0xf060".
std::string Hex(std::uintptr_t value, int width) {
    char text[32];
    std::snprintf(text, sizeof(text), "0x%0*llx", width, static_cast<unsigned long long>(value));
    return text;
}

// Compares addresses only and never reads through the handle, so a null or unknown handle just
// gives null.
FakeWindowRecord* Find(PlatformWindow* window) {
    for (auto& record : S().windows) {
        if (reinterpret_cast<PlatformWindow*>(record.get()) == window) return record.get();
    }
    return nullptr;
}

PlatformWindow* LastWindow() {
    if (S().windows.empty()) return nullptr;
    return reinterpret_cast<PlatformWindow*>(S().windows.back().get());
}

// Calls the window's procedure directly, past the queue and without a trace line. An unknown or
// destroyed window gives 0.
std::intptr_t Send(PlatformWindow* window, unsigned message, std::uintptr_t wParam,
                   std::intptr_t lParam) {
    FakeWindowRecord* record = Find(window);
    if (!record || record->destroyed || !record->proc) return 0;
    return record->proc(window, message, wParam, lParam);
}

const char* PriorityName(PlatformPriorityClass priority) {
    switch (priority) {
        case kPriorityIdle: return "idle";
        case kPriorityBelowNormal: return "below-normal";
        case kPriorityNormal: return "normal";
        case kPriorityAboveNormal: return "above-normal";
    }
    return "?";
}

}  // namespace

// Assigns in place, so references to the state stay valid, while every window record is freed and
// its handle becomes unknown.
void FakeWindowReset() {
    S() = State();
}

void FakeWindowPostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    PlatformMessage m;
    m.window = LastWindow();  // null: resolved when taken
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    S().queue.push_back(m);
}

void FakeWindowPostAltF4() {
    FakeWindowPostMessage(kMsgSysKeyDown, kVkMenu, 1 | kKeyAltBit);
    FakeWindowPostMessage(kMsgSysKeyDown, kVkF4, 1 | kKeyAltBit);
}

int FakeWindowQueuedMessages() { return static_cast<int>(S().queue.size()); }

// Both switches stay in force for every call until set to false or reset.
void FakeWindowFailRegisterClass(bool fail) { S().failRegister = fail; }
void FakeWindowFailCreateWindow(bool fail) { S().failCreate = fail; }

void FakeWindowSetPeekHook(std::function<void(int)> hook) { S().peekHook = std::move(hook); }
int FakeWindowPeekCount() { return S().peekCount; }

const std::vector<std::string>& FakeWindowTrace() { return S().trace; }
void FakeWindowSetTraceHook(std::function<void(const std::string&)> hook) {
    S().traceHook = std::move(hook);
}

int FakeWindowCursorCount() { return S().cursorCount; }

bool FakeWindowExists() {
    // With no window created yet, Find gets null and both this and FakeWindowDestroyed return
    // false.
    FakeWindowRecord* record = Find(LastWindow());
    return record && !record->destroyed;
}

bool FakeWindowDestroyed() {
    FakeWindowRecord* record = Find(LastWindow());
    return record && record->destroyed;
}

FakeWindowGeometry FakeWindowLastCreated() {
    FakeWindowRecord* record = Find(LastWindow());
    return record ? record->geometry : FakeWindowGeometry();
}

// The platform seam.

void* PlatformWindowNativeHandle(PlatformWindow* window) { return window; }

bool PlatformRegisterWindowClass(void*, const char* className, PlatformWindowProc proc) {
    // Traced before the checks, so failed registrations show up too.
    Trace(std::string("RegisterClass ") + (className ? className : ""));
    if (S().failRegister || !className || !proc) return false;
    S().className = className;
    // One class is held at a time. Windows already created keep the procedure they copied from
    // here.
    S().classProc = proc;
    return true;
}

PlatformWindow* PlatformCreateWindow(void*, const char* className, const char* title, int x, int y,
                                     int width, int height) {
    Trace(std::string("CreateWindow ") + (className ? className : "") + " " + (title ? title : "") +
          " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
          std::to_string(height));
    if (S().failCreate || !className || S().className != className) return nullptr;
    auto record = std::make_unique<FakeWindowRecord>();
    record->proc = S().classProc;
    record->geometry = {className, title ? title : "", x, y, width, height};
    S().windows.push_back(std::move(record));
    PlatformWindow* window = LastWindow();
    // The record must be in the list by now, or Send would not find the window. The procedure's
    // result is ignored, so it cannot veto the creation.
    Send(window, kMsgCreate, 0, 0);
    return window;
}

void PlatformShowWindow(PlatformWindow* window) {
    if (Find(window)) Trace("ShowWindow");
}

bool PlatformPeekMessage(PlatformMessage* out) {
    State& s = S();
    // Runs before the count goes up and the queue is read: the first call passes 0, and a message
    // the hook posts can be returned by this same peek. The copy lets the hook replace itself.
    if (s.peekHook) {
        auto hook = s.peekHook;
        hook(s.peekCount);
    }
    ++s.peekCount;
    while (!s.queue.empty()) {
        PlatformMessage m = s.queue.front();
        s.queue.pop_front();
        // If there is still no window, Find returns null and the message is dropped.
        if (!m.window) m.window = LastWindow();
        FakeWindowRecord* record = Find(m.window);
        if (!record || record->destroyed) continue;  // a destroyed window's messages are dropped
        *out = m;
        return true;
    }
    // Clearing the flag delivers one quit message per post, not one on every later peek.
    if (s.quitPosted) {
        s.quitPosted = false;
        *out = PlatformMessage();
        out->message = kMsgQuit;
        out->wParam = static_cast<std::uintptr_t>(s.quitCode);
        return true;
    }
    return false;
}

void PlatformTranslateMessage(const PlatformMessage& m) {
    if (m.message != kMsgKeyDown) return;
    const unsigned c = TranslatedKeyCharacter(m.wParam);
    if (c == 0) return;
    PlatformMessage ch = m;
    ch.message = kMsgChar;
    ch.wParam = c;
    // Goes to the front so the character is taken before anything already queued: with a key-up
    // waiting, the order becomes character, key-up.
    S().queue.push_front(ch);
}

std::intptr_t PlatformDispatchMessage(const PlatformMessage& m) {
    Trace("Dispatch " + Hex(m.message, 4) + " " + Hex(m.wParam, 1));
    return Send(m.window, m.message, m.wParam, m.lParam);
}

// Each step goes back through Send, so the window's procedure sees every message and can stop the
// chain by not passing it on here. The whole chain runs inside one dispatch.
std::intptr_t PlatformDefWindowProc(PlatformWindow* window, unsigned message,
                                    std::uintptr_t wParam, std::intptr_t lParam) {
    Trace("DefWindowProc " + Hex(message, 4) + " " + Hex(wParam, 1));
    switch (message) {
        case kMsgSysKeyDown:
            if (wParam == kVkF4 && (lParam & kKeyAltBit)) Send(window, kMsgSysCommand, kScClose, 0);
            return 0;
        case kMsgSysCommand:
            // The low four bits are ignored: 0xF063 & 0xFFF0 is 0xF060.
            if ((wParam & 0xFFF0) == kScClose) Send(window, kMsgClose, 0, 0);
            return 0;
        case kMsgClose: {
            FakeWindowRecord* record = Find(window);
            if (!record || record->destroyed) return 0;
            Trace("DestroyWindow");
            // Must come before the flag is set, because Send skips destroyed windows and the
            // procedure would miss kMsgDestroy.
            Send(window, kMsgDestroy, 0, 0);
            record->destroyed = true;
            return 0;
        }
        default: return 0;
    }
}

void PlatformPostQuitMessage(int exitCode) {
    Trace("PostQuit " + std::to_string(exitCode));
    // Nothing is queued here; PlatformPeekMessage builds the message later. A second post before
    // then only replaces the exit code.
    S().quitPosted = true;
    S().quitCode = exitCode;
}

void PlatformValidateWindow(PlatformWindow*) { Trace("ValidateRect"); }

void PlatformMessageBox(PlatformWindow*, const char* text, const char* caption) {
    Trace(std::string("MessageBox ") + (caption ? caption : "") + ": " + (text ? text : ""));
}

int PlatformShowCursor(bool show) {
    // Not clamped: hiding from 0 gives -1, and the new count is returned.
    S().cursorCount += show ? 1 : -1;
    Trace(std::string("ShowCursor ") + (show ? "1" : "0"));
    return S().cursorCount;
}

void PlatformSetProcessPriority(PlatformPriorityClass priority) {
    // Only remembered for PlatformGetProcessPriority; the test process keeps its real priority.
    S().priority = priority;
    Trace(std::string("Priority ") + PriorityName(priority));
}

PlatformPriorityClass PlatformGetProcessPriority() { return S().priority; }

void PlatformReleaseWindows() { Trace("ReleaseWindows"); }
