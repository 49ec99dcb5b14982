#pragma once
// A fresh, empty folder for one test, removed again when the test ends (a
// file still open elsewhere then, under Windows, leaves its folder behind).
// Tests that read or write per-user files point the game at one of these,
// never at the real documents folder.
#include <string>

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; }
    // path/name with the host separator.
    std::string File(const std::string& name) const;

private:
    std::string m_path;
};

// Makes a folder the working directory for a scope, so game paths such as
// data\models\x.mbm resolve inside it, and puts the old one back after.
class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::string& path);
    ~ScopedWorkingDir();
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

    // False when the folder could not be made the working directory.
    bool Active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

// Removes a file, a link (never followed) or a folder with all in it, in a
// bounded number of passes; false when something is left after them. Under
// Windows a removed name stays listed while another name of the same file (a
// hard link) is open anywhere, so a pass can leave a folder not yet empty:
// the standard library's remove_all then never returns.
bool RemoveTree(const std::string& hostPath);

// Copies a file, or a folder with all in it, replacing what is there; false,
// with the reason in *why, when something could not be copied. Under Wine a
// reader that does not share deletion cannot open a file while another
// program deletes one of the file's other names (the tests hard-link the
// source tree's data into their scratch folders and remove those when they
// end), so each file is tried again for up to two seconds.
bool CopyPath(const std::string& from, const std::string& to, std::string* why = nullptr);

// Reads a whole file as bytes; empty when it cannot be opened.
std::string ReadWholeFile(const std::string& hostPath);
// Writes bytes to a file, replacing it; false when that fails.
bool WriteWholeFile(const std::string& hostPath, const std::string& bytes);
