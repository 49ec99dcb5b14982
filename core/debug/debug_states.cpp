#include "core/debug/debug_states.h"

#include "core/debug/debug_pane.h"

namespace {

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
    {"culling", true},     {"shadowvolumes", false},
};

std::atomic<bool> g_StateValues[kDebugStateCount] = {
    {true}, {false}, {true},  {true},  {true},  {false}, {false}, {false}, {false},
    {true}, {true},  {false}, {false}, {false}, {true},  {false}, {true},  {false},
};

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == '\0' || LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return b[i] == '\0';
}

int Index(DebugState state) {
    const int i = static_cast<int>(state);
    return (i >= 0 && i < kDebugStateCount) ? i : 0;
}

}  // namespace

const char* DebugStateName(DebugState state) { return kStates[Index(state)].name; }

bool DebugStateInitialValue(DebugState state) { return kStates[Index(state)].initial; }

bool DebugStateFromName(const std::string& name, DebugState* state) {
    for (int i = 0; i < kDebugStateCount; ++i) {
        if (EqualsIgnoringCase(name, kStates[i].name)) {
            if (state) *state = static_cast<DebugState>(i);
            return true;
        }
    }
    return false;
}

std::atomic<bool>& DebugStateValue(DebugState state) { return g_StateValues[Index(state)]; }

void ResetDebugStates() {
    for (int i = 0; i < kDebugStateCount; ++i) {
        g_StateValues[i].store(kStates[i].initial, std::memory_order_relaxed);
    }
}

bool DebugStateOn(DebugState state) {
    if (g_DebugPane.load(std::memory_order_acquire) == nullptr) return true;
    return DebugStateValue(state).load(std::memory_order_relaxed);
}

bool DebugStateOn(const std::string& name) {
    if (g_DebugPane.load(std::memory_order_acquire) == nullptr) return true;
    DebugState state;
    if (!DebugStateFromName(name, &state)) return false;
    return DebugStateValue(state).load(std::memory_order_relaxed);
}
