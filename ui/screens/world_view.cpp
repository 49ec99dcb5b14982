// The perspective, frustum and scene pass the game and the level editor
// share.
#include "ui/screens/world_view.h"

#include "core/math/constants.h"
#include "gfx/camera/camera.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "scene/render/world_renderer.h"
#include "scene/visibility_updater.h"
#include "world/world.h"

// Sets up the projection and camera for a world's pre-pass and for its main pass, leaving the
// drawing to the renderer. Callers supply the camera as a callback, run after the perspective is
// set, so each screen can use its own.
void PreRenderWorldView(WorldRenderer& renderer, float zNear, float zFar,
                        const std::function<void()>& makeCameraCurrent) {
    const Setup* setup = GfxGetSetup();
    if (!setup) return;
    SetPerspective(0, 0, setup->width, setup->height, zNear, zFar);
    makeCameraCurrent();
    renderer.PreRender();
}

bool RenderWorldView(World& world, WorldRenderer& renderer, float zNear, float zFar, float frustumBack,
                     const std::function<void()>& makeCameraCurrent) {
    const Setup* setup = GfxGetSetup();
    if (!setup || setup->width <= 0 || setup->height <= 0) return false;
    // Height over width, the inverse of the usual ratio: 1600 by 900 gives 0.5625. The size check
    // above prevents a division by zero.
    const float aspect = static_cast<float>(setup->height) / static_cast<float>(setup->width);
    Matrix4 projection;
    BuildPerspectiveMatrix(&projection, kPi / 4.0f, aspect, zNear, zFar);
    SetFullScreenViewport();
    GfxSetProjectionMatrix(&projection);
    if (VisibilityUpdater* culler = world.GetVisibilityUpdater()) {
        culler->SetCurrentSlot(0);
        // BuildFrustum gets a projection but no view, so the camera has to be current first.
        makeCameraCurrent();
        culler->BuildFrustum(&projection, zFar, frustumBack, 0);
    }
    makeCameraCurrent();
    renderer.RenderScene(0, false, false);
    return true;
}
