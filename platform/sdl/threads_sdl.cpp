/*
 * Builds the lock on a std::recursive_mutex placed inside the lock object's own bytes, and the
 * worker on std::thread plus the kernel thread id it publishes. Start joins the previous run, then
 * the new thread stores its id and runs the entry. SetPriority waits briefly for that id, and Join
 * frees the state.
 */
#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <system_error>
#include <new>
#include <thread>

static_assert(sizeof(std::recursive_mutex) <= 64, "PlatformLock storage too small");

PlatformLock::PlatformLock() { new (m_storage) std::recursive_mutex(); }
PlatformLock::~PlatformLock() { reinterpret_cast<std::recursive_mutex*>(m_storage)->~recursive_mutex(); }
void PlatformLock::Enter() { reinterpret_cast<std::recursive_mutex*>(m_storage)->lock(); }
void PlatformLock::Leave() { reinterpret_cast<std::recursive_mutex*>(m_storage)->unlock(); }

struct PlatformThread::Impl {
    std::thread thread;
    std::atomic<pid_t> tid{0};
};

PlatformThread::PlatformThread() = default;
PlatformThread::~PlatformThread() { Join(); }

bool PlatformThread::Start(Entry entry, void* arg) {
    Join();
    auto impl = std::make_unique<Impl>();
    // The new thread keeps this address; moving the unique_ptr into m_impl later leaves the Impl
    // where it is.
    Impl* raw = impl.get();
    try {
        impl->thread = std::thread([entry, arg, raw] {
            raw->tid = static_cast<pid_t>(syscall(SYS_gettid));
            entry(arg);
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_impl = std::move(impl);
    return true;
}

bool PlatformThread::IsStarted() const { return m_impl != nullptr; }

void PlatformThread::Join() {
    if (!m_impl) return;
    // A std::thread destroyed while joinable ends the program, so the join comes before the reset.
    if (m_impl->thread.joinable()) m_impl->thread.join();
    m_impl.reset();
}

void PlatformThread::SetPriority(int priority) {
    if (!m_impl) return;
    // Linux has per-thread nice values; raising needs CAP_SYS_NICE, so a
    // refusal is ignored. Wait briefly for the thread to publish its id.
    for (int i = 0; i < 100 && m_impl->tid.load() == 0; ++i) std::this_thread::yield();
    const pid_t tid = m_impl->tid.load();
    // Nice values run the other way: 1 becomes -5, -1 becomes 5. An id of 0 would address the
    // caller.
    if (tid != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(tid), -5 * priority);
}

void PlatformNameCurrentThread(const char* name) {
    // Linux keeps 15 characters and the terminator.
    char cut[16] = {};
    for (int i = 0; i < 15 && name[i]; ++i) cut[i] = name[i];
    pthread_setname_np(pthread_self(), cut);
}
