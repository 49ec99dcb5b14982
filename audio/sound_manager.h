#pragma once
// The sound manager: the sound device, its listener and the sound threads.

struct PlatformWindow;

class SoundManager {
public:
    // Opens the sound device on the window and starts the sound threads;
    // false when there is no sound (the game then runs silent).
    static bool Init(PlatformWindow* window);
    // Stops the threads, frees every sound and closes the device; does
    // nothing when Init never succeeded.
    static void Shutdown();
};
