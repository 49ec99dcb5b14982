// The console object's life and its registry of states and hooks.
#include "core/debug/debug_pane.h"

#include <exception>

#include "core/debug/debug_console_view.h"
#include "core/math/color.h"
#include "core/sys/value.h"
#include "platform/renderer.h"

CriticalSection g_DebugPaneLock;
// Written only under g_DebugPaneLock but atomic as well, because CreateDebugPane tests it before
// taking the lock.
std::atomic<DebugPane*> g_DebugPane{nullptr};

namespace {

// Consoles may be made on any thread (tests do), so the maker is atomic.
std::atomic<DebugConsoleViewMaker> g_ViewMaker{nullptr};

}  // namespace

// Affects only consoles made afterwards; an existing one keeps the view it has. The release store
// pairs with the acquire load in the constructor.
void SetDebugConsoleViewMaker(DebugConsoleViewMaker make) { g_ViewMaker.store(make, std::memory_order_release); }

// The states outlive any console, so they are reset here and do not carry over from an earlier
// one. The history is read last, and may itself add a log line if the file is too large.
DebugPane::DebugPane(const std::string& historyPath) : m_historyPath(historyPath) {
    ResetDebugStates();
    if (DebugConsoleViewMaker make = g_ViewMaker.load(std::memory_order_acquire)) m_view = make();
    ReadHistory();
}

// Writes at most the newest kHistoryLinesSaved entries, and nothing when the path is empty.
DebugPane::~DebugPane() { WriteHistory(); }

void CreateDebugPane() {
    // Tested here as well, so that the per-user path is not worked out when a console already
    // exists.
    if (g_DebugPane.load(std::memory_order_acquire) != nullptr) return;
    CreateDebugPane(GetDebugHistoryPath());
}

// The first test is only a shortcut; the exchange below decides. The console is built before the
// lock is taken, so the history file is read without holding it. If two threads get this far, the
// second finds the pointer set, keeps ownership of its own console, and pane deletes it on return.
// The lock is declared after pane and so is released before that happens.
void CreateDebugPane(const std::string& historyPath) {
    if (g_DebugPane.load(std::memory_order_acquire) != nullptr) return;
    auto pane = std::make_unique<DebugPane>(historyPath);
    ScopedLock lock(g_DebugPaneLock);
    DebugPane* expected = nullptr;
    // On success the global owns the console until DestroyDebugPane.
    if (g_DebugPane.compare_exchange_strong(expected, pane.get(), std::memory_order_acq_rel)) pane.release();
}

// A second call, or one with no console, exchanges null for null and deletes nothing. The owner is
// declared outside the inner block so that it outlives the lock.
void DestroyDebugPane() {
    std::unique_ptr<DebugPane> pane;
    {
        // Every user outside the main thread holds this lock while it uses
        // the console, so once the pointer is gone nobody can still see it.
        ScopedLock lock(g_DebugPaneLock);
        pane.reset(g_DebugPane.exchange(nullptr, std::memory_order_acq_rel));
    }
    // Deleted (and its history written) outside the lock.
}

// --- States ------------------------------------------------------------------

std::atomic<bool>* DebugPane::FindState(const std::string& name) {
    DebugState state;
    // The pointer refers to a flag of process lifetime, so it stays valid even after this console
    // is deleted.
    if (DebugStateFromName(name, &state)) return &DebugStateValue(state);
    AddLogLine("State not found: " + name, LightRed());
    return nullptr;
}

// The relaxed load gives the flag's own value and orders no other memory, so a state must not be
// used to signal that other data is ready.
bool DebugPane::IsStateOn(DebugState state) const {
    return DebugStateValue(state).load(std::memory_order_relaxed);
}

void DebugPane::SetState(DebugState state, bool on) {
    DebugStateValue(state).store(on, std::memory_order_relaxed);
}

// --- Hooks -------------------------------------------------------------------

void DebugPane::PublishHook(const std::string& name, int type, const DebugHookValue& value) {
    // The hook is filled in before locking to keep the locked part short. The pointer must be
    // loaded under the lock: otherwise DestroyDebugPane could delete the console between the load
    // and SetHook.
    DebugHook hook;
    hook.name = name;
    hook.type = type;
    hook.value = value;
    ScopedLock lock(g_DebugPaneLock);
    DebugPane* pane = g_DebugPane.load(std::memory_order_acquire);
    if (pane) pane->SetHook(hook);
}

namespace {

// The union member that holds each kind of watched value.
DebugHookValue HookValue(const void* pointer) {
    DebugHookValue v{};
    v.pointer = pointer;
    return v;
}
DebugHookValue HookValue(bool value) {
    DebugHookValue v{};
    v.boolValue = value;
    return v;
}
DebugHookValue HookValue(int value) {
    DebugHookValue v{};
    v.intValue = value;
    return v;
}
DebugHookValue HookValue(float value) {
    DebugHookValue v{};
    v.floatValue = value;
    return v;
}
DebugHookValue HookValue(const Vector3& value) {
    DebugHookValue v{};
    v.vector3 = value;
    return v;
}
DebugHookValue HookValue(const Vector4& value) {
    DebugHookValue v{};
    v.vector4 = value;
    return v;
}

}  // namespace

// Stores only the address; the variable is read each time the text is made. The type constant and
// the HookValue overload must name the same union member, because HookText picks the member from
// the type alone and nothing checks the pair.
void DebugPane::HookBool(bool* variable, const std::string& name) {
    PublishHook(name, kDebugHookBoolPointer, HookValue(static_cast<const void*>(variable)));
}
void DebugPane::SetHookBool(bool value, const std::string& name) {
    PublishHook(name, kDebugHookBool, HookValue(value));
}
void DebugPane::HookInt(int* variable, const std::string& name) {
    PublishHook(name, kDebugHookIntPointer, HookValue(static_cast<const void*>(variable)));
}
// The reference is only read during the call and the value is copied, so a temporary or a local
// variable may be passed.
void DebugPane::SetHookInt(const int& value, const std::string& name) {
    PublishHook(name, kDebugHookInt, HookValue(value));
}
void DebugPane::HookFloat(float* variable, const std::string& name) {
    PublishHook(name, kDebugHookFloatPointer, HookValue(static_cast<const void*>(variable)));
}
void DebugPane::SetHookFloat(const float& value, const std::string& name) {
    PublishHook(name, kDebugHookFloat, HookValue(value));
}
void DebugPane::HookVector3(Vector3* variable, const std::string& name) {
    PublishHook(name, kDebugHookVector3Pointer, HookValue(static_cast<const void*>(variable)));
}
void DebugPane::SetHookVector3(const Vector3& value, const std::string& name) {
    PublishHook(name, kDebugHookVector3, HookValue(value));
}
void DebugPane::HookVector4(Vector4* variable, const std::string& name) {
    PublishHook(name, kDebugHookVector4Pointer, HookValue(static_cast<const void*>(variable)));
}
void DebugPane::SetHookVector4(const Vector4& value, const std::string& name) {
    PublishHook(name, kDebugHookVector4, HookValue(value));
}

// Locks again although PublishHook already holds the lock, so that direct calls are covered too.
// Publishing 3 and then 4 under one name leaves a single hook holding 4 in its first position, and
// the type may change between pointer and copy.
void DebugPane::SetHook(const DebugHook& hook) {
    ScopedLock lock(g_DebugPaneLock);
    for (DebugHook& existing : m_hooks) {
        if (existing.name == hook.name) {
            existing.type = hook.type;
            existing.value = hook.value;
            return;
        }
    }
    // The new hook keeps the shown flag it came with. PublishHook leaves that false, so a newly
    // published hook stays hidden until it is shown by name.
    m_hooks.push_back(hook);
}

void DebugPane::SetHookShown(const std::string& name, bool shown) {
    ScopedLock lock(g_DebugPaneLock);
    for (DebugHook& hook : m_hooks) {
        if (hook.name == name) {
            hook.shown = shown;
            // Stopping at the first match is enough, because SetHook never stores the same name
            // twice.
            return;
        }
    }
    AddLogLine("Hook name not found: " + name, LightRed());
}

namespace {

// Numbers read as everywhere else in the game: through Value ("%i", "%f").
std::string FormatInt(int value) { return Value(value).GetString(); }

std::string FormatFloat(float value) { return Value(value).GetString(); }

std::string FormatBool(bool value) { return value ? "true" : "false"; }

std::string FormatVector3(const Vector3& v) {
    return "(" + FormatFloat(v.x) + ", " + FormatFloat(v.y) + ", " + FormatFloat(v.z) + ")";
}

std::string FormatVector4(const Vector4& v) {
    return "(" + FormatFloat(v.x) + ", " + FormatFloat(v.y) + ", " + FormatFloat(v.z) + ", " +
           FormatFloat(v.w) + ")";
}

// Thrown for a pointer hook registered with a null variable: reading it
// would fault, which the text reports as a failed evaluation.
struct NullHookVariable : std::exception {};

// Detects only null. The caller must choose the T that matches the hook's type, and the variable
// must still exist.
template <typename T>
const T& Deref(const DebugHookValue& value) {
    if (value.pointer == nullptr) throw NullHookVariable();
    return *static_cast<const T*>(value.pointer);
}

// The type selects both the union member and the format. An unknown type number returns a message
// and leaves the union unread.
std::string HookText(const DebugHook& hook) {
    switch (hook.type) {
        case kDebugHookBoolPointer: return FormatBool(Deref<bool>(hook.value));
        case kDebugHookBool: return FormatBool(hook.value.boolValue);
        case kDebugHookIntPointer: return FormatInt(Deref<int>(hook.value));
        case kDebugHookInt: return FormatInt(hook.value.intValue);
        case kDebugHookFloatPointer: return FormatFloat(Deref<float>(hook.value));
        case kDebugHookFloat: return FormatFloat(hook.value.floatValue);
        case kDebugHookVector3Pointer: return FormatVector3(Deref<Vector3>(hook.value));
        case kDebugHookVector3: return FormatVector3(hook.value.vector3);
        case kDebugHookVector4Pointer: return FormatVector4(Deref<Vector4>(hook.value));
        case kDebugHookVector4: return FormatVector4(hook.value.vector4);
        default: return "erm... oops?  bad type for hook: " + hook.name;
    }
}

}  // namespace

std::string DebugPane::GetHookText(const DebugHook& hook) {
    ScopedLock lock(g_DebugPaneLock);
    try {
        return HookText(hook);
    } catch (...) {
        // NullHookVariable ends here, so a hook on a null variable yields this text and the
        // exception does not reach the caller.
        return "(CRASH trying to evaluate)";
    }
}

std::string DebugPane::GetHookNames() {
    ScopedLock lock(g_DebugPaneLock);
    std::string names;
    for (size_t i = 0; i < m_hooks.size(); ++i) {
        // The separator goes before every name but the first: hooks a and b give "a, b", and no
        // hooks give an empty string.
        if (i > 0) names += ", ";
        names += m_hooks[i].name;
    }
    return names;
}

// The copy can be walked without the lock. Published values in it are fixed at this moment, while
// pointer hooks still refer to the live variables.
std::vector<DebugHook> DebugPane::GetHooks() {
    ScopedLock lock(g_DebugPaneLock);
    return m_hooks;
}

// --- Log ---------------------------------------------------------------------

PackedColor DebugPane::LightRed() { return ColorBytesToPacked(255, 127, 127, 255); }

PackedColor DebugPane::CommandBlue() { return ColorBytesToPacked(76, 76, 204, 255); }

// --- Log lines ---------------------------------------------------------------

void DebugPane::AddLogLine(const std::string& text) {
    DebugLogLine line;
    line.text = text;
    AddLogLine(line);
}

void DebugPane::AddLogLine(const std::string& text, PackedColor colour) {
    DebugLogLine line;
    line.text = text;
    line.colour = colour;
    // A separate flag is needed because every packed value, 0 included, can be a colour.
    line.hasColour = true;
    AddLogLine(line);
}

void DebugPane::AddLogLine(const DebugLogLine& line) {
    ScopedLock lock(g_DebugPaneLock);
    m_log.push_back(line);
    ++m_logLinesWritten;
    while (static_cast<int>(m_log.size()) > kLogLines) m_log.pop_front();
    m_linesToShow.push_back(line);
    while (static_cast<int>(m_linesToShow.size()) > kLogLines) m_linesToShow.pop_front();
}

std::vector<DebugLogLine> DebugPane::GetLogLines() {
    ScopedLock lock(g_DebugPaneLock);
    return std::vector<DebugLogLine>(m_log.begin(), m_log.end());
}

// Keeps counting past the log's limit, so comparing two results tells how many lines were added
// between them, even when the log was full throughout.
long DebugPane::GetLogLinesWritten() {
    ScopedLock lock(g_DebugPaneLock);
    return m_logLinesWritten;
}
