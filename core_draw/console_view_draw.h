#pragma once
// The console's view drawn through gfx: its background and scroll-dot
// textures, its text log, the input line and the shown hooks.
#include <memory>

#include "core/debug/debug_console_view.h"

// A new view with its two images loaded (missing images stay undrawn).
std::unique_ptr<DebugConsoleView> MakeConsoleViewDraw();
