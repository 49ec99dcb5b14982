#include "core/sys/threads.h"

#include "core/sys/system_info.h"
#include "platform/threads.h"

CriticalSection g_RenderLock;

ScopedLock::ScopedLock(CriticalSection& section, bool lockNow) : m_section(&section), m_held(false) {
    if (lockNow) Lock();
}

ScopedLock::ScopedLock(CriticalSection* section) : m_section(section), m_held(false) { Lock(); }

ScopedLock::~ScopedLock() { Unlock(); }

void ScopedLock::Lock() {
    if (m_held || !m_section) return;
    m_held = true;
    m_section->Enter();
}

void ScopedLock::Unlock() {
    if (!m_held) return;
    m_held = false;
    m_section->Leave();
}

Thread::Thread(Procedure procedure, const std::string& name, void* user)
    : m_procedure(procedure), m_user(user), m_name(name) {
    m_running.store(true, std::memory_order_release);
    // A thread that cannot be created behaves as one that has already ended.
    if (!m_thread.Start(&Thread::ThreadStartRoutine, this)) m_running.store(false, std::memory_order_release);
}

Thread::~Thread() {
    // The worker never releases its own handle: the owner sets the flag and
    // joins, so no handle is used after it was closed.
    m_stopRequested.store(true, std::memory_order_release);
    m_thread.Join();
}

void Thread::SetPriority(int priority) { m_thread.SetPriority(priority); }

void Thread::ThreadStartRoutine(void* arg) {
    Thread* self = static_cast<Thread*>(arg);
    PlatformNameCurrentThread(self->m_name.c_str());
    self->m_procedure(self, self->m_user);
    self->m_running.store(false, std::memory_order_release);
}

int ThreadPeriodMs(int severalProcessorsMs, int oneProcessorMs) {
    CpuInfo info;
    GetCpuInfo(&info);
    return ThreadPeriodForProcessors(info.logicalProcessors, severalProcessorsMs, oneProcessorMs);
}

int ThreadPeriodForProcessors(int logicalProcessors, int severalProcessorsMs, int oneProcessorMs) {
    return logicalProcessors > 1 ? severalProcessorsMs : oneProcessorMs;
}
