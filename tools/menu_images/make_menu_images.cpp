// Writes the menu images (RGBA, power-of-two) into data/:
//   make_menu_images <data folder>
//
// Most are drawn tinted by the code (the curtain navy, buttons dark red,
// selectors blue), so they are white or grey shapes whose alpha carries the
// design. Opaque pure black is avoided: interface images load with black
// made transparent.
//
// menu/menu_main.png    2048 x 2048: the curtain's main panel, drawn at the
//                       top left: a left column with the medallion behind
//                       the heading's large initial (centre 90, 65) and a
//                       faint wash over the rest of the screen
// menu/menu_top.png     2048 x 128: the curtain's top bar (heading at y 23)
//                       The curtain is drawn at its images' size, so both
//                       are wide enough for the largest display (1600 x 1200).
// menu/button.png       256 x 64: a button's frame, stretched over it
// menu/boxpiece1..3.png framed-box pieces: edge along x (32 x 16), edge
//                       along y (16 x 32), corner (16 x 16); the outer side
//                       is the top / left
// menu/checkbox.png     16 x 16 and menu/checkmark.png 16 x 16 (drawn at
//                       their size: the code scales them by size / 16)
// menu/sliderbar.png    256 x 16 and menu/sliderhandle.png 16 x 16
// menu/tab0..2.png      128 x 32: the level editor's tab indicator, tab i lit
// menu/altset.png       256 x 32: the controls page's switch that sends the
//                       next captured input to an action's first binding: an
//                       empty box at the top left (the code draws the tick
//                       into it, from (5, 5) down to (8, 8) and up to
//                       (15, -1)) and the words "Change first input"; the
//                       code takes clicks at 0..200 x 0..24
// ui/avatar.png         128 x 128: the dialogue speaker's portrait
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/common/canvas.h"

namespace fs = std::filesystem;

namespace {

const Rgba kWhite{255, 255, 255, 255};

Rgba Grey(int level, int alpha) { return {level, level, level, alpha}; }

constexpr int kCurtainSize = 2048;

Canvas MainPanel() {
    const int n = kCurtainSize;
    Canvas c(n, n);
    c.Fill(0, 0, n, n, Grey(255, 64));  // wash over the scene behind
    // The left column, lighter towards its edge, with a bright rim.
    for (int x = 0; x < 172; ++x) c.Fill(x, 0, x + 1, n, Grey(200 + x / 4, 190));
    c.Fill(172, 0, 176, n, Grey(255, 240));
    // Faint horizontal rules down the column.
    for (int y = 160; y < n; y += 48) c.Fill(12, y, 160, y + 1, Grey(255, 215));
    // The medallion behind the initial: a disc and a ring.
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 180; ++x) {
            const double d = Distance(x, y, 90, 65);
            const double ring = 1.0 - std::abs(d - 62.0) / 3.0;
            if (ring > 0) c.Put(x, y, Grey(255, std::max(Alpha(ring), 190)));
            else if (d < 62) c.Put(x, y, Grey(150, 230));
        }
    return c;
}

Canvas TopBar() {
    const int n = kCurtainSize;
    Canvas c(n, 128);
    for (int y = 0; y < 86; ++y) c.Fill(0, y, n, y + 1, Grey(170 + y / 2, 215));
    c.Fill(0, 86, n, 90, Grey(255, 250));  // bright lower rim
    for (int y = 90; y < 110; ++y) c.Fill(0, y, n, y + 1, Grey(255, 120 - (y - 90) * 6));
    return c;
}

Canvas ButtonFrame() {
    Canvas c(256, 64);
    c.Fill(4, 4, 252, 60, Grey(255, 70));
    for (int i = 0; i < 4; ++i) c.Frame(i, i, 256 - i, 64 - i, Grey(255, i == 0 ? 150 : 255));
    // A lighter sheen along the top half.
    for (int y = 4; y < 30; ++y) c.Fill(4, y, 252, y + 1, Grey(255, 70 + (30 - y) * 2));
    return c;
}

// The outer three texels solid, the inner part at the box fill's alpha.
int EdgeAlpha(int depth) { return depth < 3 ? 255 : (depth < 5 ? 150 : 51); }

Canvas EdgeAlongX() {
    Canvas c(32, 16);
    for (int y = 0; y < 16; ++y) c.Fill(0, y, 32, y + 1, Grey(255, EdgeAlpha(y)));
    return c;
}

Canvas EdgeAlongY() {
    Canvas c(16, 32);
    for (int x = 0; x < 16; ++x) c.Fill(x, 0, x + 1, 32, Grey(255, EdgeAlpha(x)));
    return c;
}

// A rounded corner: the rim follows a quarter circle about (16, 16).
Canvas Corner() {
    Canvas c(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double depth = 16.0 - Distance(x, y, 16, 16);
            if (depth < 0) continue;
            c.Put(x, y, Grey(255, EdgeAlpha(int(depth))));
        }
    return c;
}

Canvas CheckBoxImage() {
    Canvas c(16, 16);
    c.Fill(2, 2, 14, 14, Grey(255, 110));
    c.Frame(0, 0, 16, 16, Grey(255, 255));
    c.Frame(1, 1, 15, 15, Grey(255, 255));
    return c;
}

// A tick: a short stroke down to the right, a long one up to the right.
Canvas CheckMarkImage() {
    Canvas c(16, 16);
    const auto stroke = [&](double x0, double y0, double x1, double y1) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double dx = x1 - x0, dy = y1 - y0;
                const double t = std::clamp(((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                const double d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
                const int a = Alpha(2.2 - d);
                if (a > 0) c.Put(x, y, {255, 255, 255, std::max(a, 0)});
            }
    };
    stroke(2.5, 8.5, 6.5, 12.5);
    stroke(6.5, 12.5, 13.5, 3.0);
    return c;
}

Canvas SliderBar() {
    Canvas c(256, 16);
    for (int x = 0; x < 256; ++x)
        for (int y = 4; y < 12; ++y) {
            const double edge = std::min({x + 0.5, 255.5 - x, 4.0});
            c.Put(x, y, Grey(y < 8 ? 255 : 205, Alpha(edge / 4.0) * (y == 4 || y == 11 ? 160 : 255) / 255));
        }
    return c;
}

Canvas SliderHandle() {
    Canvas c(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double d = Distance(x, y, 8, 8);
            if (d > 7.5) continue;
            const int shade = int(255 - 60 * Distance(x, y, 6, 6) / 8.0);
            c.Put(x, y, Grey(std::max(shade, 150), Alpha(7.5 - d)));
        }
    return c;
}

Canvas TabIndicator(int lit) {
    Canvas c(128, 32);
    for (int i = 0; i < 3; ++i) {
        const int x0 = 2 + i * 42;
        c.Fill(x0, 6, x0 + 40, 26, Grey(255, i == lit ? 230 : 70));
        c.Frame(x0, 6, x0 + 40, 26, Grey(255, 255));
    }
    return c;
}

// A small pixel face for the few words an image carries: glyphs of up to
// five columns and nine rows (0-6 above the baseline, 7-8 descenders).
struct Glyph {
    char c;
    const char* rows[9];
};

const Glyph kGlyphs[] = {
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###.", ".....", "....."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####", ".....", "....."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", ".....", "....."}},
    {'f', {"..##", ".#..", "####", ".#..", ".#..", ".#..", ".#..", "....", "...."}},
    {'g', {".....", ".....", ".####", "#...#", "#...#", ".####", "....#", "#...#", ".###."}},
    {'h', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....."}},
    {'i', {"#", ".", "#", "#", "#", "#", "#", ".", "."}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....."}},
    {'p', {".....", ".....", "####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'r', {"....", "....", "#.##", "##..", "#...", "#...", "#...", "....", "...."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####.", ".....", "....."}},
    {'t', {".#..", ".#..", "####", ".#..", ".#..", ".#..", "..##", "....", "...."}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#", ".....", "....."}},
    {' ', {"..", "..", "..", "..", "..", "..", "..", "..", ".."}},
};

const Glyph* FindGlyph(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

// Writes text with its top-left corner at (x, y), each glyph texel a
// scale x scale block, with a dark shadow one texel down and right so it
// reads over light and dark backgrounds. Returns the x after the text.
int WriteText(Canvas& c, const std::string& text, int x, int y, int scale, Rgba colour) {
    const Rgba shadow{16, 20, 32, 200};
    for (int pass = 0; pass < 2; ++pass) {
        int pen = x;
        const int offset = pass == 0 ? 1 : 0;
        for (char ch : text) {
            const Glyph* g = FindGlyph(ch);
            if (!g) continue;
            const int width = int(std::strlen(g->rows[0]));
            for (int row = 0; row < 9; ++row)
                for (int col = 0; col < width; ++col)
                    if (g->rows[row][col] == '#')
                        c.Fill(pen + (col + offset) * scale, y + (row + offset) * scale,
                               pen + (col + offset + 1) * scale, y + (row + offset + 1) * scale,
                               pass == 0 ? shadow : colour);
            pen += (width + 1) * scale;
        }
        if (pass == 1) return pen;
    }
    return x;
}

Canvas AlternativeSetSwitch() {
    Canvas c(256, 32);
    // The box the tick goes into.
    c.Fill(4, 2, 16, 12, Grey(40, 150));
    c.Frame(2, 0, 18, 14, Grey(255, 255));
    c.Frame(3, 1, 17, 13, Grey(255, 255));
    WriteText(c, "Change first input", 24, 0, 2, kWhite);
    return c;
}

// The speaker: a soldier in a helmet with a visor, on a steel backdrop.
Canvas Avatar() {
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y) c.Fill(0, y, 128, y + 1, {40 + y / 4, 52 + y / 4, 68 + y / 5, 255});
    c.Frame(0, 0, 128, 128, {150, 160, 175, 255});
    c.Frame(1, 1, 127, 127, {90, 100, 115, 255});
    for (int y = 2; y < 126; ++y)
        for (int x = 2; x < 126; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // Shoulders and collar.
            const double shoulders = (py - 150) * (py - 150) / (58.0 * 58.0) + (px - 64) * (px - 64) / (60.0 * 60.0);
            if (shoulders < 1.0 && py > 98) c.Put(x, y, {70, 84, 52, 255});
            // Neck and face.
            if (std::abs(px - 64) < 13 && py > 78 && py < 104) c.Put(x, y, {176, 132, 104, 255});
            const double face = Distance(x, y, 64, 66);
            if (face < 26) c.Put(x, y, {196, 150, 118, 255});
            // Helmet dome with its rim, over the top of the head.
            const double helmet = Distance(x, y, 64, 60);
            if (helmet < 31 && py < 60) c.Put(x, y, {88, 104, 62, 255});
            if (std::abs(py - 58) < 3 && std::abs(px - 64) < 35) c.Put(x, y, {70, 84, 50, 255});
            // Visor band across the eyes.
            if (py > 63 && py < 72 && std::abs(px - 64) < 22) c.Put(x, y, {60, 150, 190, 255});
            // Mouth.
            if (py > 82 && py < 85 && std::abs(px - 64) < 8) c.Put(x, y, {120, 70, 60, 255});
        }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_menu_images <data folder>\n");
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path menu = data / "menu";
    bool ok = MainPanel().Write(menu / "menu_main.png") && TopBar().Write(menu / "menu_top.png") &&
              ButtonFrame().Write(menu / "button.png") && EdgeAlongX().Write(menu / "boxpiece1.png") &&
              EdgeAlongY().Write(menu / "boxpiece2.png") && Corner().Write(menu / "boxpiece3.png") &&
              CheckBoxImage().Write(menu / "checkbox.png") && CheckMarkImage().Write(menu / "checkmark.png") &&
              SliderBar().Write(menu / "sliderbar.png") && SliderHandle().Write(menu / "sliderhandle.png") &&
              AlternativeSetSwitch().Write(menu / "altset.png") && Avatar().Write(data / "ui" / "avatar.png");
    for (int i = 0; i < 3 && ok; ++i) ok = TabIndicator(i).Write(menu / ("tab" + std::to_string(i) + ".png"));
    if (!ok) {
        std::fprintf(stderr, "make_menu_images: could not write every image under %s\n", data.string().c_str());
        return 1;
    }
    return 0;
}
