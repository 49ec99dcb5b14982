// Writes the debug console's and the cursor's images (RGBA, power-of-two)
// into data/:
//   make_images <data folder>
//
// debug/paneBG.png  1024 x 256: the console backdrop; log area 999 x 220 at
//                   the top left, scroll track at x 1000-1014, y 6-209, the
//                   input line's box below the log
// debug/paneDot.png 16 x 16: the scroll position dot
// ui/target.png     32 x 32: the mouse cursor, a crosshair
//
// Opaque pure black is avoided: interface images load with black made
// transparent.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tools/common/canvas.h"

namespace fs = std::filesystem;

namespace {

Canvas PaneBackground() {
    Canvas c(1024, 256);
    // Log area with a soft vertical gradient.
    for (int y = 0; y < 220; ++y) {
        const double t = y / 219.0;
        c.Fill(0, y, 999, y + 1, {int(18 + 10 * t), int(24 + 12 * t), int(40 + 16 * t), 230});
    }
    c.Frame(0, 0, 999, 220, {90, 110, 150, 255});
    // Scroll track.
    c.Fill(1000, 6, 1015, 210, {40, 48, 70, 230});
    c.Frame(1000, 6, 1015, 210, {90, 110, 150, 255});
    // Input line box (the typed command is drawn at y 235).
    c.Fill(0, 226, 999, 256, {24, 30, 52, 240});
    c.Frame(0, 226, 999, 256, {120, 140, 190, 255});
    c.Fill(12, 236, 26, 246, {200, 200, 90, 255});  // prompt marker
    return c;
}

Canvas PaneDot() {
    Canvas c(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double coverage = 6.5 - Distance(x, y, 8, 8);
            if (coverage > 0) c.Put(x, y, {230, 230, 250, Alpha(coverage)});
        }
    return c;
}

Canvas CursorTarget() {
    Canvas c(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
            const double ring = std::max(0.0, 1.0 - std::abs(Distance(x, y, 16, 16) - 11.0));
            const bool vertical = std::abs(dx) < 1.0 && std::abs(dy) >= 3 && std::abs(dy) <= 15;
            const bool horizontal = std::abs(dy) < 1.0 && std::abs(dx) >= 3 && std::abs(dx) <= 15;
            const double coverage = (vertical || horizontal) ? 1.0 : ring;
            if (coverage > 0) c.Put(x, y, {255, 255, 255, Alpha(coverage)});
        }
    c.Fill(15, 15, 17, 17, {255, 255, 255, 255});
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_images <data folder>\n");
        return 2;
    }
    const fs::path data = argv[1];
    const bool ok = PaneBackground().Write(data / "debug" / "paneBG.png") &&
                    PaneDot().Write(data / "debug" / "paneDot.png") &&
                    CursorTarget().Write(data / "ui" / "target.png");
    if (!ok) {
        std::fprintf(stderr, "make_images: could not write every image under %s\n", data.string().c_str());
        return 1;
    }
    return 0;
}
