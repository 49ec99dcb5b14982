#include "visual/screen_frame.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/screens/screen.h"
#include "platform/renderer.h"
#include "platform/time.h"
#include "gfx/viewport.h"
#include "scene/visibility_updater.h"
#include "ui/menu/menu_state.h"
#include "visual/visual_env.h"
#include "world/world.h"

namespace {

constexpr int kTarget = 1024;
// The thread's period is 25 to 50 ms; far beyond that it is not running.
constexpr int kPassWaitMs = 10000;
constexpr int kPassPollMs = 5;

// As the game's loop does, the screen's own passes into its render
// textures come first, before the picture begins: a target's end binds the
// window again. The picture is read back before the target ends when
// `grab` is given.
bool DrawInto(CScreen& screen, const std::string& name, const std::function<void()>& grab) {
    SetMenuAlpha(1.0f);
    screen.PreRender();
    RenderTexture target;
    if (!target.Create(kTarget, kTarget, false, true) || !target.Begin(false, 0.1f, 100.0f, nullptr, kCubeFacePosX)) {
        ADD_FAILURE() << "no render texture for " << name;
        return false;
    }
    SetOrtho2D(0, 0, kTarget, kTarget);
    GfxClear(Packed(0, 0, 0), true, true, true, 0);
    screen.Render();
    if (grab) grab();
    target.End();
    SetFullScreenOrtho2D();
    return true;
}

// Two whole passes of the thread begun after this call: the world's update
// asks for one every frame, and so is it asked here until they are done.
bool WaitForVisibilityPasses(VisibilityUpdater& culler) {
    const int start = culler.GetRunCount();
    for (int waited = 0; waited < kPassWaitMs; waited += kPassPollMs) {
        if (culler.GetRunCount() >= start + 2) return true;
        culler.MarkDirty();
        PlatformSleep(kPassPollMs);
    }
    return false;
}

}  // namespace

Frame DrawScreenFrame(CScreen& screen, int width, int height, const std::string& name) {
    Frame frame;
    if (!DrawInto(screen, name, [&] { frame = GrabTarget(width, height, name); })) return Frame();
    return frame;
}

void RunScreenFrames(CScreen& screen, float seconds, float step) {
    for (float t = 0; t < seconds; t += step) {
        if (!DrawInto(screen, "a frame of the run", nullptr)) return;
        screen.Update(step);
    }
}

Frame DrawSettledScreenFrame(CScreen& screen, World& world, int width, int height, const std::string& name) {
    if (!DrawInto(screen, name, nullptr)) return Frame();
    VisibilityUpdater* culler = world.GetVisibilityUpdater();
    if (!culler || !WaitForVisibilityPasses(*culler)) {
        ADD_FAILURE() << "the world's visibility thread made no passes over the view of " << name;
        return Frame();
    }
    screen.Update(0.0f);
    return DrawScreenFrame(screen, width, height, name);
}
