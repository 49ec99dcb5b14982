#pragma once
// Facts about the machine and the system: processor identification,
// processor count, system version, the text of the last system error, and
// the file dialogs.
#include <string>

// Runs the processor identification instruction for a leaf and stores
// EAX, EBX, ECX, EDX in regs. False when the processor has none.
bool PlatformCpuid(unsigned leaf, unsigned regs[4]);

// Logical processors the system runs on (at least 1).
int PlatformLogicalProcessorCount();

// The system version as GetVersionExA reports it. platformId: 1 for the
// Windows 9x family, 2 for NT. Other systems report NT 10.0.
struct PlatformVersion {
    int major;
    int minor;
    int platformId;
};
bool PlatformGetVersion(PlatformVersion* out);

// The system's text for the calling thread's last error, without the
// trailing period and line break of system messages; "" when there is none.
std::string PlatformLastErrorText();

// The open and save dialogs: the chosen full path, "" when cancelled or
// when the system has no dialog.
std::string PlatformOpenFileDialog(const std::string& pattern, const std::string& description,
                                   const std::string& title);
std::string PlatformSaveFileDialog(const std::string& pattern, const std::string& description,
                                   const std::string& title);

// The level editor's dialog for files with one extension ("txt"): owned by
// the active window, the folder (and, to open, the file) must exist, an
// existing file is confirmed before it is replaced, the working folder is
// kept, and the cursor is shown while it is open.
enum class EditorDialogResult { kChosen, kCancelled, kUnavailable };
EditorDialogResult PlatformEditorFileDialog(bool save, const std::string& extension, std::string* path);

// Opens a text file in the system's text editor, running the editor
// program directly (no command processor). False when it cannot be started.
bool PlatformOpenInTextEditor(const std::string& hostPath);
