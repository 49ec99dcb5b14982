/*
 * Keeps the cursor's texture behind the CursorImage interface and draws whichever image the input
 * side reports for the frame. Drawing goes through that interface, so it does not depend on the
 * texture class here.
 */
#include "core_draw/cursor_draw.h"

#include "core/input/mouse.h"
#include "gfx/draw2d.h"
#include "platform/renderer.h"

namespace {

class CursorImageDraw : public CursorImage {
public:
    void Load(const std::string& image) override { m_texture.LoadImage(image); }
    bool IsEmpty() const override { return m_texture.IsEmpty(); }
    void Draw(float x, float y, float size, uint32_t colour) override {
        // No rotation, one size for both sides and one colour at all four corners.
        DrawSpriteRotatedColoured(x, y, 0.0f, size, size, m_texture, colour, colour, colour, colour);
    }

private:
    Texture m_texture;
};

}  // namespace

void InputDrawCursor() {
    CursorSprite cursor;
    if (!InputGetCursorSprite(&cursor)) return;
    cursor.sprite->Draw(cursor.x, cursor.y, cursor.size, cursor.colour);
}

std::unique_ptr<CursorImage> MakeCursorImageDraw() { return std::make_unique<CursorImageDraw>(); }
