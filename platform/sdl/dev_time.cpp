// Clocks on Linux: the monotonic clock in nanoseconds stands for the
// performance counter, and its milliseconds, cut to 32 bits, for timeGetTime.
#include <errno.h>
#include <sched.h>
#include <time.h>

#include "platform/time.h"

namespace {

std::int64_t MonotonicNanoseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

std::int64_t PlatformQueryPerformanceCounter() { return MonotonicNanoseconds(); }

std::int64_t PlatformQueryPerformanceFrequency() { return 1000000000; }

std::uint32_t PlatformTimeGetTime() {
    return static_cast<std::uint32_t>(MonotonicNanoseconds() / 1000000);
}

void PlatformSleep(unsigned ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = long(ms % 1000) * 1000000;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
