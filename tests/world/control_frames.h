#pragma once
// Control frames as the player's input makes them: actions held down, or
// pressed this frame (and so held too).
#include <initializer_list>

#include "world/player_intents.h"

inline ControlFrame Held(std::initializer_list<int> actions) {
    ControlFrame frame;
    for (int a : actions) frame.down[a] = true;
    return frame;
}

inline ControlFrame Pressed(std::initializer_list<int> actions) {
    ControlFrame frame;
    for (int a : actions) frame.down[a] = frame.pressed[a] = true;
    return frame;
}
