// Clocks on Windows: the performance counter, the multimedia millisecond
// clock and Sleep, as the game calls them.
#include <windows.h>
#include <mmsystem.h>

#include "platform/time.h"

std::int64_t PlatformQueryPerformanceCounter() {
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

std::int64_t PlatformQueryPerformanceFrequency() {
    LARGE_INTEGER value;
    if (!QueryPerformanceFrequency(&value) || value.QuadPart <= 0) return 1000;
    return value.QuadPart;
}

std::uint32_t PlatformTimeGetTime() { return timeGetTime(); }

void PlatformSleep(unsigned ms) { Sleep(ms); }
