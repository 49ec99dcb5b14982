/*
 * Adds one setting to GLIBC_TUNABLES and replaces the process with a new run of its own
 * executable; finding that setting in the environment then keeps the second run from restarting
 * again.
 */
#include "platform/sdl/heap_pages.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kLargePages = "glibc.malloc.hugetlb";

bool SanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

bool UnderValgrind() {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "vgpreload");
}

}  // namespace

void RestartWithLargeHeapPages(char** argv) {
    if (!argv || !argv[0] || SanitizerBuild() || UnderValgrind()) return;
    const char* current = std::getenv(kTunables);
    if (current && std::strstr(current, kLargePages)) return;
    std::string value = std::string(kLargePages) + "=1";
    // Colons separate tunables, so an inherited a=1 is kept and becomes
    // a=1:glibc.malloc.hugetlb=1.
    if (current && *current) value = std::string(current) + ":" + value;
    if (setenv(kTunables, value.c_str(), 1) != 0) return;
    // /proc/self/exe finds the running binary even when argv[0] is a bare name.
    execv("/proc/self/exe", argv);
    // Still here: the restart failed, and the program runs on as it is.
    if (current) setenv(kTunables, current, 1);
    else unsetenv(kTunables);
}
