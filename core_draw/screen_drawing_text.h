#pragma once
// The screen stack's drawing through gfx: the frame-rate label is a text
// label, the device callbacks are the renderer's.
#include "core/screens/screen_drawing.h"

// One for the process, handed to SetScreenDrawing.
ScreenDrawing& GetScreenDrawingText();
