#pragma once
// The test clock behind platform/time.h. It stands still unless a test moves
// it: the performance counter, the millisecond clock (derived from the
// counter) and the sleeps, which are counted and can move the clock.
#include <cstdint>
#include <functional>

// Frequency 10 MHz, counter 0, millisecond base 0, no sleep advance, no hook,
// sleep count 0. From then on only the calling thread's sleeps are counted
// and move the clock; other threads sleep for real. Before any reset, the
// clock counts the main thread's sleeps.
void FakeClockReset();

void FakeClockSetFrequency(std::int64_t ticksPerSecond);
void FakeClockSetCounter(std::int64_t ticks);
std::int64_t FakeClockCounter();
void FakeClockAdvanceTicks(std::int64_t ticks);
void FakeClockAdvanceSeconds(double seconds);
// timeGetTime = base + counter in whole milliseconds, cut to 32 bits.
void FakeClockSetMillisecondBase(std::uint32_t base);

// Every PlatformSleep(ms) moves the counter by ms milliseconds plus this
// many ticks (so a loop that yields with Sleep(0) still sees time pass).
void FakeClockSetSleepAdvanceTicks(std::int64_t ticks);
// Called after every PlatformSleep with its argument and the number of
// sleeps so far (this one included).
void FakeClockSetSleepHook(std::function<void(unsigned ms, int sleepCount)> hook);
int FakeClockSleepCount();
