// The processor identification instruction, through the compiler's
// <cpuid.h> (GCC and Clang, Linux and mingw-w64 alike).
#include "platform/system.h"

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
