#pragma once
// The game's whole concurrency toolkit: one recursive lock type, one way to
// hold it, one worker-thread class with a cooperative stop, and the global
// render lock that serialises all use of the renderer device.
#include <atomic>
#include <string>

#include "platform/threads.h"

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { m_lock.Enter(); }
    void Leave() { m_lock.Leave(); }

private:
    PlatformLock m_lock;
};

class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& section, bool lockNow = true);
    // A null section holds nothing: for objects that may have no owner to
    // lock (a world object made by a test without a world).
    explicit ScopedLock(CriticalSection* section);
    ~ScopedLock();
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    void Lock();
    void Unlock();

private:
    CriticalSection* m_section;
    bool m_held;
};

// A named worker thread. The procedure loops until StopRequested() turns
// true; destroying the Thread sets the flag and waits for the procedure to
// return, so a worker never outlives its owner.
class Thread {
public:
    using Procedure = void (*)(Thread* thread, void* user);

    Thread(Procedure procedure, const std::string& name, void* user);
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void SetPriority(int priority);
    // No caller suspends threads; kept so the interface stays whole.
    void Suspend() {}
    void Resume() {}

    bool StopRequested() const { return m_stopRequested.load(std::memory_order_acquire); }
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    const std::string& GetName() const { return m_name; }

private:
    static void ThreadStartRoutine(void* arg);

    Procedure m_procedure;
    void* m_user;
    std::string m_name;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_running{false};
    PlatformThread m_thread;
};

// Sleep period of a worker loop: the short one when the processor record
// (GetCpuInfo) reports more than one logical processor, else the long one
// (milliseconds). Procedures read it once when they start.
int ThreadPeriodMs(int severalProcessorsMs, int oneProcessorMs);
// The same choice for a given count of logical processors.
int ThreadPeriodForProcessors(int logicalProcessors, int severalProcessorsMs, int oneProcessorMs);

extern CriticalSection g_RenderLock;
