#pragma once
// The scripted window of the unit tests. It implements platform/window.h
// with a message queue that tests fill, a default procedure that behaves as
// the real ones do (Alt+F4 -> close command -> close -> destroy), and a
// trace of the calls that change something, so tests can check order.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window.h"

// Back to the start: no class, no window, empty queue and trace, no hooks,
// cursor count 0, normal priority, no failures armed.
void FakeWindowReset();

// Queues a message for the window created last (or, when none exists yet,
// for whatever window exists when it is taken).
void FakeWindowPostMessage(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
// Queues the messages of Alt+F4 pressed on the game window.
void FakeWindowPostAltF4();
// Messages still queued.
int FakeWindowQueuedMessages();

// Makes the next class registration or window creation fail.
void FakeWindowFailRegisterClass(bool fail);
void FakeWindowFailCreateWindow(bool fail);

// Called at the start of every PlatformPeekMessage with the number of
// earlier calls: tests post messages or move the clock from here.
void FakeWindowSetPeekHook(std::function<void(int peekCount)> hook);
int FakeWindowPeekCount();

// The trace: one line per call that does something, for example
// "RegisterClass TarvelWindowOfDoom", "CreateWindow TarvelWindowOfDoom Tarvels 0 0 1024 768",
// "ShowWindow", "Dispatch 0x0112 0xf060", "DefWindowProc 0x0010 0x0", "DestroyWindow",
// "PostQuit 0", "ValidateRect", "MessageBox warning: <text>", "ShowCursor 0",
// "Priority normal", "ReleaseWindows". Peeks and sleeps are only counted.
const std::vector<std::string>& FakeWindowTrace();
// Called with every new trace line, as it is added.
void FakeWindowSetTraceHook(std::function<void(const std::string& line)> hook);

// State the tests read.
int FakeWindowCursorCount();
bool FakeWindowExists();     // created and not destroyed
bool FakeWindowDestroyed();  // the destroy message was sent
struct FakeWindowGeometry {
    std::string className;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
};
FakeWindowGeometry FakeWindowLastCreated();
