#include "visual/screen_frame.h"

#include <gtest/gtest.h>

#include "core/screens/screen.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "ui/menu/menu_state.h"
#include "visual/visual_env.h"

namespace {
constexpr int kTarget = 1024;
}  // namespace

Frame DrawScreenFrame(CScreen& screen, int width, int height, const std::string& name) {
    // As the game's loop does, the screen's own passes into its render
    // textures come first, before the picture begins: a target's end binds
    // the window again.
    SetMenuAlpha(1.0f);
    screen.PreRender();
    RenderTexture target;
    if (!target.Create(kTarget, kTarget, false, true) || !target.Begin(false, 0.1f, 100.0f, nullptr, kCubeFacePosX)) {
        ADD_FAILURE() << "no render texture for " << name;
        return Frame();
    }
    SetOrtho2D(0, 0, kTarget, kTarget);
    GfxClear(Packed(0, 0, 0), true, true, true, 0);
    screen.Render();
    Frame frame = GrabTarget(width, height, name);
    target.End();
    SetFullScreenOrtho2D();
    return frame;
}
