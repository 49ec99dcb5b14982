// The test clock (see fake_time.h). The counter is atomic because worker
// threads of the code under test may read the clocks.
#include "platform/fake/fake_time.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/time.h"

namespace {

std::atomic<std::int64_t> g_frequency{10000000};
std::atomic<std::int64_t> g_counter{0};
std::atomic<std::uint32_t> g_msBase{0};
std::atomic<std::int64_t> g_sleepAdvance{0};
std::atomic<int> g_sleepCount{0};
std::mutex g_hookMutex;
std::function<void(unsigned, int)> g_sleepHook;  // guarded by g_hookMutex
// The thread whose sleeps the clock counts; guarded by g_hookMutex. The
// program's main thread (which runs the static initialisers) until a reset
// names the thread that called it.
std::thread::id g_clockThread = std::this_thread::get_id();

// Whether a sleep of this thread belongs to the test clock. The game's worker
// threads (visibility, renderer pools, lightmap) sleep for real beside a
// test's clock, reset or not: counted, they would spin, burn a processor for
// the whole test, run the clock on and call the test's hook.
bool SleepsOnTestClock() {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_clockThread == std::this_thread::get_id();
}

}  // namespace

void FakeClockReset() {
    g_frequency = 10000000;
    g_counter = 0;
    g_msBase = 0;
    g_sleepAdvance = 0;
    g_sleepCount = 0;
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_sleepHook = nullptr;
    g_clockThread = std::this_thread::get_id();
}

void FakeClockSetFrequency(std::int64_t ticksPerSecond) {
    g_frequency = ticksPerSecond > 0 ? ticksPerSecond : 1;
}
void FakeClockSetCounter(std::int64_t ticks) { g_counter = ticks; }
std::int64_t FakeClockCounter() { return g_counter; }
void FakeClockAdvanceTicks(std::int64_t ticks) { g_counter += ticks; }
void FakeClockAdvanceSeconds(double seconds) {
    g_counter += static_cast<std::int64_t>(seconds * static_cast<double>(g_frequency.load()));
}
void FakeClockSetMillisecondBase(std::uint32_t base) { g_msBase = base; }
void FakeClockSetSleepAdvanceTicks(std::int64_t ticks) { g_sleepAdvance = ticks; }
void FakeClockSetSleepHook(std::function<void(unsigned, int)> hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_sleepHook = std::move(hook);
}
int FakeClockSleepCount() { return g_sleepCount; }

std::int64_t PlatformQueryPerformanceCounter() { return g_counter; }

std::int64_t PlatformQueryPerformanceFrequency() { return g_frequency; }

std::uint32_t PlatformTimeGetTime() {
    const double ms = static_cast<double>(g_counter.load()) * 1000.0 /
                      static_cast<double>(g_frequency.load());
    return static_cast<std::uint32_t>(g_msBase.load() +
                                      static_cast<std::uint64_t>(static_cast<std::int64_t>(ms)));
}

void PlatformSleep(unsigned ms) {
    if (!SleepsOnTestClock()) {
        if (ms == 0) std::this_thread::yield();
        else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    g_counter += static_cast<std::int64_t>(ms) * g_frequency.load() / 1000 + g_sleepAdvance.load();
    const int count = ++g_sleepCount;
    std::function<void(unsigned, int)> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_sleepHook;
    }
    if (hook) hook(ms, count);
}
