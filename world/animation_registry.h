#pragma once
// The registry of soldier animations, filled at start-up from
// data\animations\list.txt.

class AnimationRegistry {
public:
    // Reads the list; false when the file cannot be opened.
    static bool LoadList();
};
