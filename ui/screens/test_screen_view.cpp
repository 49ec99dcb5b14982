/*
 * Gives the test screens a black frame and a full-display perspective; without a setup, width and
 * height are passed as 0.
 */
#include "ui/screens/test_screen_view.h"

#include "core/math/color.h"
#include "gfx/camera/camera.h"
#include "platform/renderer.h"

void ClearTestScreen() { GfxClear(ColorBytesToPacked(0, 0, 0, 255), true, true, true, 0); }

void SetTestScreenPerspective(float zNear, float zFar) {
    const Setup* setup = GfxGetSetup();
    const int width = setup ? setup->width : 0, height = setup ? setup->height : 0;
    SetPerspective(0, 0, width, height, zNear, zFar);
}
