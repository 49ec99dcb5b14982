/*
 * Identifies the processor and the Windows version. The processor record is built once by
 * IdentifyProcessor and then copied out by GetCpuInfo, while GetWindowsVersion asks the platform
 * on each call. WindowsVersionCode does the translation from its arguments alone, so it can be
 * used without a real query.
 */
#include "core/sys/system_info.h"

#include <cstring>

#include "platform/system.h"

namespace {

struct CpuInfoCache {
    CpuInfo info;
    bool available;
};

CpuInfoCache IdentifyProcessor() {
    CpuInfoCache cache;
    // Gives the feature flags and the count defined values on the paths that never set them.
    std::memset(&cache.info, 0, sizeof(cache.info));
    unsigned regs[4] = {0, 0, 0, 0};
    cache.available = PlatformCpuid(0, regs);
    if (!cache.available) {
        std::strcpy(cache.info.vendor, "unknown");
        cache.info.logicalProcessors = 1;
        return cache;
    }
    // Vendor text from EBX, EDX, ECX in this order.
    std::memcpy(cache.info.vendor + 0, &regs[1], 4);
    std::memcpy(cache.info.vendor + 4, &regs[3], 4);
    std::memcpy(cache.info.vendor + 8, &regs[2], 4);
    cache.info.vendor[12] = '\0';
    // Leaf 0 returns the highest supported leaf in EAX; it is saved here because the next query
    // reuses regs.
    const unsigned highestLeaf = regs[0];
    if (highestLeaf >= 1 && PlatformCpuid(1, regs)) {
        // Bits 16 to 23 of EBX: 0x00080800 gives 8. A 0 here is raised to 1 below.
        cache.info.logicalProcessors = static_cast<int32_t>((regs[1] >> 16) & 0xFF);
        const unsigned features = regs[3];
        cache.info.mmx = (features >> 23) & 1;
        // Each flag also requires the one before it, so sse2 implies sse and mmx.
        cache.info.sse = cache.info.mmx && ((features >> 25) & 1);
        cache.info.sse2 = cache.info.sse && ((features >> 26) & 1);
    }
    if (cache.info.logicalProcessors < 1) cache.info.logicalProcessors = 1;
    return cache;
}

}  // namespace

bool GetCpuInfo(CpuInfo* out) {
    // A function-local static is built exactly once, even when several
    // threads ask at the same moment.
    static const CpuInfoCache cache = IdentifyProcessor();
    *out = cache.info;
    return cache.available;
}

int WindowsVersionCode(bool queried, int major, int minor, int platformId) {
    if (!queried) return 0;
    if (major <= 3) return 1;
    if (major == 4) {
        if (minor == 0) {
            if (platformId == 2) return 2;
            if (platformId == 1) return 3;
            return 0;
        }
        if (minor >= 10 && minor <= 89) return 4;
        if (minor == 90) return 5;
        return 0;
    }
    if (major == 5) {
        if (minor == 0) return 6;
        if (minor == 1) return 7;
        if (minor == 2) return 8;
    }
    // Reached by 5.3 and above and by every major version from 6, so 6.1 gives 9.
    return 9;
}

int GetWindowsVersion() {
    PlatformVersion version = {0, 0, 0};
    const bool queried = PlatformGetVersion(&version);
    return WindowsVersionCode(queried, version.major, version.minor, version.platformId);
}

// The lasting effect is that the processor record is built by now, if it was not before.
void QueryPlatformInfo() {
    CpuInfo info;
    GetCpuInfo(&info);
    GetWindowsVersion();
}

std::string GetLastErrorText() { return PlatformLastErrorText(); }
