#pragma once
// Threads and locks of the machine: a recursive lock and a joinable worker
// thread. The game's own CriticalSection and Thread sit on top of these.
#include <memory>

// A recursive mutual-exclusion lock: the holder may enter it again; each
// Enter needs its Leave.
class PlatformLock {
public:
    PlatformLock();
    ~PlatformLock();
    PlatformLock(const PlatformLock&) = delete;
    PlatformLock& operator=(const PlatformLock&) = delete;

    void Enter();
    void Leave();

private:
    alignas(16) unsigned char m_storage[64];
};

// Thread priorities, with the values of the Windows thread priorities.
enum PlatformThreadPriority {
    kThreadPriorityBelowNormal = -1,
    kThreadPriorityNormal = 0,
    kThreadPriorityAboveNormal = 1,
};

class PlatformThread {
public:
    using Entry = void (*)(void* arg);

    PlatformThread();
    ~PlatformThread();  // joins a thread that is still running
    PlatformThread(const PlatformThread&) = delete;
    PlatformThread& operator=(const PlatformThread&) = delete;

    // Creates the thread suspended and then lets it run entry(arg).
    // False when the thread cannot be created.
    bool Start(Entry entry, void* arg);
    bool IsStarted() const;
    // Waits for the thread to return and releases it. Does nothing when
    // the thread never started or was joined already.
    void Join();
    // Best effort: raising a priority may need rights the process lacks.
    void SetPriority(int priority);

    struct Impl;  // defined by each platform

private:
    std::unique_ptr<Impl> m_impl;
};

// Names the calling thread for debuggers and per-thread process listings.
// Best effort: a long name is cut to what the system keeps.
void PlatformNameCurrentThread(const char* name);
