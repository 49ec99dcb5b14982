#pragma once
// Included by exactly one file of each program: defines the process entry
// (WinMain on Windows, main elsewhere), which hands the instance to the
// game's entry point (on Linux once the heap is on large pages). On Windows
// the process ends as soon as the game has shut down (end_process.h).
int GameMain(void* instance);

#ifdef _WIN32
#include "platform/end_process.h"
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return EndProcessWithoutTeardown(GameMain(instance));
}
#else
#include "platform/sdl/heap_pages.h"
int main(int, char** argv) {
    RestartWithLargeHeapPages(argv);
    return GameMain(nullptr);
}
#endif
