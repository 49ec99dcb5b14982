#pragma once
// The mouse cursor's sprite on screen, the last 2D item of every frame.
#include <memory>

#include "core/input/cursor_image.h"

// Draws the cursor centred at the mouse position (under a full-screen 2D
// projection); nothing while the mouse has no sprite to show.
void InputDrawCursor();

// A cursor picture held in a texture.
std::unique_ptr<CursorImage> MakeCursorImageDraw();
