#pragma once
// Windows: ends the process with its exit code once the program has released
// what it holds and written its files, without the libraries' teardown.
// Under Wine the graphics driver's teardown after that now and then crashed a
// program that had closed cleanly (a segmentation fault, exit code 139).
#ifdef _WIN32
#include <windows.h>

#include <cstdio>

inline int EndProcessWithoutTeardown(int code) {
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    return code;
}
#endif
