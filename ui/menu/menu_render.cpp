// Drawing a menu: the curtain, background sprites, widgets, the ones in use
// on top; and the framed box of the menu module.
#include <vector>

#include "gfx/draw2d.h"
#include "platform/renderer.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_state.h"
#include "ui/widgets/widget_draw.h"

namespace {

// t x the Hermite curve from 0 to 1 with both tangents 1, which is t squared.
float Ease(float t) { return t * t; }

// Without a setup the width is zero, so the curtain gets no slide at all.
float DisplayWidth() {
    const Setup* setup = GfxGetSetup();
    return setup ? static_cast<float>(setup->width) : 0.0f;
}

}  // namespace

// Draws the curtain images and publishes how far they are displaced. Here e is 1 at rest; while
// closing, m_closeProgress alone decides it, even if the opening had not finished.
void Menu::RenderCurtain() {
    float e = 1.0f;
    if (m_closing)
        e = Ease(m_closeProgress);
    else if (m_openProgress < 1.0f)
        e = Ease(m_openProgress);
    // The slide shrinks as e grows: at progress 0.5, e is 0.25, so a display 800 wide gives a
    // slide of 600; at progress 1 it is 0.
    const float slide = DisplayWidth() * (1.0f - e);
    const uint32_t colour = WidgetColour(0, 0, 0x7F, MenuAlphaByte());
    Texture& main = GetMenuImage(kMenuImageMain);
    Texture& top = GetMenuImage(kMenuImageTop);
    DrawSpriteRotatedColoured(static_cast<float>(main.GetWidth()) / 2, static_cast<float>(main.GetHeight()) / 2, 0.0f,
                              1.0f, 1.0f, main, colour, colour, colour, colour);
    DrawSpriteRotatedColoured(static_cast<float>(top.GetWidth()) / 2 + slide, static_cast<float>(top.GetHeight()) / 2,
                              0.0f, 1.0f, 1.0f, top, colour, colour, colour, colour);
    CurtainOffsets offsets;
    offsets.mainX = -slide;
    offsets.topX = slide;
    SetCurtainOffsets(offsets);
}

// Draws in layers, whatever the ids: curtain, sprites, idle widgets, active widgets. The menu
// makes itself current first so that widgets asking for the current menu get this one, and the
// curtain goes before them because it sets the offsets that headings follow.
void Menu::Render() {
    SetCurrentMenu(this);
    if (HasHeading()) RenderCurtain();
    for (auto& entry : m_widgets) {
        Widget& widget = *entry.second;
        if (!widget.IsHidden() && widget.GetKind() == kWidgetSprite) widget.Render();
    }
    // An open list or a dragged handle lies over everything else.
    std::vector<Widget*> inUse;
    // Active widgets are only collected here. Drawing them in place would let a widget later in
    // the map cover an open list.
    for (auto& entry : m_widgets) {
        Widget& widget = *entry.second;
        if (widget.IsHidden() || widget.GetKind() == kWidgetSprite) continue;
        if (widget.IsActive())
            inUse.push_back(&widget);
        else
            widget.Render();
    }
    for (Widget* widget : inUse) widget->Render();
    // Set after the drawing, so it affects what is drawn next and not the widgets above.
    SetMenuAlpha(1.0f);
}

// Draws the visible 3D widgets with depth test and depth write off, so depth already in the buffer
// cannot hide them. Both states are read first and put back afterwards, since the caller may have
// had either one on or off.
void Menu::Render3D() {
    const bool depthTest = GfxIsEnabled(kRenderCapDepthTest);
    const bool depthWrite = GfxIsEnabled(kRenderCapDepthWrite);
    GfxSetEnabled(kRenderCapDepthTest, false);
    GfxSetEnabled(kRenderCapDepthWrite, false);
    for (auto& entry : m_widgets) {
        Widget& widget = *entry.second;
        if (!widget.IsHidden() && widget.Is3D()) widget.Render3D();
    }
    GfxSetEnabled(kRenderCapDepthTest, depthTest);
    GfxSetEnabled(kRenderCapDepthWrite, depthWrite);
}

void DrawFramedBox(float x1, float y1, float x2, float y2, uint32_t colour) {
    Texture& edgeH = GetMenuImage(kMenuImageBoxEdgeH);
    Texture& edgeV = GetMenuImage(kMenuImageBoxEdgeV);
    Texture& corner = GetMenuImage(kMenuImageBoxCorner);
    const float cw = static_cast<float>(corner.GetWidth());
    const float ch = static_cast<float>(corner.GetHeight());
    // The top byte is masked, not scaled: 0xFF becomes 0x33, while 0x80 becomes 0.
    const uint32_t fill = (colour & 0x00FFFFFFu) | (colour & 0x33000000u);
    // FillRect takes a width and height, unlike the corner pairs below. With x1 = 100, x2 = 300
    // and cw = 16 it fills from 116 for 168. The box must be at least two corners wide and high,
    // or these sizes turn negative.
    FillRect(x1 + cw, y1 + ch, x2 - x1 - 2 * cw, y2 - y1 - 2 * ch, fill);
    DrawImageStretched(x1 + cw, y1, x2 - cw, y1 + ch, edgeH, colour);
    // Passing the outer edge first swaps the corners and mirrors the image, so one picture serves
    // both opposite sides; the corners below do the same on either axis.
    DrawImageStretched(x1 + cw, y2, x2 - cw, y2 - ch, edgeH, colour);
    DrawImageStretched(x1, y1 + ch, x1 + cw, y2 - ch, edgeV, colour);
    DrawImageStretched(x2, y1 + ch, x2 - cw, y2 - ch, edgeV, colour);
    DrawImageStretched(x1, y1, x1 + cw, y1 + ch, corner, colour);
    DrawImageStretched(x2, y1, x2 - cw, y1 + ch, corner, colour);
    DrawImageStretched(x1, y2, x1 + cw, y2 - ch, corner, colour);
    DrawImageStretched(x2, y2, x2 - cw, y2 - ch, corner, colour);
}
