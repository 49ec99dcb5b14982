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

// Far beyond the lines written back; a larger file is not a history.
constexpr size_t kMaxHistoryFileBytes = size_t(1) << 20;

}  // namespace

void DebugPane::ReadHistory() {
    m_history.clear();
    std::string text;
    if (ReadFileLimited(m_historyPath, kMaxHistoryFileBytes, &text) == FileReadResult::kTooLarge)
        AddLogLine("The command history file is too large; it was not read.", LightRed());
    std::vector<std::string> lines;
    SplitString(text, lines, "\n");
    for (std::string& line : lines) {
        // Carriage returns end a line written on Windows; none can be typed.
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) m_history.push_back(std::move(line));
    }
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
