#pragma once
// The developer console: the debug states, the watched values ("hooks") and
// the F8 overlay that switches the states, shows the hooks and runs typed
// commands. There is one console, g_DebugPane, created during the start-up
// data load and destroyed at shutdown.
//
// Worker threads run before the console exists and after it is gone, so
// code outside the main thread never dereferences g_DebugPane: it reads
// states with DebugStateOn and publishes values with the static hook
// functions below, which do nothing while there is no console. All of them
// hold g_DebugPaneLock, and DestroyDebugPane takes the console away under
// the same lock, so no reader ever sees a freed console.
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/debug/debug_hook.h"
#include "core/debug/debug_states.h"
#include "core/math/types.h"
#include "core/sys/threads.h"

class DebugConsoleView;

// One line written to the console log. hasColour false: the log's default
// colour.
struct DebugLogLine {
    std::string text;
    PackedColor colour = 0;
    bool hasColour = false;
};

class DebugPane {
public:
    // Most lines the log keeps, and most history entries written back.
    static constexpr int kLogLines = 35;
    static constexpr int kHistoryLinesSaved = 50;

    // historyPath: the command history file (a game path or a host path);
    // read here, written back by the destructor.
    explicit DebugPane(const std::string& historyPath);
    ~DebugPane();
    DebugPane(const DebugPane&) = delete;
    DebugPane& operator=(const DebugPane&) = delete;

    // --- States (main thread; other threads use DebugStateOn) --------------
    // The state of that name (any case), or null after logging
    // "State not found: <name>" in light red.
    std::atomic<bool>* FindState(const std::string& name);
    bool IsStateOn(DebugState state) const;
    void SetState(DebugState state, bool on);

    // --- Hooks (any thread) ----------------------------------------------
    // Register or update a watched value on the live console; nothing
    // happens while there is no console. A pointer hook reads its variable
    // whenever it is shown and hooks are never removed, so the variable
    // must outlive the console; values that change each frame are
    // published with the Set forms instead.
    static void HookBool(bool* variable, const std::string& name);
    static void SetHookBool(bool value, const std::string& name);
    static void HookInt(int* variable, const std::string& name);
    static void SetHookInt(const int& value, const std::string& name);
    static void HookFloat(float* variable, const std::string& name);
    static void SetHookFloat(const float& value, const std::string& name);
    static void HookVector3(Vector3* variable, const std::string& name);
    static void SetHookVector3(const Vector3& value, const std::string& name);
    static void HookVector4(Vector4* variable, const std::string& name);
    static void SetHookVector4(const Vector4& value, const std::string& name);

    // Replaces the type and value of the hook with exactly this name
    // (keeping its shown flag) or appends the hook.
    void SetHook(const DebugHook& hook);
    // Sets the shown flag of the hook with exactly this name, or logs
    // "Hook name not found: <name>" in light red.
    void SetHookShown(const std::string& name, bool shown);
    std::string GetHookText(const DebugHook& hook);
    std::string GetHookNames();
    // A copy of the hooks, in registration order.
    std::vector<DebugHook> GetHooks();
    // "<name>: <text>" of every shown hook, in registration order: the
    // lines Draw puts at the left edge of the screen.
    std::vector<std::string> GetShownHookLines();

    // --- Console ----------------------------------------------------------
    // Runs the input line as a command and empties it.
    void ExecuteCommand();
    void Help(const std::string& topic);
    void Reload(const std::string& thingy);
    // Per frame from the screen stack's update pass: typed characters,
    // scrolling, F8, and taking the input away from the game while open.
    void Update(float dt);
    // Per frame from the draw pass, under the render lock.
    void Draw();

    // One typed character as Update takes it: printable characters edit the
    // input line; Backspace, Enter, Up and Down (0xFF, 0xFE, 0xF7, 0xF6)
    // edit, run and browse the history.
    void HandleTypedChar(unsigned char code);

    void SetInputLine(const std::string& line) { m_inputLine = line; }
    const std::string& GetInputLine() const { return m_inputLine; }
    bool IsOpen() const { return m_open; }
    float GetScroll() const { return m_scroll; }
    const std::vector<std::string>& GetHistory() const { return m_history; }
    int GetHistoryIndex() const { return m_historyIndex; }
    // The lines written to the log, oldest first (at most kLogLines).
    std::vector<DebugLogLine> GetLogLines();
    // How many lines were written since the console was made.
    long GetLogLinesWritten();

    // Writes a line to the log in the default colour or in a given one.
    void AddLogLine(const std::string& text);
    void AddLogLine(const std::string& text, PackedColor colour);

    // What the console draws with (main thread); null when it was made
    // without a view (see SetDebugConsoleViewMaker).
    DebugConsoleView* GetView() { return m_view.get(); }

    // Packed colours of the log in the back end's byte order.
    static PackedColor LightRed();
    static PackedColor CommandBlue();

private:
    void AddLogLine(const DebugLogLine& line);
    void ReadHistory();
    void WriteHistory() const;
    // Sets the hook on the live console, if there is one (any thread).
    static void PublishHook(const std::string& name, int type, const DebugHookValue& value);

    // Guarded by g_DebugPaneLock. The states are not here: they are
    // atomics of process lifetime (see debug_states.h), so a reader never
    // waits for a lock and never touches a freed console.
    std::vector<DebugHook> m_hooks;

    // Console (main thread).
    std::string m_historyPath;
    float m_scroll = 1.0f;
    bool m_open = false;
    std::string m_inputLine;
    std::deque<DebugLogLine> m_log;
    long m_logLinesWritten = 0;
    // Lines not yet handed to the drawn log. The drawn log is fed by Draw
    // on the main thread, outside the console's lock, because building
    // text takes the render lock, which is always taken before it.
    std::deque<DebugLogLine> m_linesToShow;
    float m_toggleTimer = 0.0f;
    std::vector<std::string> m_history;
    int m_historyIndex = 0;
    // Textures and the text log of the overlay, or null.
    std::unique_ptr<DebugConsoleView> m_view;
};

// The console's lock. It guards the hooks and command execution, and the
// console's existence: it lives for the whole process, beside the console
// rather than inside it, so a thread waiting for it never waits on freed
// memory. Recursive.
extern CriticalSection g_DebugPaneLock;
// The console; null before CreateDebugPane and after DestroyDebugPane.
// Only the main thread may use the object itself.
extern std::atomic<DebugPane*> g_DebugPane;

// Creates the console when there is none, with its history in the per-user
// folder ("dpane.history").
void CreateDebugPane();
// The same with the history file at a given path.
void CreateDebugPane(const std::string& historyPath);
// Takes the console away (so other threads stop seeing it) and deletes it,
// which writes the history.
void DestroyDebugPane();

// The history file of the per-user folder.
std::string GetDebugHistoryPath();
