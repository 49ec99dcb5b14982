// System facts on Linux.
#include "platform/system.h"

#include <cerrno>
#include <cstring>
#include <thread>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

bool PlatformCpuid(unsigned leaf, unsigned regs[4]) {
#if defined(__i386__) || defined(__x86_64__)
    // __get_cpuid_max tests the flags register's ID bit on 32-bit machines.
    const unsigned highest = __get_cpuid_max(leaf & 0x80000000u, nullptr);
    if (highest == 0) return false;
    if (leaf > highest) {
        regs[0] = regs[1] = regs[2] = regs[3] = 0;
        return true;
    }
    __cpuid(leaf, regs[0], regs[1], regs[2], regs[3]);
    return true;
#else
    (void)leaf;
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
    return false;
#endif
}

int PlatformLogicalProcessorCount() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

bool PlatformGetVersion(PlatformVersion* out) {
    // Not Windows: report a current NT version, so every "2000 or later"
    // test holds.
    out->major = 10;
    out->minor = 0;
    out->platformId = 2;
    return true;
}

std::string PlatformLastErrorText() {
    const int error = errno;
    if (error == 0) return std::string();
    char buffer[256] = {};
    // The GNU strerror_r returns the text, not always in the buffer.
    const char* text = strerror_r(error, buffer, sizeof(buffer));
    return text ? std::string(text) : std::string();
}

std::string PlatformOpenFileDialog(const std::string&, const std::string&, const std::string&) { return std::string(); }

std::string PlatformSaveFileDialog(const std::string&, const std::string&, const std::string&) { return std::string(); }
