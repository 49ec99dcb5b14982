#pragma once
// Sectioned text data files. Around each section:
//   line 1  the section name, alone on its line
//   line 2  a label, a tab or a space, and the entry count in decimal
//   line 3  a line that is skipped (a column header)
//   line 4+ the entries, read by the file's own reader
// Lines may be of any length and may end in CR LF.
#include <iosfwd>
#include <string>

// Rewinds the stream and finds the first line equal to name (whole line,
// case included, a trailing CR ignored); leaves the stream at the start of
// that line and returns true. False when no line matches (the stream is
// then in a failed state; the next search clears it) or when the file is
// not open.
bool SeekSection(std::istream& file, const std::string& name);
bool SeekSection(std::ifstream& file, const std::string& name);

// At the start of a section's name line: skips it, reads the count from the
// label line, skips the header line, so the stream is at the first entry.
// count := 0 when the label line holds no number. The count is the file's:
// callers bound it by what they can hold.
void ReadSectionCount(std::istream& file, int* count);
