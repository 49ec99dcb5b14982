/*
 * Holds a whole text in memory and hands it out as lines, words and numbers from one shared
 * position. ReadLine and ReadWord advance m_pos and m_nextLine together, so they can be mixed and
 * Problem can still name the line of the last read. The number readers take a word and pass it to
 * the parse functions, which clear the output first and set it only on success. The reader's
 * problems end in ReportDataProblem, which feeds the error stream, a bounded list and the console.
 */
#include "core/helpers/data_text.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <utility>

#include "core/debug/debug_pane.h"
#include "core/sys/file_utils.h"
#include "core/sys/threads.h"
#include "platform/files.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\0';
}

constexpr size_t kRecentProblems = 64;

CriticalSection g_problemLock;
std::atomic<bool> g_echoProblems{true};
std::deque<std::string> g_recentProblems;

}  // namespace

DataTextReader::DataTextReader(std::string name, std::string text) : m_name(std::move(name)), m_text(std::move(text)) {}

// Position, line numbers and the last problem are reset before the file is read, so one reader can
// be used for several files in turn.
bool DataTextReader::Open(const std::string& gamePath, size_t maxBytes) {
    m_name = gamePath;
    m_pos = 0;
    m_line = 0;
    m_nextLine = 1;
    m_lastProblem.clear();
    switch (ReadFileLimited(gamePath, maxBytes, &m_text)) {
        case FileReadResult::kRead: return true;
        case FileReadResult::kCannotOpen: return false;
        case FileReadResult::kTooLarge:
            m_lastProblem = gamePath + ": larger than " + std::to_string(maxBytes) + " bytes; not read";
            ReportDataProblem(m_lastProblem);
            return false;
        case FileReadResult::kReadError: break;
    }
    m_lastProblem = gamePath + ": read error";
    ReportDataProblem(m_lastProblem);
    return false;
}

bool DataTextReader::ReadLine(std::string* line) {
    line->clear();
    // A text that ends in a line end gives no extra empty line: "a\n" yields "a" and then false.
    if (m_pos >= m_text.size()) return false;
    m_line = m_nextLine++;
    const size_t end = m_text.find_first_of("\r\n", m_pos);
    if (end == std::string::npos) {
        line->assign(m_text, m_pos, std::string::npos);
        m_pos = m_text.size();
        return true;
    }
    line->assign(m_text, m_pos, end - m_pos);
    m_pos = end + 1;
    // For "a\r\nb" end is 1 and m_pos becomes 2; stepping over the LF makes it 3, otherwise the
    // pair would count as two lines.
    if (m_text[end] == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n') ++m_pos;
    return true;
}

void DataTextReader::Rewind() {
    m_pos = 0;
    m_line = 0;
    m_nextLine = 1;
}

bool DataTextReader::SeekSection(const std::string& name) {
    Rewind();
    std::string line;
    for (;;) {
        const size_t start = m_pos;
        const int startLine = m_nextLine;
        if (!ReadLine(&line)) return false;
        if (line == name) {
            m_pos = start;
            m_nextLine = startLine;
            m_line = startLine > 1 ? startLine - 1 : 0;
            return true;
        }
    }
}

bool DataTextReader::ReadSectionCount(long long* count) {
    *count = 0;
    std::string line;
    if (!ReadLine(&line) || !ReadLine(&line)) return false;  // name, then label and count
    // For "units\t12" split is 5 and the number is parsed from "12". Further blanks before the
    // digits are skipped by NumberStart.
    const size_t split = line.find_first_of("\t ");
    const bool found = split != std::string::npos && ParseLeadingInt(line.substr(split + 1), count);
    // The result is ignored because a missing header line does not make the count invalid.
    ReadLine(&line);  // the column header
    return found;
}

// Stops on the blank after the word without consuming it, so a ReadLine that follows returns the
// rest of the same line under the right number.
bool DataTextReader::ReadWord(std::string* word) {
    word->clear();
    while (m_pos < m_text.size() && IsBlank(m_text[m_pos])) {
        const char c = m_text[m_pos++];
        // CR LF counts once; a lone CR ends a line as well.
        if (c == '\n' || (c == '\r' && (m_pos >= m_text.size() || m_text[m_pos] != '\n'))) ++m_nextLine;
    }
    if (m_pos >= m_text.size()) return false;
    m_line = m_nextLine;
    const size_t start = m_pos;
    while (m_pos < m_text.size() && !IsBlank(m_text[m_pos])) ++m_pos;
    word->assign(m_text, start, m_pos - start);
    return true;
}

bool DataTextReader::ReadInt(long long* value) {
    std::string word;
    *value = 0;
    return ReadWord(&word) && ParseWholeInt(word, value);
}

bool DataTextReader::ReadFloat(float* value) {
    std::string word;
    *value = 0.0f;
    return ReadWord(&word) && ParseWholeFloat(word, value);
}

// Uses the line of the last read, so call it before reading on.
void DataTextReader::Problem(const std::string& message) const {
    m_lastProblem = m_name + ":" + std::to_string(m_line) + ": " + message;
    ReportDataProblem(m_lastProblem);
}

namespace {

// from_chars is locale-independent; it takes no leading '+' or blanks, which
// atoi and atof skip.
const char* NumberStart(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    // A '+' before '-' is kept, so "+-5" reaches from_chars unchanged and is rejected instead of
    // being read as -5.
    if (*p == '+' && p[1] != '-') ++p;
    return p;
}

template <typename T>
bool ParseNumber(const std::string& text, T* value, bool whole) {
    *value = 0;
    const char* first = NumberStart(text);
    const char* last = text.c_str() + text.size();
    T parsed = 0;
    const auto result = std::from_chars(first, last, parsed);
    // "12abc" gives 12 when whole is false and fails when it is true, because parsing stops before
    // last. A number too large for T comes back as an error in ec.
    if (result.ec != std::errc() || (whole && result.ptr != last)) return false;
    *value = parsed;
    return true;
}

// Parses as double and narrows afterwards, so the range can be checked before the value becomes a
// float.
bool FloatNumber(const std::string& text, float* value, bool whole) {
    double parsed = 0.0;
    *value = 0.0f;
    // Only decimal forms: from_chars would also take "inf" and "nan".
    const char* first = NumberStart(text);
    const char c = *(*first == '-' ? first + 1 : first);
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
    // The limit lies just under the largest float, about 3.4e38, so the cast below cannot
    // overflow.
    if (!ParseNumber(text, &parsed, whole) || !std::isfinite(parsed) || std::fabs(parsed) > 3.0e38) return false;
    *value = static_cast<float>(parsed);
    return true;
}

}  // namespace

bool ParseLeadingInt(const std::string& text, long long* value) { return ParseNumber(text, value, false); }
bool ParseWholeInt(const std::string& text, long long* value) { return ParseNumber(text, value, true); }
bool ParseLeadingFloat(const std::string& text, float* value) { return FloatNumber(text, value, false); }
bool ParseWholeFloat(const std::string& text, float* value) { return FloatNumber(text, value, true); }

bool IsDataFilePath(const std::string& gamePath) {
    // The prefix is compared with regard to case, and "data\\" alone is refused because it names
    // no file.
    if (gamePath.compare(0, 5, "data\\") != 0 || gamePath.size() == 5) return false;
    if (gamePath.back() == '\\') return false;
    for (char c : gamePath)
        if (c == '/' || static_cast<unsigned char>(c) < 32) return false;
    return IsSafeGamePath(gamePath);
}

bool DataFileExists(const std::string& gamePath) { return PlatformFileExists(HostPath(gamePath)); }

// The inner block releases g_problemLock before g_DebugPaneLock is taken, so this function never
// holds both and sets no order between them.
void ReportDataProblem(const std::string& text) {
    if (g_echoProblems.load()) std::fprintf(stderr, "%s\n", text.c_str());
    {
        ScopedLock lock(g_problemLock);
        g_recentProblems.push_back(text);
        while (g_recentProblems.size() > kRecentProblems) g_recentProblems.pop_front();
    }
    ScopedLock lock(g_DebugPaneLock);
    if (DebugPane* pane = g_DebugPane.load()) pane->AddLogLine(text, DebugPane::LightRed());
}

// Returns a copy, so the caller can go through it without the lock while other threads report.
std::vector<std::string> RecentDataProblems() {
    ScopedLock lock(g_problemLock);
    return std::vector<std::string>(g_recentProblems.begin(), g_recentProblems.end());
}

void ClearDataProblems() {
    ScopedLock lock(g_problemLock);
    g_recentProblems.clear();
}

void SetDataProblemEcho(bool on) { g_echoProblems.store(on); }
