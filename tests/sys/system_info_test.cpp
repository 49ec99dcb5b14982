/*
 * Checks the processor record, the worker period chosen from the processor count, the Windows
 * version code and the silence of the logs. The machine's real answers can't be known in advance,
 * so those tests compare answers with each other or with rules that hold on any machine. The pure
 * functions behind the period and the version code are checked against fixed tables instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/sys/log_file.h"
#include "core/sys/system_info.h"
#include "core/sys/threads.h"

TEST(CpuInfo, SameRecordFromEveryThread) {
    CpuInfo first;
    const bool available = GetCpuInfo(&first);
    EXPECT_GE(first.logicalProcessors, 1);
    // A CPUID vendor text has twelve characters; the fallback "unknown" has seven.
    EXPECT_EQ(std::strlen(first.vendor), available ? 12u : 7u);
    if (!available) {
        EXPECT_STREQ(first.vendor, "unknown");
    }
    // Each instruction set implies the older one, so a record with sse2 but no sse would be
    // contradictory.
    EXPECT_TRUE(!first.sse2 || first.sse);
    EXPECT_TRUE(!first.sse || first.mmx);

    std::vector<CpuInfo> seen(8);
    // Ints rather than bools: vector<bool> packs its elements into shared words, and threads
    // writing neighbouring ones would race.
    std::vector<int> flags(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            CpuInfo info;
            const bool ok = GetCpuInfo(&info);
            seen[i] = info;
            flags[i] = ok;
        });
    // The joins make the threads' writes to seen and flags visible before they are read.
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; ++i) {
        // memcmp looks at any padding as well, so the records must match byte for byte, not just
        // field by field.
        EXPECT_EQ(std::memcmp(&seen[i], &first, sizeof(CpuInfo)), 0);
        EXPECT_EQ(flags[i] != 0, available);
    }
}

// The worker loops' periods of the game (the sound voices', the
// visibility's) by the count of logical processors.
TEST(CpuInfo, ThreadPeriodIsTheShortOneWithMoreThanOneProcessor) {
    const struct {
        int processors, several, one, period;
    } cases[] = {
        {1, 20, 40, 40}, {2, 20, 40, 20}, {16, 20, 40, 20}, {1, 8, 12, 12}, {4, 8, 12, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThreadPeriodForProcessors(c.processors, c.several, c.one), c.period)
            << c.processors << " processors, " << c.several << " or " << c.one << " ms";
}

// Platform 2 is the NT line and 1 the Windows 95 line, so version 4.0 gives 2 or 3 depending on
// it. An unqueried version or an unlisted minor such as 4.5 on platform 1 gives 0, and NT versions
// from 5.3 up share code 9.
TEST(WindowsVersion, CodeTable) {
    const struct {
        bool queried;
        int major, minor, platformId, code;
    } cases[] = {
        {false, 5, 1, 2, 0}, {true, 3, 51, 2, 1}, {true, 4, 0, 2, 2},  {true, 4, 0, 1, 3},   {true, 4, 10, 1, 4},
        {true, 4, 89, 1, 4}, {true, 4, 90, 1, 5}, {true, 4, 5, 1, 0},  {true, 4, 95, 1, 0},  {true, 5, 0, 2, 6},
        {true, 5, 1, 2, 7},  {true, 5, 2, 2, 8},  {true, 5, 3, 2, 9},  {true, 6, 1, 2, 9},   {true, 10, 0, 2, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsVersionCode(c.queried, c.major, c.minor, c.platformId), c.code)
            << c.major << "." << c.minor << " platform " << c.platformId;
    EXPECT_GT(GetWindowsVersion(), 5);  // every system we run on is 2000 or later
}

// Both queries made and their results dropped: the process-wide processor
// record and the version answer stay what they were.
TEST(PlatformInfo, QueryingBothLeavesTheirAnswersAlone) {
    CpuInfo before;
    const bool available = GetCpuInfo(&before);
    const int version = GetWindowsVersion();
    QueryPlatformInfo();
    CpuInfo after;
    EXPECT_EQ(GetCpuInfo(&after), available);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(CpuInfo)), 0);
    EXPECT_EQ(GetWindowsVersion(), version);
}

TEST(LogFile, LogsAreSilent) {
    LogFile log("_test_log_should_not_exist.txt");
    LogWrite(log, "text");
    LogWrite(log, "%d %s", 1, "two");
    LogWrite(g_ErrorLog, "x");
    // Opening with "rb" doesn't create a file, so a null result means the log left none.
    FILE* f = std::fopen("_test_log_should_not_exist.txt", "rb");
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
}
