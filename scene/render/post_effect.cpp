// The pre-render step (the scene into the post-effect target, the sky into
// the reflection cube map) and the full-screen post pass.
#include <cmath>

#include "core/math/primitives.h"
#include "core/math/vector_ops.h"
#include "core/settings/settings.h"
#include "gfx/camera/camera.h"
#include "gfx/viewport.h"
#include "scene/render/world_renderer.h"
#include "scene/sky.h"
#include "scene/terrain.h"
#include "scene/visibility_updater.h"

namespace {

constexpr float kPostNear = 1.0f;
constexpr float kPostFar = 12000.0f;
constexpr float kCubeNear = 1.9f;
constexpr float kCubeFar = 1000.0f;
constexpr float kCaptureLift = 2.5f;
constexpr float kCaptureRise = 0.3f;
constexpr float kPixelOffset = 0.005f;

// Each probe keeps the capture point this far from the terrain along it.
const Vector3 kReflectionProbes[12] = {
    {5.7f, 0.0f, 0.0f},  {-5.7f, 0.0f, 0.0f}, {0.0f, 5.7f, 0.0f},   {0.0f, -5.7f, 0.0f},
    {0.0f, 0.0f, 2.0f},  {0.0f, 0.0f, -2.0f}, {4.2f, 4.2f, 0.0f},   {-4.2f, 4.2f, 0.0f},
    {4.2f, -4.2f, 0.0f}, {-4.2f, -4.2f, 0.0f}, {0.0f, 0.0f, 2.0f},  {0.0f, 0.0f, -2.0f},
};

}  // namespace

void WorldRenderer::RenderPostEffect() {
    // What the screen draws over the scene after this (the ally markers in
    // the world, the HUD) finds the projection and texture stages as a
    // scene pass leaves them.
    Matrix4 projection, view;
    // Both matrices are saved before the 2D setup replaces them and are put back at the end,
    // together with the depth states.
    GfxGetProjectionMatrix(&projection);
    GfxGetViewMatrix(&view);
    GfxClear(0, false, true, true, 0);
    GfxSetEnabled(kRenderCapDepthWrite, false);
    GfxSetEnabled(kRenderCapDepthTest, false);
    SetFullScreenViewport();
    SetFullScreenOrtho2D();
    postTarget.Bind(0);
    staticTexture.Bind(1);
    postShader.Use();
    postShader.SetSampler("srcTex", 0);
    postShader.SetSampler("staticTex", 1);
    postShader.SetUniform1fv("staticMag", &staticLevel);
    // Static adds a fifth of its level to the waver: a static level of 0.5 with a waver of 0.1
    // gives 0.2.
    const float waverMag = staticLevel * 0.2f + waver;
    postShader.SetUniform1fv("waverMag", &waverMag);
    const float maxTC[2] = {maxU, maxV};
    postShader.SetUniform2fv("maxTC", maxTC);
    const float timer = time * 3.0f;
    postShader.SetUniform1fv("timer", &timer);

    const Setup* setup = GfxGetSetup();
    const float w = setup ? static_cast<float>(setup->width) : 0.0f;
    const float h = setup ? static_cast<float>(setup->height) : 0.0f;
    GfxBegin(kPrimitiveTriangleFan);
    GfxColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // V runs against the vertex y: the edge at y near 0 samples maxV and the edge at y near h
    // samples 0. Stopping at maxU and maxV keeps the unused rest of the target off the screen.
    GfxTexCoord2f(0.0f, maxV);
    GfxVertex2f(kPixelOffset, kPixelOffset);
    GfxTexCoord2f(maxU, maxV);
    GfxVertex2f(w + kPixelOffset, kPixelOffset);
    GfxTexCoord2f(maxU, 0.0f);
    GfxVertex2f(w + kPixelOffset, h + kPixelOffset);
    GfxTexCoord2f(0.0f, 0.0f);
    GfxVertex2f(kPixelOffset, h + kPixelOffset);
    GfxEnd();
    GfxUnbindTexture(1);
    GfxSetEnabled(kRenderCapDepthWrite, true);
    GfxSetEnabled(kRenderCapDepthTest, true);
    GfxSetProjectionMatrix(&projection);
    GfxSetViewMatrix(&view);
}

// Starts 2.5 above the viewer and runs the probes in turn, each from the point the earlier ones
// left. The order counts: the two vertical probes come again at the end, to correct the height
// after the diagonal pushes.
Vector3 WorldRenderer::ReflectionCapturePoint(const Vector3& viewer) const {
    Vector3 p = viewer;
    p.z += kCaptureLift;
    Terrain* terrain = world ? world->GetTerrain() : nullptr;
    if (terrain)
        for (const Vector3& offset : kReflectionProbes) {
            const LineSegment segment{p, Add(p, offset)};
            Vector3 hit, normal;
            // Moves the point back so that the probe's end just touches the terrain. With the
            // point at x 0, a probe of 5.7 and a hit at x 4, the new x is -1.7.
            if (terrain->IntersectSegment(segment, &hit, &normal, true, 1)) p = Sub(hit, offset);
        }
    const Vector3 d = Sub(viewer, p);
    // The further the probes pushed the point from the viewer, the higher it rises. With no hit
    // the distance is the 2.5 lift, so 0.75 is added and the point ends 3.25 above the viewer.
    p.z += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * kCaptureRise;
    return p;
}

// Runs before the screen's scene pass: while postActive holds, that pass draws the target filled
// here instead of the scene.
void WorldRenderer::PreRender(int /*ignored*/) {
    if (!GetCurrentCamera()) return;
    const Setup* setup = GfxGetSetup();
    if (postActive) {
        const Viewport area{0, 0, setup ? setup->width : 0, setup ? setup->height : 0};
        // A failed Begin clears postActive, so the later RenderScene draws the scene directly
        // rather than showing a target that was not filled.
        postActive = postTarget.Begin(!postTargetKeepsProjection, kPostNear, kPostFar, &area, kCubeFacePosX) ? 1 : 0;
        if (postActive) {
            RenderScene(0, true, false);
            postTarget.End();
        }
    }
    if (g_Settings.reflectionMode != 0 && !reflectionCube.IsEmpty()) RenderCubeFaces();
}

// In mode 1 each call draws one face and the next call goes on from there, spreading the cube over
// six frames. From mode 2 on, each call starts at face 0 and goes through all six.
void WorldRenderer::RenderCubeFaces() {
    const Vector3 viewer = world ? *world->GetViewerPosition() : Vector3{0.0f, 0.0f, 0.0f};
    const Vector3 p = ReflectionCapturePoint(viewer);
    const int mode = g_Settings.reflectionMode;
    if (mode >= 2) reflectionFace = 0;
    VisibilityUpdater* visibility = world ? world->GetVisibilityUpdater() : nullptr;
    bool begun = false;
    for (int i = reflectionFace; i <= 5; ++i) {
        // A face that cannot begin is skipped, so mode 1 moves on to the next face within the same
        // call.
        if (!reflectionCube.Begin(true, kCubeNear, kCubeFar, nullptr, static_cast<CubeFace>(i))) continue;
        begun = true;
        Matrix4 view;
        GfxBuildCubeFaceViewMatrix(&view, static_cast<CubeFace>(i), &p);
        GfxSetViewMatrix(&view);
        if (visibility) visibility->BuildFrustum(&view, kCubeFar, 1.0f, i + 1);
        if (sky) sky->Render(false);
        if (mode == 1) {
            reflectionCube.End();
            begun = false;
            break;
        }
    }
    // Also when the last face failed after earlier ones began.
    if (begun) reflectionCube.End();
    // Wraps from face 5 to face 0. Only mode 1 depends on the value, since the higher modes reset
    // it at the start.
    reflectionFace = (reflectionFace + 1) % 6;
}
