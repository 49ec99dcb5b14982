/*
 * Wraps a Win32 critical section and a Win32 thread behind the platform classes. The lock keeps
 * its CRITICAL_SECTION inside m_storage, while a started thread owns an Impl whose address goes to
 * ThreadTrampoline, which calls the entry function with its argument. That Impl has to outlive the
 * thread, so Join waits first, then closes the handle and frees it.
 */
#include "platform/threads.h"

#include <windows.h>

#include <new>

static_assert(sizeof(CRITICAL_SECTION) <= 64, "PlatformLock storage too small");

PlatformLock::PlatformLock() { InitializeCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(m_storage)); }
PlatformLock::~PlatformLock() { DeleteCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(m_storage)); }
void PlatformLock::Enter() { EnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(m_storage)); }
void PlatformLock::Leave() { LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(m_storage)); }

struct PlatformThread::Impl {
    HANDLE handle = nullptr;
    Entry entry = nullptr;
    void* arg = nullptr;
};

static DWORD WINAPI ThreadTrampoline(LPVOID param) {
    auto* impl = static_cast<PlatformThread::Impl*>(param);
    impl->entry(impl->arg);
    return 0;
}

PlatformThread::PlatformThread() = default;
PlatformThread::~PlatformThread() { Join(); }

bool PlatformThread::Start(Entry entry, void* arg) {
    // An earlier thread is joined first, since replacing m_impl would free the Impl it may still
    // read.
    Join();
    auto impl = std::make_unique<Impl>();
    impl->entry = entry;
    impl->arg = arg;
    // The handle is stored before the thread can run.
    impl->handle = CreateThread(nullptr, 0, ThreadTrampoline, impl.get(), CREATE_SUSPENDED, nullptr);
    if (!impl->handle) return false;
    // Copied because the move leaves impl null. m_impl is set before the thread resumes, so code
    // running in it already finds IsStarted true.
    HANDLE handle = impl->handle;
    m_impl = std::move(impl);
    ResumeThread(handle);
    return true;
}

bool PlatformThread::IsStarted() const { return m_impl != nullptr; }

void PlatformThread::Join() {
    if (!m_impl) return;
    WaitForSingleObject(m_impl->handle, INFINITE);
    CloseHandle(m_impl->handle);
    m_impl.reset();
}

void PlatformThread::SetPriority(int priority) {
    if (m_impl) SetThreadPriority(m_impl->handle, priority);
}

// Thread descriptions need a newer Windows than the game asks for.
void PlatformNameCurrentThread(const char*) {}
