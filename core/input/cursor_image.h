#pragma once
// The cursor's picture as the mouse keeps it: loaded when the game sets a
// cursor image, drawn as the last 2D item of a frame. Core declares it and a
// drawing layer makes it (core_draw/cursor_draw.h), handed in through
// SetCursorImageMaker. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

class CursorImage {
public:
    virtual ~CursorImage() = default;
    // Replaces the picture with the image file's; an unreadable file leaves
    // it empty.
    virtual void Load(const std::string& image) = 0;
    virtual bool IsEmpty() const = 0;
    // Centred at (x, y), scaled by size, in one packed colour, under a
    // full-screen 2D projection.
    virtual void Draw(float x, float y, float size, uint32_t colour) = 0;
};

using CursorImageMaker = std::unique_ptr<CursorImage> (*)();

// Every mouse opened from now on takes its cursor picture from make. Null
// (the default): the mouse has no picture and no cursor is drawn.
void SetCursorImageMaker(CursorImageMaker make);
