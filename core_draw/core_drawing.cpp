/*
 * Hands over two maker functions uncalled, and the address of one drawing object that lives until
 * the process ends.
 */
#include "core_draw/core_drawing.h"

#include "core/debug/debug_console_view.h"
#include "core/input/cursor_image.h"
#include "core/screens/screen_drawing.h"
#include "core_draw/console_view_draw.h"
#include "core_draw/cursor_draw.h"
#include "core_draw/screen_drawing_text.h"

void InstallCoreDrawing() {
    SetDebugConsoleViewMaker(MakeConsoleViewDraw);
    SetScreenDrawing(&GetScreenDrawingText());
    SetCursorImageMaker(MakeCursorImageDraw);
}
