/*
 * Converts points between world space and viewport pixels, and resets the renderer's world matrix.
 * The forward path applies view, then projection, divides by w and scales to the viewport; the
 * backward path undoes the scaling, multiplies by the inverse of projection * view and divides by
 * w again. The short forms fetch the renderer's matrices and viewport at the moment of the call
 * and hand them to the explicit forms.
 */
#include "core/math/projection.h"

#include <cmath>

#include "core/math/matrix.h"
#include "platform/renderer.h"

namespace {

// The renderer's current view, projection and viewport.
struct CurrentTransforms {
    Matrix4 view;
    Matrix4 projection;
    Viewport viewport;
};

CurrentTransforms GetCurrentTransforms() {
    CurrentTransforms t;
    GfxGetViewMatrix(&t.view);
    GfxGetProjectionMatrix(&t.projection);
    GfxGetViewport(&t.viewport);
    return t;
}

}  // namespace

void ResetWorldMatrix() {
    Matrix4 identity;
    Matrix4Identity(&identity);
    GfxSetWorldMatrix(&identity);
}

bool WorldToScreenWithMatrices(Vector3* out, const Matrix4& view, const Matrix4& projection,
                               const Viewport& viewport, const Vector3& world) {
    Vector4 e;
    Matrix4MultiplyVector4(&e, view, Vector4{world.x, world.y, world.z, 1.0f});
    Vector4 h;
    Matrix4MultiplyVector4(&h, projection, e);
    if (std::fabs(h.w) < MathEpsilon) return false;
    const float width = static_cast<float>(viewport.width);
    const float height = static_cast<float>(viewport.height);
    // x is mirrored and y is not: in an 800 x 600 viewport at (0, 0), h.x / h.w = h.y / h.w = 0.5
    // gives pixel (200, 450). True means only that the division was possible; the pixel may lie
    // outside the viewport.
    out->x = static_cast<float>(viewport.x) + (1.0f - h.x / h.w) * width / 2.0f;
    out->y = static_cast<float>(viewport.y) + (1.0f + h.y / h.w) * height / 2.0f;
    out->z = (h.z / h.w + 1.0f) / 2.0f;
    return true;
}

bool WorldToScreen(Vector3* out, const Vector3& world) {
    const CurrentTransforms t = GetCurrentTransforms();
    return WorldToScreenWithMatrices(out, t.view, t.projection, t.viewport, world);
}

void ScreenToWorldWithMatrices(Vector3* out, const Matrix4& view, const Matrix4& projection,
                               const Viewport& viewport, float px, float py, float depth) {
    const float width = static_cast<float>(viewport.width);
    const float height = static_cast<float>(viewport.height);
    // Reverses the viewport step above, so both must change together: pixel (200, 450) in 800 x
    // 600 gives 0.5 and 0.5. A third output of 0.75 from the forward call corresponds to depth 2 *
    // 0.75 - 1 = 0.5.
    const Vector4 n{1.0f - 2.0f * (px - static_cast<float>(viewport.x)) / width,
                    2.0f * (py - static_cast<float>(viewport.y)) / height - 1.0f, depth, 1.0f};
    Matrix4 m, inverse;
    Matrix4Multiply(&m, projection, view);
    Matrix4Inverse(&inverse, m);
    Vector4 r;
    Matrix4MultiplyVector4(&r, inverse, n);
    *out = Vector3{r.x / r.w, r.y / r.w, r.z / r.w};
}

void ScreenToWorld(Vector3* out, float px, float py, float depth) {
    const CurrentTransforms t = GetCurrentTransforms();
    ScreenToWorldWithMatrices(out, t.view, t.projection, t.viewport, px, py, depth);
}
