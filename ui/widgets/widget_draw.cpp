/*
 * Wraps the drawing and text measuring calls for the widgets, passing one colour for all four
 * corners of a rectangle.
 */
#include "ui/widgets/widget_draw.h"

#include "gfx/draw2d.h"
#include "platform/renderer.h"
#include "gfx/shared_ui.h"
#include "ui/menu/menu_state.h"

uint32_t MenuWhite() { return WidgetColour(255, 255, 255, MenuAlphaByte()); }

void FillRect(float x, float y, float w, float h, uint32_t colour) { DrawGradientRect(x, y, w, h, colour, colour, colour, colour); }

// Both outputs are written without a check, so neither pointer may be null.
void MeasureText(const std::string& text, float size, const char* face, float* width, float* height) {
    *width = MeasureTextWidth(text, size, face);
    *height = MeasureTextHeight(text, size, face);
}

void DrawImageStretched(float x1, float y1, float x2, float y2, Texture& image, uint32_t colour) {
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0) return;
    DrawTexturedRectColoured(x1, y1, x2, y2, image, colour, colour, colour, colour);
}
