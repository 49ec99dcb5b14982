/*
 * Keeps the latest failure text and a running count behind one mutex, so several threads may
 * report, and readers get copies that later reports or a reset cannot change.
 */
#include "audio/sound_report.h"

#include <mutex>

namespace {

std::mutex g_reportLock;
std::string g_lastReport;
int g_reportCount = 0;

}  // namespace

void ReportSoundError(const char* text) {
    std::lock_guard<std::mutex> lock(g_reportLock);
    g_lastReport = text;
    ++g_reportCount;
}

std::string LastSoundError() {
    std::lock_guard<std::mutex> lock(g_reportLock);
    return g_lastReport;
}

int SoundErrorCount() {
    std::lock_guard<std::mutex> lock(g_reportLock);
    return g_reportCount;
}

void ResetSoundErrors() {
    std::lock_guard<std::mutex> lock(g_reportLock);
    g_lastReport.clear();
    g_reportCount = 0;
}
