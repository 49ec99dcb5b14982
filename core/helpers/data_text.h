#pragma once
// Reading the game's own text data files (unit tables, animation lists and
// animation files, ...): lines and whitespace-separated words that know
// their file and line, numbers in the C locale whatever the process locale,
// and one place where problems with the data are reported.
#include <cstddef>
#include <string>
#include <vector>

// Data files are small; anything larger is refused before it is read.
constexpr size_t kMaxDataFileBytes = 4u << 20;

class DataTextReader {
public:
    DataTextReader() = default;
    // A reader over text already in memory; name is what messages show.
    DataTextReader(std::string name, std::string text);

    // Reads the whole file at a game path. False (with a message) when it is
    // larger than maxBytes; false without one when it cannot be opened.
    bool Open(const std::string& gamePath, size_t maxBytes = kMaxDataFileBytes);

    // The next line without its end: lines end at LF, a CR before it (or a
    // CR alone, the old Mac ending) is not part of the line. False at the end.
    bool ReadLine(std::string* line);
    // The next run of non-blank characters (blanks: space, tab, CR, LF, VT,
    // FF, NUL). False at the end of the text.
    bool ReadWord(std::string* word);
    // The next word as a whole number / a finite real. False, with the word
    // consumed, when there is no word or it is not such a number.
    bool ReadInt(long long* value);
    bool ReadFloat(float* value);

    // Back to the start of the text.
    void Rewind();
    // The section lookup: from the start of the text, finds the first line
    // equal to name (its line end not included) and leaves the reader at the
    // start of that line. False, with the reader at the end, when no line is.
    bool SeekSection(const std::string& name);
    // At the start of a section's name line: skips it, reads the count from
    // the label line (a word, a tab or space, the number), skips the header
    // line. count := 0 with false when the label line holds no number or the
    // text ends first; the number is the file's, for the caller to bound.
    bool ReadSectionCount(long long* count);

    // 1-based line of what was read last (0 before anything was read).
    int Line() const { return m_line; }
    const std::string& Name() const { return m_name; }
    bool AtEnd() const { return m_pos >= m_text.size(); }

    // Reports "name:line: message".
    void Problem(const std::string& message) const;
    // The last problem this reader reported (as reported); empty when none.
    const std::string& LastProblem() const { return m_lastProblem; }

private:
    std::string m_name;
    std::string m_text;
    size_t m_pos = 0;
    int m_line = 0;
    int m_nextLine = 1;  // line of the character at m_pos
    mutable std::string m_lastProblem;
};

// Numbers as the C runtime's atoi/atof read them (their leading numeric
// part, in the C locale). False when the text does not start with a number
// or the number does not fit (value 0 then); reals must be finite.
bool ParseLeadingInt(const std::string& text, long long* value);
bool ParseLeadingFloat(const std::string& text, float* value);
// The whole text is one number.
bool ParseWholeInt(const std::string& text, long long* value);
bool ParseWholeFloat(const std::string& text, float* value);

// A path from a data file that names a file inside data\: a safe game path
// (no "..", drive, absolute or empty part) beginning with "data\".
bool IsDataFilePath(const std::string& gamePath);
// Whether a game path names an existing file.
bool DataFileExists(const std::string& gamePath);

// Reports a problem with a data file: written to the standard error stream
// and the debug console's log (when there is one), and kept among the
// recent problems. The game goes on with the reader's default.
void ReportDataProblem(const std::string& text);
// The last problems reported (at most 64, oldest first), for checks.
std::vector<std::string> RecentDataProblems();
void ClearDataProblems();
// Whether problems are also written to the standard error stream (on by
// default; the fuzz programs turn it off).
void SetDataProblemEcho(bool on);
