#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "core/sys/threads.h"

namespace {

void CountUntilStopped(Thread* self, void* user) {
    auto* passes = static_cast<std::atomic<int>*>(user);
    while (!self->StopRequested()) {
        passes->fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CountEntryThenWait(Thread* self, void* user) {
    static_cast<std::atomic<int>*>(user)->fetch_add(1);
    while (!self->StopRequested()) std::this_thread::yield();
}

void ReturnAtOnce(Thread*, void* user) { static_cast<std::atomic<int>*>(user)->store(1); }

struct LongPass {
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
};

// One pass of work that takes a while and looks at the flag only at its end.
void OneLongPass(Thread* self, void* user) {
    auto* pass = static_cast<LongPass*>(user);
    pass->started = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    pass->finished = true;
    while (!self->StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The calling thread's priority as the system reports it: the Windows
// thread priority, or the Linux nice value of the thread.
int OwnPriority() {
#ifdef _WIN32
    return GetThreadPriority(GetCurrentThread());
#else
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
#endif
}

struct PriorityProbe {
    std::atomic<int> before{INT_MIN};
    std::atomic<bool> changed{false};
    std::atomic<int> after{INT_MIN};
};

// Reads its own priority, waits until the owner changed it, reads it again.
void ReadOwnPriority(Thread* self, void* user) {
    auto* probe = static_cast<PriorityProbe*>(user);
    probe->before = OwnPriority();
    while (!probe->changed && !self->StopRequested()) std::this_thread::yield();
    probe->after = OwnPriority();
    while (!self->StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Shared state guarded the way the game guards its lists: the render lock,
// then a second lock, always in that order.
struct Shared {
    CriticalSection listLock;
    long total = 0;  // written under both locks
};

void Worker(Thread* self, void* user) {
    auto* shared = static_cast<Shared*>(user);
    const int period = ThreadPeriodMs(1, 2);
    while (!self->StopRequested()) {
        {
            ScopedLock render(g_RenderLock);
            ScopedLock list(shared->listLock);
            ScopedLock again(shared->listLock);  // re-entered by the holder
            ++shared->total;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(period));
    }
}

}  // namespace

TEST(Threads, DestroyStopsTheProcedureAndWaitsForIt) {
    std::atomic<int> passes{0};
    {
        Thread worker(&CountUntilStopped, "counter", &passes);
        EXPECT_EQ(worker.GetName(), "counter");
        while (passes.load() < 3) std::this_thread::yield();
        EXPECT_TRUE(worker.IsRunning());
    }
    const int afterStop = passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(passes.load(), afterStop);  // no pass after the destructor returned
}

TEST(Threads, DestroyBlocksUntilALongPassEnds) {
    LongPass pass;
    {
        Thread worker(&OneLongPass, "long pass", &pass);
        while (!pass.started) std::this_thread::yield();
    }
    EXPECT_TRUE(pass.finished.load());
}

TEST(Threads, ProcedureThatReturnedOnItsOwnIsNotRunning) {
    std::atomic<int> ran{0};
    Thread worker(&ReturnAtOnce, "once", &ran);
    while (worker.IsRunning()) std::this_thread::yield();
    EXPECT_EQ(ran.load(), 1);
}

TEST(Threads, LoweredPriorityReachesTheRunningThread) {
    PriorityProbe probe;
    Thread worker(&ReadOwnPriority, "Sound Thread", &probe);
    while (probe.before == INT_MIN) std::this_thread::yield();
    worker.SetPriority(kThreadPriorityBelowNormal);
    probe.changed = true;
    while (probe.after == INT_MIN) std::this_thread::yield();
#ifdef _WIN32
    EXPECT_EQ(probe.after.load(), THREAD_PRIORITY_BELOW_NORMAL);
#else
    // Nice 5. A process that already ran nicer (a test run at low
    // priority) may keep its own value: raising a priority needs rights,
    // which root has.
    if (probe.before.load() > 5)
        EXPECT_TRUE(probe.after.load() == 5 || probe.after.load() == probe.before.load()) << probe.after.load();
    else
        EXPECT_EQ(probe.after.load(), 5);
#endif
    EXPECT_TRUE(worker.IsRunning());
}

TEST(Threads, WorkersAndMainKeepTheLockOrder) {
    Shared shared;
    long mainAdds = 0;
    {
        std::vector<std::unique_ptr<Thread>> workers;
        for (int i = 0; i < 4; ++i) workers.push_back(std::make_unique<Thread>(&Worker, "worker", &shared));
        for (int i = 0; i < 200; ++i) {
            ScopedLock render(g_RenderLock);
            ScopedLock list(shared.listLock);
            ++shared.total;
            ++mainAdds;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ScopedLock list(shared.listLock);
    EXPECT_GT(shared.total, mainAdds);  // the workers ran too
}

TEST(Threads, ManyShortLivedThreads) {
    // Start and stop race: threads destroyed right after creation, some
    // before their procedure even began.
    std::atomic<int> entered{0};
    for (int i = 0; i < 100; ++i) {
        Thread worker(&CountEntryThenWait, "short", &entered);
    }
    EXPECT_EQ(entered.load(), 100);  // each procedure ran once, and ended before its owner
}

TEST(Threads, CriticalSectionIsReentrant) {
    CriticalSection section;
    ScopedLock outer(section);
    ScopedLock inner(section);  // would deadlock on a plain mutex
    std::atomic<bool> entered{false};
    std::thread other([&] {
        ScopedLock lock(section);
        entered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(entered.load());  // still held twice
    inner.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(entered.load());  // still held once
    outer.Unlock();
    other.join();
    EXPECT_TRUE(entered.load());
}

TEST(Threads, ScopedLockWithoutLockNowLeavesSectionFree) {
    CriticalSection section;
    { ScopedLock notHeld(section, false); }
    std::atomic<bool> entered{false};
    std::thread other([&] {
        ScopedLock lock(section);
        entered = true;
    });
    other.join();
    EXPECT_TRUE(entered.load());

    ScopedLock later(section, false);
    later.Lock();
    later.Lock();  // a held lock is not entered twice
    later.Unlock();
    std::thread third([&] { ScopedLock lock(section); });
    third.join();  // would hang if the second Lock had entered again
}

#ifndef _WIN32
// Per-thread listings (top -H, /proc, debuggers) show the game's thread
// names, cut to the 15 characters Linux keeps.
TEST(Threads, ThreadCarriesItsNameOnLinux) {
    struct Seen {
        std::atomic<bool> done{false};
        char name[32] = {};
    } seen;
    auto readName = [](Thread* self, void* user) {
        auto* s = static_cast<Seen*>(user);
        pthread_getname_np(pthread_self(), s->name, sizeof s->name);
        s->done = true;
        while (!self->StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    {
        Thread thread(readName, "Visibility Updater", &seen);
        while (!seen.done) std::this_thread::yield();
    }
    EXPECT_STREQ(seen.name, "Visibility Upda");
}
#endif
