// System facts on Windows.
#include "platform/system.h"

#include <windows.h>
#include <commdlg.h>

#include <string>

// Answers questions about the machine, turns the last Windows error into text, runs the file
// dialogs and starts a text editor. The functions share no state of their own, but the error text
// depends on the calling thread's last error code.
int PlatformLogicalProcessorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors == 0 ? 1 : static_cast<int>(info.dwNumberOfProcessors);
}

// Since Windows 8.1 the version reported depends on the program's manifest, so it can be lower
// than the real one. On failure out is untouched.
bool PlatformGetVersion(PlatformVersion* out) {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const BOOL ok = GetVersionExA(&info);
#pragma GCC diagnostic pop
    if (!ok) return false;
    out->major = static_cast<int>(info.dwMajorVersion);
    out->minor = static_cast<int>(info.dwMinorVersion);
    out->platformId = static_cast<int>(info.dwPlatformId);
    return true;
}

// Call straight after the failed call, since other Windows calls may replace the code. "Access is
// denied." with its line break becomes "Access is denied"; a code without a system message gives
// an empty string.
std::string PlatformLastErrorText() {
    const DWORD error = GetLastError();
    char buffer[1000] = {};
    // System messages may hold placeholders such as %1; without the ignore flag FormatMessage
    // would look for arguments that are not passed.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, sizeof(buffer) - 1, nullptr);
    std::string text(buffer, length < sizeof(buffer) ? length : sizeof(buffer) - 1);
    // System messages end in a period and a line break.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

static std::string RunFileDialog(bool save, const std::string& pattern, const std::string& description,
                                 const std::string& title) {
    // Filter: description, zero, pattern, two zeros.
    std::string filter = description;
    // Appended as single characters because a zero inside a literal would end the text there.
    filter += '\0';
    filter += pattern;
    filter += '\0';
    filter += '\0';
    char fileName[512] = {};
    OPENFILENAMEA record = {};
    record.lStructSize = sizeof(record);
    record.hwndOwner = nullptr;
    record.lpstrFilter = filter.c_str();
    record.nFilterIndex = 1;
    record.lpstrFile = fileName;
    record.nMaxFile = 511;
    record.lpstrTitle = title.c_str();
    record.Flags = save ? (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY) : 0;
    const BOOL chosen = save ? GetSaveFileNameA(&record) : GetOpenFileNameA(&record);
    // Cancelling and a dialog error both give an empty string.
    return chosen ? std::string(fileName) : std::string();
}

std::string PlatformOpenFileDialog(const std::string& pattern, const std::string& description, const std::string& title) {
    return RunFileDialog(false, pattern, description, title);
}

std::string PlatformSaveFileDialog(const std::string& pattern, const std::string& description, const std::string& title) {
    return RunFileDialog(true, pattern, description, title);
}

EditorDialogResult PlatformEditorFileDialog(bool save, const std::string& extension, std::string* path) {
    const std::string pattern = "*." + extension;
    std::string filter = pattern;
    filter += '\0';
    filter += pattern;
    filter += '\0';
    filter += '\0';
    std::string buffer(MAX_PATH, '\0');
    OPENFILENAMEA record = {};
    record.lStructSize = sizeof(record);
    // The owner window is disabled while the dialog is open.
    record.hwndOwner = GetActiveWindow();
    record.lpstrFilter = filter.c_str();
    record.nFilterIndex = 1;
    record.lpstrFile = &buffer[0];
    record.nMaxFile = static_cast<DWORD>(buffer.size());
    // OFN_NOCHANGEDIR puts the current directory back after browsing, so relative paths keep their
    // meaning.
    record.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    // Raises the cursor counter for the dialog; the call after it lowers it again whatever the
    // outcome, keeping the count balanced.
    ShowCursor(TRUE);
    const BOOL chosen = save ? GetSaveFileNameA(&record) : GetOpenFileNameA(&record);
    ShowCursor(FALSE);
    if (!chosen) return EditorDialogResult::kCancelled;
    *path = buffer.c_str();
    return EditorDialogResult::kChosen;
}

bool PlatformOpenInTextEditor(const std::string& hostPath) {
    // The quotes keep a path with spaces as one argument.
    std::string commandLine = "notepad.exe \"" + hostPath + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // Windows may write to the command line, hence the mutable string. The call does not wait for
    // the editor to close.
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Closing the handles only gives up our references; the editor runs on.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
