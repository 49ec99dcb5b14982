/*
 * Checks that a Thread's destructor stops and joins its procedure, that a procedure may also end
 * by itself, and that a CriticalSection can be re-entered by its holder. The procedures report
 * through an atomic passed as the user pointer, which has to outlive the Thread and so is declared
 * before it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/sys/threads.h"

namespace {

void CountUntilStopped(Thread* self, void* user) {
    auto* passes = static_cast<std::atomic<int>*>(user);
    while (!self->StopRequested()) {
        passes->fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ReturnAtOnce(Thread*, void* user) { static_cast<std::atomic<int>*>(user)->store(1); }

}  // namespace

TEST(Threads, DestroyStopsTheProcedureAndWaitsForIt) {
    std::atomic<int> passes{0};
    {
        Thread worker(&CountUntilStopped, "counter", &passes);
        while (passes.load() < 3) std::this_thread::yield();
    }
    const int afterStop = passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(passes.load(), afterStop);  // no pass after the destructor returned
}

TEST(Threads, ProcedureThatReturnedOnItsOwnIsNotRunning) {
    std::atomic<int> ran{0};
    Thread worker(&ReturnAtOnce, "once", &ran);
    while (worker.IsRunning()) std::this_thread::yield();
    EXPECT_EQ(ran.load(), 1);
}

TEST(Threads, CriticalSectionIsReentrant) {
    CriticalSection section;
    ScopedLock outer(section);
    ScopedLock inner(section);  // would deadlock on a plain mutex
    SUCCEED();
}

TEST(Threads, ScopedLockWithoutLockNowLeavesSectionFree) {
    CriticalSection section;
    { ScopedLock notHeld(section, false); }
    std::atomic<bool> entered{false};
    // Another thread has to try the lock, because this one could re-enter a section it still held.
    std::thread other([&] {
        ScopedLock lock(section);
        entered = true;
    });
    other.join();
    EXPECT_TRUE(entered.load());
}
