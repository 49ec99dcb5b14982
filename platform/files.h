#pragma once
// Files and folders. Game code names files with its own '\' paths relative
// to the working directory ("data\fonts\font1.ttf"); these functions turn
// them into the host's form. Paths that come from data files or typed names
// are checked with IsSafeGamePath before use.
#include <cstdint>
#include <cstdio>
#include <string>

// The host form of a game path: '\' becomes the host separator. The text is
// not otherwise changed (names are matched case-sensitively on Linux).
std::string HostPath(const std::string& gamePath);

// True when a relative game path stays inside the working directory: no
// "..", no absolute path, no drive letter or ':', no empty component, no
// component ending in '.' or ' ' (which Windows would strip).
bool IsSafeGamePath(const std::string& gamePath);

// fopen of HostPath(gamePath); null on failure.
FILE* OpenGameFile(const std::string& gamePath, const char* mode);

// Host paths below (already in host form).
bool PlatformFileExists(const std::string& hostPath);
bool PlatformCreateDirectory(const std::string& hostPath);  // true when it exists afterwards
bool PlatformCopyFileIfAbsent(const std::string& fromHost, const std::string& toHost);
bool PlatformDeleteFile(const std::string& hostPath);
// When the file was last written, in the host's own units (only compared
// with other such times); false when it does not exist.
bool PlatformGetFileWriteTime(const std::string& hostPath, int64_t* time);
// Renames tempHost over targetHost, replacing it in one step.
bool PlatformReplaceFile(const std::string& tempHost, const std::string& targetHost);

// Writes bytes to a temporary file beside hostPath and renames it over
// hostPath, so a crash never leaves a truncated file. False on any failure
// (the old file is then untouched).
bool WriteFileAtomically(const std::string& hostPath, const std::string& bytes);

// The user's documents folder (Windows: the personal folder; Linux: the XDG
// documents folder, else $HOME/Documents), created when missing. False when
// there is none.
bool PlatformGetDocumentsFolder(std::string* out);

// The host's path separator as text ("\\" or "/").
const char* PlatformPathSeparator();

// folder + separator + name in host form (PathAppendA on Windows). Empty
// when the result would be too long for the host.
std::string PlatformPathAppend(const std::string& folderHost, const std::string& name);
