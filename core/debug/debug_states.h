#pragma once
// The debug switches every subsystem reads. They live in the debug
// console; code that may run while there is no console (worker threads,
// start-up, shutdown) reads them through DebugStateOn, which counts every
// state as on when the console does not exist.
#include <atomic>
#include <string>

enum class DebugState : int {
    Time,
    DebugCam,
    Ai,
    Sound,
    Synth,
    Fast,
    Slow,
    Wireframe,
    DebugTerrain,
    Draw,
    Update,
    Sphere,
    Box,
    Quad,
    DrawUi,
    Unkillable,
    Culling,
    ShadowVolumes,
    // Menus let a widget be moved and resized with the right button, and
    // write the edit back into their layout files. Off for players.
    MenuLayout,
    Count
};

constexpr int kDebugStateCount = static_cast<int>(DebugState::Count);

// The state's console name ("time", "debugcam", ...) and its value when the
// console is created.
const char* DebugStateName(DebugState state);
bool DebugStateInitialValue(DebugState state);

// The state by its name, compared without regard to case; false when no
// state has that name.
bool DebugStateFromName(const std::string& name, DebugState* state);

// Safe from any thread at any time. True when there is no console.
bool DebugStateOn(DebugState state);
// By name: true when there is no console; with a console, false for a name
// that is not a state.
bool DebugStateOn(const std::string& name);

// The storage of the states while a console exists (every thread reads it
// without a lock). The console's commands and FindState use it; other code
// reads through DebugStateOn.
std::atomic<bool>& DebugStateValue(DebugState state);
// Every state back to its initial value (console creation).
void ResetDebugStates();
