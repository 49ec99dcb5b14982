#pragma once
// Clocks of the machine: the performance counter for frame timing, a 32-bit
// millisecond clock for budgets and seeds, and a sleep that yields.
#include <cstdint>

// QueryPerformanceCounter / QueryPerformanceFrequency: a monotonic tick count
// and its ticks per second (never 0).
std::int64_t PlatformQueryPerformanceCounter();
std::int64_t PlatformQueryPerformanceFrequency();

// timeGetTime: milliseconds since some fixed moment, wrapping at 2^32, so
// differences are taken in 32-bit unsigned arithmetic.
std::uint32_t PlatformTimeGetTime();

// Sleep: gives up the processor for at least ms milliseconds; 0 yields the
// rest of the time slice.
void PlatformSleep(unsigned ms);
