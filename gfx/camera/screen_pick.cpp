/*
 * Turns a screen pixel into a world point by building it in view space and carrying it through the
 * inverse of the current camera's view matrix. Without a current camera the identity is used, so
 * the result stays in view space.
 */
#include "gfx/camera/screen_pick.h"

#include <cmath>

#include "core/math/matrix.h"
#include "gfx/camera/camera.h"
#include "platform/renderer.h"

void ScreenToWorldFarPoint(Vector3* out, float x, float y) {
    const Setup* setup = GfxGetSetup();
    const float w = static_cast<float>(setup->width);
    const float h = static_cast<float>(setup->height);
    const float pi = 3.1415927f;
    float vx = 0.0f, vy = 0.0f;  // straight ahead while there is no screen size
    if (w > 0.0f && h > 0.0f) {
        // Before scaling, x runs from -1 at pixel 0 to 1 at the full width; y is flipped, with 1
        // at pixel 0.
        vx = (x / (w * 0.5f) - 1.0f) * std::tan(pi * 0.20277777f) * (h / w);
        vy = (1.0f - y / (h * 0.5f)) * std::tan((h / w) * pi * 0.16944444f);
    }
    const Vector3 viewPoint = {12000.0f * vx, 12000.0f * vy, 12000.0f};

    Matrix4 view;
    Matrix4Identity(&view);
    if (const Camera* camera = GetCurrentCamera()) camera->BuildViewMatrix(&view);
    Matrix4 inverse;
    Matrix4Inverse(&inverse, view);
    Matrix4TransformPoint(out, inverse, viewPoint);
}
