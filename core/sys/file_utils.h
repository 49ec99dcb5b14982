#pragma once
// Whole-file and line-wise reading, folder chains and the file dialogs.
// Paths are game paths ('\' separators) or host paths; both are opened
// through the platform's game-path helper.
#include <cstddef>
#include <string>
#include <vector>

// Creates every folder along the path; the part after the last separator
// is never created, so a file path creates exactly its directory's folders.
// Failures (existing folders, drive names) are ignored.
void CreateDirectoriesForPath(const std::string& path);

// The file's bytes, "" when it cannot be opened. Text mode turns each
// CR LF into LF, the same on every platform; every other byte is kept.
std::string ReadFileToString(const std::string& path, bool binary);

// Every byte of a file, when it holds at most maxBytes (nothing is kept
// otherwise).
enum class FileReadResult { kRead, kCannotOpen, kTooLarge, kReadError };
FileReadResult ReadFileLimited(const std::string& path, size_t maxBytes, std::string* out);

// Appends the file's lines (without line ends) up to the first empty line
// or the end; lines is not cleared first. False when the file cannot be opened.
bool ReadTextLines(std::vector<std::string>& lines, const std::string& path);

// ReadFileToString in text mode, split at line feeds (empty lines skipped).
void ReadFileLines(std::vector<std::string>& lines, const std::string& path);

// The length in bytes, 0 when the file cannot be opened.
int GetFileLength(const std::string& path);

// The platform's open and save dialogs: the chosen path, "" when cancelled.
std::string OpenFileDialog(const std::string& pattern, const std::string& description, const std::string& title);
std::string SaveFileDialog(const std::string& pattern, const std::string& description, const std::string& title);
