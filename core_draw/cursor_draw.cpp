#include "core_draw/cursor_draw.h"

#include "core/input/mouse.h"
#include "gfx/draw2d.h"

void InputDrawCursor() {
    CursorSprite cursor;
    if (!InputGetCursorSprite(&cursor)) return;
    DrawSpriteRotatedColoured(cursor.x, cursor.y, 0.0f, cursor.size, cursor.size, *cursor.sprite,
                              cursor.colour, cursor.colour, cursor.colour, cursor.colour);
}
