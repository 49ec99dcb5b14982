#pragma once
// Included by exactly one file of each program: defines the process entry
// (WinMain on Windows, main elsewhere), which hands the instance to the
// game's entry point (on Linux once the heap is on large pages).
int GameMain(void* instance);

#ifdef _WIN32
#include <windows.h>
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return GameMain(instance); }
#else
#include "platform/sdl/heap_pages.h"
int main(int, char** argv) {
    RestartWithLargeHeapPages(argv);
    return GameMain(nullptr);
}
#endif
