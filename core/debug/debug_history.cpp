// The console's command history file: one command a line, oldest first.
#include <string>
#include <vector>

#include "core/debug/debug_pane.h"
#include "core/settings/user_folder.h"
#include "core/sys/file_utils.h"
#include "core/sys/string_utils.h"
#include "platform/files.h"

namespace {

#ifdef _WIN32
const char* const kLineBreak = "\r\n";
#else
const char* const kLineBreak = "\n";
#endif

}  // namespace

void DebugPane::ReadHistory() {
    // Text mode: a line break written on Windows reads the same everywhere.
    SplitString(ReadFileToString(m_historyPath, false), m_history, "\n");
    m_historyIndex = static_cast<int>(m_history.size());
}

void DebugPane::WriteHistory() const {
    if (m_historyPath.empty()) return;
    const size_t first =
        m_history.size() > static_cast<size_t>(kHistoryLinesSaved) ? m_history.size() - kHistoryLinesSaved : 0;
    std::string text;
    for (size_t i = first; i < m_history.size(); ++i) {
        text += m_history[i];
        text += kLineBreak;
    }
    // A file that cannot be written is skipped, as is a missing folder.
    WriteFileAtomically(HostPath(m_historyPath), text);
}

std::string GetDebugHistoryPath() { return GetUserFolder("Tarvels") + "\\dpane.history"; }
