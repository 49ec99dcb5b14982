#pragma once
// A screen: the intro, a menu, the game itself. Exactly one screen, the top
// of the screen stack, is updated and drawn each frame. Screens are created
// with new by whoever pushes them; the stack owns and deletes them.
#include <string>

class CScreen {
public:
    // Per frame, with the frame time in seconds (0.001 on the first update
    // after the screen was pushed).
    virtual void Update(float dt) = 0;
    // The draw inside the frame, under the render lock.
    virtual void Render() = 0;
    // Before the frame begins, under the render lock (off-screen targets).
    virtual void PreRender() {}
    // The screen became the top of the stack by a push.
    virtual void Enter() {}
    // The screen is being covered by a push, or popped.
    virtual void Leave() {}
    // The display settings were applied.
    virtual void OnDisplayChanged() {}
    virtual std::string GetName() { return "Unknown"; }
    // The page shown, for screens of several pages; -1 otherwise.
    virtual int GetPage() const { return -1; }
    virtual ~CScreen() = default;
};
