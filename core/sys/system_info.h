#pragma once
// Processor and system version queries. The worker threads choose their
// sleep periods from the processor record, the window code its process
// priorities from the version code.
#include <cstdint>
#include <string>

struct CpuInfo {
    char vendor[13];  // 12 characters and a terminating zero; "unknown" without identification
    bool mmx;
    bool sse;
    bool sse2;
    int32_t logicalProcessors;  // at least 1
};

// Fills out from a process-wide record that the first call builds; true when
// the processor identification instruction is available. Safe to call from
// several threads at once.
bool GetCpuInfo(CpuInfo* out);

// The Windows version code: 0 unknown, 1 3.x or older, 2 NT 4.0, 3 95,
// 4 98, 5 Me, 6 2000, 7 XP, 8 5.2, 9 later. Above 5 means 2000 or later.
int GetWindowsVersion();
// The code of a version query result (platformId 1: 9x family, 2: NT).
int WindowsVersionCode(bool queried, int major, int minor, int platformId);

// Calls both queries and discards the results.
void QueryPlatformInfo();

// The system's text for the last error of the calling thread.
std::string GetLastErrorText();
