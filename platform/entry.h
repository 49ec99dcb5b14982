#pragma once
// Included by exactly one file of each program: defines the process entry
// (WinMain on Windows, main elsewhere), which hands the instance to the
// game's entry point.
int GameMain(void* instance);

#ifdef _WIN32
#include <windows.h>
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return GameMain(instance); }
#else
int main() { return GameMain(nullptr); }
#endif
