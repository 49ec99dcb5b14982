// Writes the title, intro and campaign screens' images and the intro's two
// models into data/:
//   make_screen_assets <data folder>
//
// Interface images load with black made transparent: their transparent
// parts have alpha 0 and nothing meant to show is pure black.
//
// menu/Tarvels.png          512 x 128  the game's name in bevelled metal
//                                      letters (the title draws it twice,
//                                      a dark red border behind)
// menu/unknownlevel.png     128 x 128  a mission tile still closed
// menu/profile_box.png      256 x 128  a profile's box
// menu/player_box.png       512 x 256  the panel under the profile header
//                                      (drawn tinted blue)
// menu/difficulty_*.png      64 x 64   easy, medium, hard: one to three
//                                      chevrons on a coloured disc
// menu/tile_*.png           128 x 128  one picture per mission of
//                                      mission_data.txt
// QRXSilverLogo_name.png    512 x 64   the makers' name under the intro logo
// models/Velmoor/piano.mbm, piano.png  the intro's grand piano (z up, the
//                                      keyboard toward -y, about 2 high)
// models/Velmoor/zq.mbm, zq.png        the intro's logo: a ring around a
//                                      block "K", facing +y, 6.4 across
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/canvas.h"
#include "tools/common/noise.h"
#include "tools/models/model_file.h"
#include "tools/screens/block_font.h"
#include "tools/screens/solids.h"

namespace fs = std::filesystem;
using solids::V3;

namespace {

constexpr double kPi = 3.14159265358979;

Rgba Mix(Rgba a, Rgba b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {int(a.r + (b.r - a.r) * t), int(a.g + (b.g - a.g) * t), int(a.b + (b.b - a.b) * t),
            int(a.a + (b.a - a.a) * t)};
}

// Coverage (0..1) of a block text's cells at a canvas point, sampled 4 x 4.
struct BlockText {
    const char* text;
    double x0, y0, cell;

    bool Inside(double x, double y) const {
        if (x < x0 || y < y0) return false;
        const int col = int((x - x0) / cell), row = int((y - y0) / cell);
        return block_font::TextFilled(text, col, row);
    }
    double Coverage(int px, int py) const {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx) hits += Inside(px + (sx + 0.5) / 4.0, py + (sy + 0.5) / 4.0);
        return hits / 16.0;
    }
    double Width() const { return block_font::TextCols(text) * cell; }
    double Height() const { return block_font::kRows * cell; }
};

// Metal letters: a bright top band, a darker waist, a bright lower band,
// lit on their upper left edges and shaded on the lower right.
void PaintMetalText(Canvas& c, const BlockText& t, double bevel) {
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const double cover = t.Coverage(x, y);
            if (cover <= 0) continue;
            const double v = std::clamp((y + 0.5 - t.y0) / t.Height(), 0.0, 1.0);
            double level = v < 0.45 ? 245 - 90 * v : v < 0.55 ? 150 : 215 - 80 * (v - 0.55);
            level += 14 * (noise::Value(x * 0.5, y * 0.05, 7) - 0.5);
            const double px = x + 0.5, py = y + 0.5;
            if (!t.Inside(px - bevel, py - bevel)) level = 255;
            else if (!t.Inside(px + bevel, py + bevel)) level *= 0.55;
            const int l = std::clamp(int(level), 24, 255);
            c.Put(x, y, {l, l, std::min(255, l + 8), Alpha(cover)});
        }
}

Canvas TitleArt() {
    Canvas c(512, 128);
    BlockText t{"KORRIN", 0, 0, 12};
    t.x0 = (512 - t.Width()) / 2;
    t.y0 = (128 - t.Height()) / 2;
    PaintMetalText(c, t, 2.5);
    return c;
}

Canvas MakersName() {
    Canvas c(512, 64);
    BlockText t{"KORRIN TEAM", 0, 0, 7};
    t.x0 = (512 - t.Width()) / 2;
    t.y0 = (64 - t.Height()) / 2;
    PaintMetalText(c, t, 1.5);
    return c;
}

void Frame(Canvas& c, Rgba outer, Rgba inner) {
    c.Frame(0, 0, c.Width(), c.Height(), outer);
    c.Frame(1, 1, c.Width() - 1, c.Height() - 1, inner);
}

Canvas UnknownLevel() {
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const int n = int(24 * noise::Value(x / 9.0, y / 9.0, 3));
            c.Put(x, y, {40 + n, 44 + n, 52 + n, 255});
        }
    BlockText q{"?", 0, 0, 10};
    q.x0 = (128 - q.Width()) / 2;
    q.y0 = (128 - q.Height()) / 2;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double cover = q.Coverage(x, y);
            if (cover > 0) c.Put(x, y, Mix({40, 44, 52, 255}, {150, 156, 170, 255}, cover));
        }
    Frame(c, {120, 126, 140, 255}, {70, 76, 90, 255});
    return c;
}

Canvas ProfileBox() {
    Canvas c(256, 128);
    for (int y = 0; y < 128; ++y) c.Fill(0, y, 256, y + 1, {255, 255, 255, 60 + y / 2});
    Frame(c, {255, 255, 255, 255}, {255, 255, 255, 160});
    return c;
}

// White so the code's tint decides the colour; the top right corner is
// cut round, a rule runs under the name.
Canvas PlayerBox() {
    Canvas c(512, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            const double corner = Distance(x, y, 384, 128);
            if (x > 384 && y < 128 && corner > 128) continue;
            const int edge = (x > 384 && y < 128 && corner > 124) || (y < 4 && x <= 384) || (x > 508 && y >= 128);
            c.Put(x, y, edge ? Rgba{255, 255, 255, 255} : Rgba{255, 255, 255, 150 + y / 4});
        }
    c.Fill(16, 168, 360, 170, {255, 255, 255, 255});
    return c;
}

Canvas Difficulty(int level, Rgba disc) {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double d = Distance(x, y, 32, 32);
            if (d < 30) c.Put(x, y, Mix(disc, {255, 255, 255, 255}, (30 - d) / 60.0));
            if (d >= 28 && d < 31) c.Put(x, y, {240, 240, 240, 255});
        }
    // Chevrons pointing up, stacked.
    for (int k = 0; k < level; ++k) {
        const double top = 32 - 6 * level + 12 * k;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const double dy = y + 0.5 - top - std::abs(x + 0.5 - 32) * 0.6;
                if (dy >= 0 && dy < 5 && std::abs(x + 0.5 - 32) < 14) c.Put(x, y, {250, 250, 250, 255});
            }
    }
    return c;
}

// A small landscape: a sky from top to horizon, two ranges of hills, a
// feature drawn over them.
struct Scene {
    Rgba skyTop, skyLow, farHills, nearHills;
    double horizon;  // 0..1 of the height
    int seed;
};

Canvas Landscape(const Scene& s) {
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double v = y / 127.0;
            Rgba p = Mix(s.skyTop, s.skyLow, v / s.horizon);
            const double far = s.horizon * 128 - 18 * noise::Value(x / 22.0, 0.5, s.seed);
            const double nearLine = s.horizon * 128 + 14 - 22 * noise::Value(x / 16.0, 3.5, s.seed + 1);
            if (y > far) p = Mix(s.farHills, s.skyLow, 0.25);
            if (y > nearLine) {
                const double shade = 0.8 + 0.2 * noise::Value(x / 5.0, y / 5.0, s.seed + 2);
                p = {int(s.nearHills.r * shade), int(s.nearHills.g * shade), int(s.nearHills.b * shade), 255};
            }
            c.Put(x, y, p);
        }
    return c;
}

void Flag(Canvas& c, int x, int ground, Rgba cloth) {
    c.Fill(x, ground - 40, x + 2, ground, {90, 70, 50, 255});
    for (int y = 0; y < 16; ++y) {
        const int wave = int(2 * std::sin(y * 0.5));
        c.Fill(x + 2, ground - 40 + y, x + 26 + wave, ground - 39 + y, cloth);
    }
}

void Soldier(Canvas& c, int x, int ground, Rgba body) {
    c.Fill(x - 3, ground - 16, x + 3, ground - 5, body);                 // torso
    c.Fill(x - 3, ground - 5, x - 1, ground, body);                      // legs
    c.Fill(x + 1, ground - 5, x + 3, ground, body);
    for (int y = 0; y < 6; ++y)
        for (int dx = -3; dx <= 3; ++dx)
            if (dx * dx + (y - 3) * (y - 3) <= 9) c.Put(x + dx, ground - 22 + y, body);  // head
    c.Fill(x + 3, ground - 14, x + 10, ground - 12, {60, 60, 64, 255});  // rifle
}

void Fortress(Canvas& c, int left, int right, int ground, Rgba stone) {
    c.Fill(left, ground - 30, right, ground, stone);
    for (int x = left; x < right; x += 8) c.Fill(x, ground - 36, x + 4, ground - 30, stone);
    c.Fill(left - 6, ground - 46, left + 10, ground, stone);
    c.Fill(right - 10, ground - 46, right + 6, ground, stone);
    c.Fill((left + right) / 2 - 5, ground - 14, (left + right) / 2 + 5, ground, {40, 30, 28, 255});
}

void Crosshair(Canvas& c, Rgba colour) {
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double d = Distance(x, y, 64, 64);
            if ((d > 26 && d < 29) || (std::abs(x + 0.5 - 64) < 1.5 && std::abs(d - 28) < 14) ||
                (std::abs(y + 0.5 - 64) < 1.5 && std::abs(d - 28) < 14))
                c.Put(x, y, colour);
        }
}

void Path(Canvas& c, Rgba colour) {
    for (int y = 70; y < 128; ++y) {
        const double t = (y - 70) / 58.0;
        const int centre = int(96 - 50 * t + 8 * std::sin(t * 5));
        const int half = int(2 + 10 * t);
        c.Fill(centre - half, y, centre + half, y + 1, colour);
    }
}

Canvas MissionTile(int index) {
    const Rgba red{190, 40, 36, 255}, green{60, 160, 70, 255};
    switch (index) {
    case 0: {  // The Ridge: dawn over the ridge, the enemy's flag on top
        Canvas c = Landscape({{70, 90, 150, 255}, {236, 170, 120, 255}, {80, 80, 100, 255}, {70, 100, 50, 255}, 0.6, 11});
        Flag(c, 84, 72, red);
        Soldier(c, 30, 118, {60, 72, 44, 255});
        return c;
    }
    case 1: {  // Raise an Army: noon, a row of soldiers
        Canvas c = Landscape({{80, 130, 200, 255}, {190, 215, 235, 255}, {90, 110, 120, 255}, {84, 124, 56, 255}, 0.55, 21});
        for (int i = 0; i < 6; ++i) Soldier(c, 18 + 18 * i, 112 + (i % 2) * 6, {56, 70, 42, 255});
        return c;
    }
    case 2: {  // The Low Road: a path down into a misty valley
        Canvas c = Landscape({{110, 120, 140, 255}, {200, 200, 196, 255}, {120, 126, 130, 255}, {66, 92, 52, 255}, 0.5, 31});
        Path(c, {150, 130, 96, 255});
        Soldier(c, 94, 96, {56, 70, 42, 255});
        return c;
    }
    case 3: {  // The Old Fortress: dusk, walls against a red sky
        Canvas c = Landscape({{40, 30, 70, 255}, {220, 100, 60, 255}, {70, 50, 60, 255}, {50, 60, 40, 255}, 0.62, 41});
        Fortress(c, 34, 96, 84, {96, 90, 88, 255});
        return c;
    }
    case 4: {  // Greenvale: a green valley under a crosshair
        Canvas c = Landscape({{70, 120, 200, 255}, {170, 210, 240, 255}, {90, 120, 110, 255}, {70, 140, 60, 255}, 0.5, 51});
        Crosshair(c, {230, 40, 30, 255});
        return c;
    }
    case 5: {  // Hill Fort: a fort on a hill, crosshair
        Canvas c = Landscape({{60, 70, 110, 255}, {200, 170, 150, 255}, {80, 80, 96, 255}, {60, 90, 50, 255}, 0.58, 61});
        Fortress(c, 44, 84, 78, {110, 104, 98, 255});
        Crosshair(c, {230, 40, 30, 255});
        return c;
    }
    case 6: {  // Two Hills: a flag on each hill
        Canvas c = Landscape({{80, 130, 200, 255}, {200, 220, 236, 255}, {100, 120, 110, 255}, {80, 130, 60, 255}, 0.6, 71});
        Flag(c, 18, 86, red);
        Flag(c, 88, 82, green);
        return c;
    }
    default: {  // River Crossing: a river between the two flags
        Canvas c = Landscape({{90, 110, 170, 255}, {210, 214, 230, 255}, {100, 110, 120, 255}, {70, 120, 60, 255}, 0.55, 81});
        for (int y = 80; y < 128; ++y) {
            const int centre = 64 + int(10 * std::sin(y * 0.12));
            c.Fill(centre - 6 - (y - 80) / 4, y, centre + 6 + (y - 80) / 4, y + 1, {60, 110, 170, 255});
        }
        Flag(c, 20, 100, red);
        Flag(c, 94, 100, green);
        return c;
    }
    }
}

const char* const kTileNames[] = {"tile_mission01", "tile_mission02", "tile_mission03", "tile_mission04",
                                  "tile_slayer01",  "tile_slayer02",  "tile_flag01",    "tile_flag02"};

// ---- Models ----

// The piano's atlas: 4 x 4 cells of 64 pixels, one material each.
enum Material { kLacquer, kIvory, kEbony, kBrass, kFelt, kWood, kMaterialCount };
const Rgba kMaterialColours[kMaterialCount] = {{34, 32, 38, 255},   {236, 230, 214, 255}, {22, 20, 24, 255},
                                               {206, 164, 76, 255}, {128, 24, 30, 255},   {104, 70, 42, 255}};

solids::UvOf MaterialUv(Material m) {
    const int cell = static_cast<int>(m);
    return solids::FixedUv((cell % 4 + 0.5f) / 4.0f, (cell / 4 + 0.5f) / 4.0f);
}

Canvas PianoAtlas() {
    Canvas c(256, 256);
    c.Fill(0, 0, 256, 256, {128, 128, 128, 255});
    for (int m = 0; m < kMaterialCount; ++m) {
        const int x0 = (m % 4) * 64, y0 = (m / 4) * 64;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const double grain = noise::Value((x0 + x) / 6.0, (y0 + y) / 30.0, 5 + m) - 0.5;
                const Rgba base = kMaterialColours[m];
                const int d = int(grain * (m == kWood ? 30 : 8));
                c.Put(x0 + x, y0 + y, {base.r + d, base.g + d, base.b + d, 255});
            }
    }
    return c;
}

// The body's outline: straight on the bass (-x) side, a long curve on the
// treble side toward the tail (+y).
std::vector<V3> PianoOutline(float z) {
    std::vector<V3> outline = {{-1.2f, -1.2f, z}, {1.2f, -1.2f, z}};
    for (int i = 0; i <= 10; ++i) {
        const float a = static_cast<float>(i) / 10.0f * static_cast<float>(kPi) * 0.5f;
        outline.push_back({-1.2f + 2.4f * std::cos(a), 0.8f + 1.8f * std::sin(a), z});
    }
    return outline;
}

mbm_gen::Model Piano() {
    using solids::Box;
    mbm_gen::Chunk c;
    c.colourTexture = "piano.png";
    // The curved side is convex in pieces: the case as a convex outline.
    solids::Prism(c, PianoOutline(1.35f), {0, 0, 0.6f}, MaterialUv(kLacquer));
    // Inside: a felt-lined well with brass strings under the open lid.
    solids::Prism(c, PianoOutline(1.951f), {0, 0, 0.02f}, MaterialUv(kBrass), [](V3 p) {
        return V3{p.x * 0.9f, (p.y - 0.7f) * 0.9f + 0.7f, p.z};
    });
    // The lid, hinged along the bass side and propped open.
    const float lidAngle = 0.62f;
    auto lidPlace = [lidAngle](V3 p) {
        const float dx = p.x + 1.2f, dz = p.z - 1.95f;
        return V3{-1.2f + dx * std::cos(lidAngle) - dz * std::sin(lidAngle), p.y,
                  1.97f + dx * std::sin(lidAngle) + dz * std::cos(lidAngle)};
    };
    solids::Prism(c, PianoOutline(1.95f), {0, 0, 0.04f}, MaterialUv(kLacquer), lidPlace);
    // The prop stick from the treble rim to the lid.
    Box(c, {0.9f, 0.6f, 1.95f}, {0.95f, 0.65f, 3.2f}, MaterialUv(kWood));
    // Keybed, fallboard cheeks and the keys.
    Box(c, {-1.15f, -1.75f, 1.5f}, {1.15f, -1.2f, 1.62f}, MaterialUv(kLacquer));
    Box(c, {-1.25f, -1.8f, 1.5f}, {-1.13f, -1.2f, 1.82f}, MaterialUv(kLacquer));
    Box(c, {1.13f, -1.8f, 1.5f}, {1.25f, -1.2f, 1.82f}, MaterialUv(kLacquer));
    Box(c, {-1.13f, -1.32f, 1.62f}, {1.13f, -1.2f, 1.78f}, MaterialUv(kFelt));
    const int whiteKeys = 36;
    const float keyW = 2.2f / whiteKeys;
    for (int k = 0; k < whiteKeys; ++k) {
        const float x = -1.1f + k * keyW;
        Box(c, {x + 0.004f, -1.72f, 1.62f}, {x + keyW - 0.004f, -1.32f, 1.67f}, MaterialUv(kIvory));
        // Black keys after the 1st, 2nd, 4th, 5th and 6th white key of each octave.
        const int inOctave = k % 7;
        if (k + 1 < whiteKeys && inOctave != 2 && inOctave != 6)
            Box(c, {x + keyW * 0.68f, -1.52f, 1.67f}, {x + keyW * 1.32f, -1.32f, 1.71f}, MaterialUv(kEbony));
    }
    // The music desk, leaning back.
    auto deskPlace = [](V3 p) {
        const float a = 0.3f, dy = p.y + 1.0f, dz = p.z - 1.95f;
        return V3{p.x, -1.0f + dy * std::cos(a) + dz * std::sin(a), 1.95f - dy * std::sin(a) + dz * std::cos(a)};
    };
    Box(c, {-0.6f, -1.03f, 1.95f}, {0.6f, -0.97f, 2.35f}, MaterialUv(kLacquer), deskPlace);
    // Three legs with brass castors, the pedal lyre with three pedals.
    const V3 legs[] = {{-1.0f, -1.0f, 0}, {1.0f, -1.0f, 0}, {-0.9f, 2.3f, 0}};
    for (const V3& leg : legs) {
        Box(c, {leg.x - 0.09f, leg.y - 0.09f, 0.08f}, {leg.x + 0.09f, leg.y + 0.09f, 1.35f}, MaterialUv(kLacquer));
        Box(c, {leg.x - 0.06f, leg.y - 0.06f, 0.0f}, {leg.x + 0.06f, leg.y + 0.06f, 0.08f}, MaterialUv(kBrass));
    }
    Box(c, {-0.06f, -0.9f, 0.1f}, {0.06f, -0.8f, 1.35f}, MaterialUv(kLacquer));
    Box(c, {-0.25f, -1.0f, 0.1f}, {0.25f, -0.8f, 0.22f}, MaterialUv(kLacquer));
    for (int p = -1; p <= 1; ++p)
        Box(c, {p * 0.12f - 0.035f, -1.2f, 0.14f}, {p * 0.12f + 0.035f, -1.0f, 0.17f}, MaterialUv(kBrass));
    // A bench in front of the keys.
    Box(c, {-0.55f, -2.55f, 0.9f}, {0.55f, -2.15f, 1.05f}, MaterialUv(kLacquer));
    Box(c, {-0.55f, -2.55f, 1.05f}, {0.55f, -2.15f, 1.1f}, MaterialUv(kFelt));
    for (float x : {-0.5f, 0.45f})
        for (float y : {-2.5f, -2.25f}) Box(c, {x, y, 0.0f}, {x + 0.05f, y + 0.05f, 0.9f}, MaterialUv(kLacquer));
    // A bare root over the body: the root is what the screens place, the
    // body the node whose geometry the developer's normal view walks.
    return mbm_gen::RootOverNode("PianoRoot", "Piano", c, 0.0f);
}

Canvas BrushedSilver() {
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double streak = noise::Value(x / 40.0, y / 1.5, 9);
            const int l = int(170 + 60 * streak + 20 * std::sin((x + y) * 0.05));
            c.Put(x, y, {l, l, std::min(255, l + 10), 255});
        }
    return c;
}

mbm_gen::Model Logo() {
    mbm_gen::Chunk c;
    c.colourTexture = "zq.png";
    const auto uv = solids::PlanarXZ(0.15f);
    const float depth = 0.5f;
    // Faces +y: outlines lie in the x-z plane and extrude along y.
    const int segments = 48;
    const float outer = 3.2f, inner = 2.6f;
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * static_cast<float>(kPi) * i / segments;
        const float a1 = 2.0f * static_cast<float>(kPi) * (i + 1) / segments;
        solids::Prism(c,
                      {{inner * std::cos(a0), -depth / 2, inner * std::sin(a0)},
                       {outer * std::cos(a0), -depth / 2, outer * std::sin(a0)},
                       {outer * std::cos(a1), -depth / 2, outer * std::sin(a1)},
                       {inner * std::cos(a1), -depth / 2, inner * std::sin(a1)}},
                      {0, depth, 0}, uv);
    }
    const float cell = 0.55f;
    const float left = -cell * block_font::kCols / 2, top = cell * block_font::kRows / 2;
    for (int row = 0; row < block_font::kRows; ++row)
        for (int col = 0; col < block_font::kCols; ++col) {
            if (!block_font::Filled('K', col, row)) continue;
            const float x = left + col * cell, z = top - (row + 1) * cell;
            solids::Box(c, {x, -depth * 0.7f, z}, {x + cell, depth * 0.7f, z + cell}, uv);
        }
    return mbm_gen::OneNode("Logo", c);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_screen_assets <data folder>\n");
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path menu = data / "menu";
    const fs::path velmoor = data / "models" / "Velmoor";
    fs::create_directories(velmoor);
    bool ok = TitleArt().Write(menu / "Tarvels.png") && UnknownLevel().Write(menu / "unknownlevel.png") &&
              ProfileBox().Write(menu / "profile_box.png") && PlayerBox().Write(menu / "player_box.png") &&
              Difficulty(1, {60, 150, 70, 255}).Write(menu / "difficulty_easy.png") &&
              Difficulty(2, {200, 150, 40, 255}).Write(menu / "difficulty_medium.png") &&
              Difficulty(3, {180, 40, 36, 255}).Write(menu / "difficulty_hard.png") &&
              MakersName().Write(data / "QRXSilverLogo_name.png") && PianoAtlas().Write(velmoor / "piano.png") &&
              BrushedSilver().Write(velmoor / "zq.png") && mbm_gen::WriteModelFile(velmoor / "piano.mbm", Piano()) &&
              mbm_gen::WriteModelFile(velmoor / "zq.mbm", Logo());
    for (int i = 0; i < 8 && ok; ++i) ok = MissionTile(i).Write(menu / (std::string(kTileNames[i]) + ".png"));
    if (!ok) {
        std::fprintf(stderr, "make_screen_assets: could not write every file under %s\n", data.string().c_str());
        return 1;
    }
    return 0;
}
