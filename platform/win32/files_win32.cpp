// Files and folders on Windows.
#include "platform/files.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

std::string HostPath(const std::string& gamePath) {
    // The game's '\' already is the host separator.
    return gamePath;
}

namespace {

bool ReadOnlyMode(const char* mode) {
    return mode[0] == 'r' && !std::strchr(mode, '+');
}

// Read with every sharing right, delete included: a file read here may be
// replaced by a safe write, or its name removed (another name of the same
// file, a hard link, may be in the middle of going), meanwhile. fopen asks
// for no delete sharing, and then such an open fails outright.
FILE* OpenForReading(const std::string& hostPath, const char* mode) {
    HANDLE file = CreateFileA(hostPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    const int flags = _O_RDONLY | (std::strchr(mode, 'b') ? _O_BINARY : _O_TEXT);
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), flags);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* stream = _fdopen(descriptor, mode);
    if (!stream) _close(descriptor);
    return stream;
}

}  // namespace

FILE* OpenGameFile(const std::string& gamePath, const char* mode) {
    if (ReadOnlyMode(mode)) return OpenForReading(HostPath(gamePath), mode);
    return std::fopen(HostPath(gamePath).c_str(), mode);
}

bool PlatformFileExists(const std::string& hostPath) {
    return GetFileAttributesA(hostPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool PlatformGetFileWriteTime(const std::string& hostPath, int64_t* time) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(hostPath.c_str(), GetFileExInfoStandard, &data)) return false;
    *time = static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                 data.ftLastWriteTime.dwLowDateTime);
    return true;
}

bool PlatformCreateDirectory(const std::string& hostPath) {
    if (hostPath.empty()) return false;
    if (CreateDirectoryA(hostPath.c_str(), nullptr)) return true;
    const DWORD attributes = GetFileAttributesA(hostPath.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

std::string TemporaryNameFor(const std::string& hostPath) {
    static std::atomic<unsigned> counter{0};
    return hostPath + ".tmp" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(counter.fetch_add(1));
}

}  // namespace

bool PlatformCopyFileIfAbsent(const std::string& fromHost, const std::string& toHost) {
    // An existing file is never overwritten and counts as present.
    if (PlatformFileExists(toHost)) return true;
    // Copied beside the target first, so a crash never leaves a torn copy
    // under the target's name.
    const std::string temp = TemporaryNameFor(toHost);
    if (!CopyFileA(fromHost.c_str(), temp.c_str(), TRUE)) return false;
    bool ok = MoveFileExA(temp.c_str(), toHost.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    // A file that appeared meanwhile is kept as it is.
    if (!ok) {
        const DWORD error = GetLastError();
        ok = (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) && PlatformFileExists(toHost);
        DeleteFileA(temp.c_str());
    }
    return ok;
}

bool PlatformDeleteFile(const std::string& hostPath) { return DeleteFileA(hostPath.c_str()) != 0; }

bool PlatformReplaceFile(const std::string& tempHost, const std::string& targetHost) {
    return MoveFileExA(tempHost.c_str(), targetHost.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool WriteFileAtomically(const std::string& hostPath, const std::string& bytes) {
    if (hostPath.empty()) return false;
    const std::string temp = TemporaryNameFor(hostPath);
    HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (ok && left > 0) {
        const DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
        DWORD written = 0;
        ok = WriteFile(file, data, chunk, &written, nullptr) && written == chunk;
        data += written;
        left -= written;
    }
    ok = FlushFileBuffers(file) && ok;
    ok = CloseHandle(file) && ok;
    if (ok) ok = PlatformReplaceFile(temp, hostPath);
    if (!ok) DeleteFileA(temp.c_str());
    return ok;
}

bool PlatformGetDocumentsFolder(std::string* out) {
    char path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return false;
    *out = path;
    return !out->empty();
}

const char* PlatformPathSeparator() { return "\\"; }

std::string PlatformPathAppend(const std::string& folderHost, const std::string& name) {
    if (folderHost.size() >= MAX_PATH) return std::string();
    char path[MAX_PATH] = {};
    std::snprintf(path, sizeof(path), "%s", folderHost.c_str());
    if (!PathAppendA(path, name.c_str())) return std::string();
    return path;
}
