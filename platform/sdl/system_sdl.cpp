// System facts on Linux.
#include "platform/system.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

int PlatformLogicalProcessorCount() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

bool PlatformGetVersion(PlatformVersion* out) {
    // Not Windows: report a current NT version, so every "2000 or later"
    // test holds.
    out->major = 10;
    out->minor = 0;
    out->platformId = 2;
    return true;
}

std::string PlatformLastErrorText() {
    const int error = errno;
    if (error == 0) return std::string();
    char buffer[256] = {};
    // The GNU strerror_r returns the text, not always in the buffer.
    const char* text = strerror_r(error, buffer, sizeof(buffer));
    return text ? std::string(text) : std::string();
}

std::string PlatformOpenFileDialog(const std::string&, const std::string&, const std::string&) { return std::string(); }

std::string PlatformSaveFileDialog(const std::string&, const std::string&, const std::string&) { return std::string(); }

// No system dialog here: the editor asks for the path itself.
EditorDialogResult PlatformEditorFileDialog(bool, const std::string&, std::string*) {
    return EditorDialogResult::kUnavailable;
}

bool PlatformOpenInTextEditor(const std::string& hostPath) {
    char program[] = "xdg-open";
    std::string argument = hostPath;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return false;
    // Reaped in the background, however long the opener lives.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
