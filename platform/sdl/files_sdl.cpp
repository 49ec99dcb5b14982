// Files and folders on Linux (POSIX calls; SDL is not needed for these).
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

// Only the separators change, so "data\a.txt" becomes "data/a.txt"; letter case stays as given and
// must match the disk on a case-sensitive file system.
std::string HostPath(const std::string& gamePath) {
    std::string host = gamePath;
    for (char& c : host)
        if (c == '\\') c = '/';
    return host;
}

// Returns null when the open fails; otherwise the caller owns the stream and closes it. A mode of
// "rt" opens as "r".
FILE* OpenGameFile(const std::string& gamePath, const char* mode) {
    // "t" (text mode) means nothing here; glibc would take it as an unknown flag.
    std::string hostMode;
    for (const char* m = mode; *m; ++m)
        if (*m != 't') hostMode += *m;
    return std::fopen(HostPath(gamePath).c_str(), hostMode.c_str());
}

// True for a folder as well as a regular file, since only the success of stat() counts.
bool PlatformFileExists(const std::string& hostPath) {
    struct stat st;
    return ::stat(hostPath.c_str(), &st) == 0;
}

// The time is in nanoseconds since the Unix epoch: 2 s and 5 ns give 2000000005. On failure *time
// is left untouched.
bool PlatformGetFileWriteTime(const std::string& hostPath, int64_t* time) {
    struct stat st;
    if (::stat(hostPath.c_str(), &st) != 0) return false;
    *time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// Creates one level only; the parent must exist.
bool PlatformCreateDirectory(const std::string& hostPath) {
    if (hostPath.empty()) return false;
    if (::mkdir(hostPath.c_str(), 0777) == 0) return true;
    struct stat st;
    // Checking after mkdir() also accepts a folder that existed before or that another process
    // made meanwhile, while a regular file of that name gives false.
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write() may take fewer bytes than asked: if 4 of 10 are taken, the next pass starts 4
        // bytes on with 6 left.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A name beside the target that no other writer of this process or another
// one picks at the same time.
static std::string TemporaryNameFor(const std::string& hostPath) {
    static std::atomic<unsigned> counter{0};
    // The name stays in the target's folder because rename() and link() cannot cross file systems.
    // The process id separates processes and the counter separates threads: "a.sav" may give
    // "a.sav.tmp812_0".
    return hostPath + ".tmp" + std::to_string(static_cast<long>(::getpid())) + "_" +
           std::to_string(counter.fetch_add(1));
}

// Readers see either the old content or the complete new content, because the target's name moves
// only once the temporary file is finished.
bool WriteFileAtomically(const std::string& hostPath, const std::string& bytes) {
    if (hostPath.empty()) return false;
    const std::string temp = TemporaryNameFor(hostPath);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    // The data must reach the disk before the rename. The calls stand left of "&& ok" so that the
    // descriptor is closed even after a failed write.
    ok = (::fsync(fd) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = PlatformReplaceFile(temp, hostPath);
    // After a successful rename the temporary name no longer exists, so only a failure leaves
    // something to remove.
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// True means the target exists, not that this call copied it.
bool PlatformCopyFileIfAbsent(const std::string& fromHost, const std::string& toHost) {
    if (PlatformFileExists(toHost)) return true;  // an existing file is never overwritten
    std::ifstream in(fromHost, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    const std::string temp = TemporaryNameFor(toHost);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // The target gets its name only after the bytes are complete. link() adds a second name, so
    // the temporary one is removed on success and failure alike.
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    ok = (::fsync(fd) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    // link() refuses an existing target, so a file that appeared meanwhile
    // is kept as it is.
    if (ok && ::link(temp.c_str(), toHost.c_str()) != 0) ok = errno == EEXIST;
    ::unlink(temp.c_str());
    return ok;
}

bool PlatformDeleteFile(const std::string& hostPath) { return ::unlink(hostPath.c_str()) == 0; }

bool PlatformReplaceFile(const std::string& tempHost, const std::string& targetHost) {
    return ::rename(tempHost.c_str(), targetHost.c_str()) == 0;
}

// Creates every folder of an absolute host path.
static bool CreateFolderChain(const std::string& path) {
    // Starting at 1 skips the root slash: "/a/b/c" tries "/a", then "/a/b". Errors are ignored
    // here because existing folders also fail; the final call decides the result.
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0777);
    return PlatformCreateDirectory(path);
}

// Dropping a carriage return lets the closing quote be the last character, which the parser below
// requires.
static std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// The documents folder named in user-dirs.dirs: a line
// XDG_DOCUMENTS_DIR="$HOME/Documents" or with an absolute path; other forms
// are ignored, as xdg-user-dirs itself does.
static bool ReadXdgDocumentsDir(const std::string& home, std::string* out) {
    std::string configHome;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of the default under home.
    if (xdg && xdg[0] == '/')
        configHome = xdg;
    else
        configHome = home + "/.config";
    std::ifstream in(configHome + "/user-dirs.dirs");
    if (!in) return false;
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        line = TrimRight(line);
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line[p] == '#') continue;
        static const char key[] = "XDG_DOCUMENTS_DIR=";
        // sizeof counts the terminating null, hence the - 1.
        if (line.compare(p, sizeof(key) - 1, key) != 0) continue;
        std::string value = line.substr(p + sizeof(key) - 1);
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        std::string path;
        for (size_t i = 0; i < value.size(); ++i) {  // backslash escapes a character
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            path += value[i];
        }
        // The check on character 5 keeps "$HOMEX/docs" from matching. With home "/home/u",
        // "$HOME/Docs" becomes "/home/u/Docs".
        if (path.compare(0, 5, "$HOME") == 0 && (path.size() == 5 || path[5] == '/'))
            path = home + path.substr(5);
        else if (path.empty() || path[0] != '/')
            continue;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        *out = path;
        found = true;  // the last assignment wins, as in a shell
    }
    return found;
}

// Creates the folder if needed, and writes *out only on success.
bool PlatformGetDocumentsFolder(std::string* out) {
    const char* homeEnv = std::getenv("HOME");
    if (!homeEnv || homeEnv[0] != '/') return false;
    std::string home = homeEnv;
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    std::string folder;
    if (!ReadXdgDocumentsDir(home, &folder)) folder = home + "/Documents";
    if (!CreateFolderChain(folder)) return false;
    *out = folder;
    return true;
}

const char* PlatformPathSeparator() { return "/"; }

std::string PlatformPathAppend(const std::string& folderHost, const std::string& name) {
    if (folderHost.empty()) return name;
    if (folderHost.back() == '/') return folderHost + name;
    return folderHost + "/" + name;
}
