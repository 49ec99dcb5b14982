/*
 * Reads and sets the viewport rectangle and builds a 2D projection that takes pixel coordinates.
 * The full-screen variants get their size from the setup and pass it to the rectangle versions, so
 * viewport changes all end in SetViewportRect.
 */
#include "gfx/viewport.h"

#include "core/math/types.h"
#include "platform/renderer.h"

namespace {

const Matrix4 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Gives 0 by 0 while there is no setup.
void ScreenSize(int* width, int* height) {
    const Setup* setup = GfxGetSetup();
    *width = setup ? setup->width : 0;
    *height = setup ? setup->height : 0;
}

}  // namespace

void GetViewportRect(int* x, int* y, int* width, int* height) {
    Viewport viewport;
    GfxGetViewport(&viewport);
    *x = viewport.x;
    *y = viewport.y;
    *width = viewport.width;
    *height = viewport.height;
}

void SetViewportRect(int x, int y, int width, int height) {
    Viewport viewport;
    viewport.x = x;
    viewport.y = y;
    viewport.width = width;
    viewport.height = height;
    GfxSetViewport(&viewport);
}

void SetFullScreenViewport() {
    int width = 0, height = 0;
    ScreenSize(&width, &height);
    SetViewportRect(0, 0, width, height);
}

void SetOrtho2D(int x, int y, int width, int height) {
    GfxSetWorldMatrix(&kIdentity);
    GfxSetViewMatrix(&kIdentity);
    const float l = static_cast<float>(x);
    const float r = static_cast<float>(x + width);
    // Top is the smaller value, so the y scale comes out negative and y grows downwards: with y 0
    // and height 480, 0 maps to 1 and 480 to -1.
    const float t = static_cast<float>(y);
    const float b = static_cast<float>(y + height);
    // The graphics interface's memory layout: translation in 12 and 13;
    // depth = -z.
    const Matrix4 projection = {{
        2.0f / (r - l), 0, 0, 0,
        0, 2.0f / (t - b), 0, 0,
        0, 0, -1.0f, 0,
        -(r + l) / (r - l), -(t + b) / (t - b), 0, 1,
    }};
    GfxSetProjectionMatrix(&projection);
    // Same rectangle as the projection, so coordinates stay screen pixels even at an offset: x =
    // 100 maps to -1, the viewport's left edge at 100.
    SetViewportRect(x, y, width, height);
}

void SetFullScreenOrtho2D() {
    int width = 0, height = 0;
    ScreenSize(&width, &height);
    SetOrtho2D(0, 0, width, height);
}
