/*
 * Keeps one atomic flag per debug state beside a constant table of names and starting values, both
 * indexed by the enum value. Name lookups turn text into a DebugState, which then selects the
 * flag. DebugStateOn tests g_DebugPane first, so the stored flags count only while a console
 * exists.
 */
#include "core/debug/debug_states.h"

#include "core/debug/debug_pane.h"
#include "core/sys/string_utils.h"

namespace {

// A row's position is its DebugState value, so a new state needs its row at the same place as in
// the enum.
struct StateInfo {
    const char* name;
    bool initial;
};

// In storage order.
constexpr StateInfo kStates[kDebugStateCount] = {
    {"time", true},        {"debugcam", false}, {"ai", true},          {"sound", true},
    {"synth", true},       {"fast", false},     {"slow", false},       {"wireframe", false},
    {"debugterrain", false}, {"draw", true},    {"update", true},      {"sphere", false},
    {"box", false},        {"quad", false},     {"drawui", true},      {"unkillable", false},
    {"culling", true},     {"shadowvolumes", false}, {"menulayout", false},
};

// The states' storage, filled from the initial values on first use. It is
// trivially destroyed, so threads still running at exit may read it.
struct StateValues {
    std::atomic<bool> values[kDebugStateCount];
    StateValues() {
        for (int i = 0; i < kDebugStateCount; ++i) values[i].store(kStates[i].initial, std::memory_order_relaxed);
    }
};

// A function-local static is built once, on the first call, even when several threads arrive
// together.
std::atomic<bool>* Values() {
    static StateValues states;
    return states.values;
}

// A value outside the enum's range falls back to entry 0 instead of indexing past the arrays.
int Index(DebugState state) {
    const int i = static_cast<int>(state);
    return (i >= 0 && i < kDebugStateCount) ? i : 0;
}

}  // namespace

const char* DebugStateName(DebugState state) { return kStates[Index(state)].name; }

bool DebugStateInitialValue(DebugState state) { return kStates[Index(state)].initial; }

bool DebugStateFromName(const std::string& name, DebugState* state) {
    const std::string lower = ToLowerAscii(name);
    for (int i = 0; i < kDebugStateCount; ++i) {
        // Only the caller's text is lowered, so the names in the table must be lower case to be
        // found.
        if (lower == kStates[i].name) {
            if (state) *state = static_cast<DebugState>(i);
            return true;
        }
    }
    return false;
}

std::atomic<bool>& DebugStateValue(DebugState state) { return Values()[Index(state)]; }

void ResetDebugStates() {
    for (int i = 0; i < kDebugStateCount; ++i) {
        Values()[i].store(kStates[i].initial, std::memory_order_relaxed);
    }
}

bool DebugStateOn(DebugState state) {
    if (g_DebugPane.load(std::memory_order_acquire) == nullptr) return true;
    return DebugStateValue(state).load(std::memory_order_relaxed);
}

bool DebugStateOn(const std::string& name) {
    if (g_DebugPane.load(std::memory_order_acquire) == nullptr) return true;
    DebugState state;
    // On failure state stays unset, so it must not be read after a false result.
    if (!DebugStateFromName(name, &state)) return false;
    return DebugStateValue(state).load(std::memory_order_relaxed);
}
