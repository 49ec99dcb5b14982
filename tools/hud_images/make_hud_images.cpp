// Writes the in-game HUD's images (RGBA, power-of-two) into data/:
//   make_hud_images <data folder>
//
// ui/circle_small.png  64 x 64: the ring behind each status slot
// ui/circle_big.png   256 x 256: the radar disc (rim 70 from the centre, the radar range)
// ui/shield_pic.png, grenade_pic.png, riflegun_ammo.png  32 x 32: slot icons
// ui/x_cross.png       32 x 32: drawn over a slot whose limb is lost
// ui/dialog_box.png   512 x 128: the dialogue box (its width places the arrow)
// ui/ally_*.png        32 x 32: markers over allied soldiers, one per weapon
// ui/*_piece.png       32 x 32: the eleven body-part pieces of the parts panel
// particles/ball.png   16 x 16: the radar blip
// ui/fist.png, mg.png, rl.png, ft.png, sword.png, gl.png, flag.png  64 x 32:
//                      the weapons the unit tables name (weapon_icons.h)
// ui/gren.png          32 x 32: the hand grenade of the grenade slot
// ui/*_ammo.png        32 x 32: what each projectile kind shows in the
//                      ammunition slot (riflegun_ammo.png for bullets)
//
// Opaque pure black is avoided: interface images load with black made
// transparent.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/common/canvas.h"
#include "tools/hud_images/weapon_icons.h"

namespace fs = std::filesystem;

namespace {

// A filled disc with a soft edge.
void Disc(Canvas& c, double cx, double cy, double r, Rgba colour) {
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const double coverage = r + 0.5 - Distance(x, y, cx, cy);
            if (coverage > 0) c.Put(x, y, {colour.r, colour.g, colour.b, int(colour.a * std::min(1.0, coverage))});
        }
}

// A ring of a width around radius r.
void Ring(Canvas& c, double cx, double cy, double r, double width, Rgba colour) {
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const double coverage = width * 0.5 + 0.5 - std::abs(Distance(x, y, cx, cy) - r);
            if (coverage > 0) c.Put(x, y, {colour.r, colour.g, colour.b, int(colour.a * std::min(1.0, coverage))});
        }
}

// A thick segment from (x0, y0) to (x1, y1).
void Stroke(Canvas& c, double x0, double y0, double x1, double y1, double width, Rgba colour) {
    const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
            const double d = std::hypot(px - t * dx, py - t * dy);
            const double coverage = width * 0.5 + 0.5 - d;
            if (coverage > 0) c.Put(x, y, {colour.r, colour.g, colour.b, int(colour.a * std::min(1.0, coverage))});
        }
}

Canvas CircleSmall() {
    Canvas c(64, 64);
    Disc(c, 32, 32, 27, {20, 30, 26, 150});
    Ring(c, 32, 32, 27, 2.5, {150, 210, 170, 230});
    return c;
}

Canvas CircleBig() {
    Canvas c(256, 256);
    Disc(c, 128, 128, 70, {16, 34, 24, 140});
    Ring(c, 128, 128, 35, 1.0, {90, 160, 110, 120});
    Ring(c, 128, 128, 70, 2.5, {150, 210, 170, 230});
    Stroke(c, 128, 58, 128, 198, 1.0, {90, 160, 110, 110});
    Stroke(c, 58, 128, 198, 128, 1.0, {90, 160, 110, 110});
    return c;
}

Canvas Shield() {
    Canvas c(32, 32);
    for (int y = 4; y < 29; ++y) {
        // Straight sides to half-way, then a point at the bottom.
        const double half = y < 16 ? 11.0 : 11.0 * (29 - y) / 13.0;
        for (int x = 0; x < 32; ++x) {
            const double d = std::abs(x + 0.5 - 16);
            if (d > half) continue;
            const bool rim = d > half - 2.0 || y < 6;
            c.Put(x, y, rim ? Rgba{200, 230, 255, 255} : Rgba{60, 120, 210, 255});
        }
    }
    Stroke(c, 16, 8, 16, 24, 2.0, {200, 230, 255, 255});
    return c;
}

Canvas GrenadePicture() {
    Canvas c(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double dx = (x + 0.5 - 16) / 9.0, dy = (y + 0.5 - 19) / 11.0;
            const double coverage = (1.0 - std::sqrt(dx * dx + dy * dy)) * 9.0;
            if (coverage > 0) c.Put(x, y, {70, 120, 50, Alpha(coverage)});
        }
    for (int i = 0; i < 3; ++i) Stroke(c, 8, 14 + 5 * i, 24, 14 + 5 * i, 1.0, {40, 80, 30, 255});
    c.Fill(13, 4, 19, 9, {160, 160, 150, 255});
    Ring(c, 22, 6, 3, 1.5, {180, 180, 170, 255});
    return c;
}

Canvas Ammo() {
    Canvas c(32, 32);
    for (int i = 0; i < 3; ++i) {
        const int x0 = 6 + i * 8;
        c.Fill(x0, 12, x0 + 5, 28, {200, 160, 60, 255});
        Disc(c, x0 + 2.5, 11, 2.5, {220, 200, 150, 255});
        c.Fill(x0, 25, x0 + 5, 28, {150, 110, 40, 255});
    }
    return c;
}

Canvas Cross() {
    Canvas c(32, 32);
    Stroke(c, 6, 6, 26, 26, 5.0, {220, 40, 30, 230});
    Stroke(c, 26, 6, 6, 26, 5.0, {220, 40, 30, 230});
    return c;
}

Canvas DialogBox() {
    Canvas c(512, 128);
    c.Fill(2, 2, 510, 126, {40, 44, 52, 200});
    c.Frame(0, 0, 512, 128, {170, 180, 200, 255});
    return c;
}

// A marker over an ally: a downward chevron in the weapon's colour with a
// bar whose length tells the weapon apart.
Canvas AllyMarker(Rgba colour, int bars) {
    Canvas c(32, 32);
    Stroke(c, 5, 10, 16, 22, 4.0, colour);
    Stroke(c, 27, 10, 16, 22, 4.0, colour);
    for (int i = 0; i < bars; ++i) Disc(c, 16 - (bars - 1) * 3.5 + i * 7.0, 4, 2.5, colour);
    return c;
}

// Each piece shows its part of a little body outline, the part in colour.
Canvas Piece(int index) {
    Canvas c(32, 32);
    const Rgba dim{110, 120, 130, 150}, lit{240, 200, 90, 255};
    // Head, chest, hip, then the limbs (right arm upper and lower, left arm
    // upper and lower, right leg upper and lower, left leg upper and lower).
    struct Part {
        double x0, y0, x1, y1, width;
    };
    const Part parts[11] = {{16, 5, 16, 5, 7.0},   {16, 10, 16, 17, 7.0},  {16, 18, 16, 20, 7.0},
                            {12, 10, 9, 16, 3.0},  {9, 16, 8, 21, 3.0},    {20, 10, 23, 16, 3.0},
                            {23, 16, 24, 21, 3.0}, {14, 21, 13, 26, 3.0},  {13, 26, 13, 31, 3.0},
                            {18, 21, 19, 26, 3.0}, {19, 26, 19, 31, 3.0}};
    for (int i = 0; i < 11; ++i)
        Stroke(c, parts[i].x0, parts[i].y0, parts[i].x1, parts[i].y1, parts[i].width, i == index ? lit : dim);
    return c;
}

Canvas Ball() {
    Canvas c(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double d = Distance(x, y, 8, 8) / 7.0;
            if (d < 1.0) c.Put(x, y, {255, 255, 255, Alpha((1.0 - d * d) * 1.2)});
        }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_hud_images <data folder>\n");
        return 2;
    }
    const fs::path ui = fs::path(argv[1]) / "ui";
    bool ok = CircleSmall().Write(ui / "circle_small.png") && CircleBig().Write(ui / "circle_big.png") &&
              Shield().Write(ui / "shield_pic.png") && GrenadePicture().Write(ui / "grenade_pic.png") &&
              Ammo().Write(ui / "riflegun_ammo.png") && Cross().Write(ui / "x_cross.png") &&
              DialogBox().Write(ui / "dialog_box.png") &&
              AllyMarker({230, 120, 40, 255}, 1).Write(ui / "ally_ft.png") &&
              AllyMarker({120, 200, 80, 255}, 2).Write(ui / "ally_gl.png") &&
              AllyMarker({220, 80, 80, 255}, 3).Write(ui / "ally_rl.png") &&
              AllyMarker({90, 170, 240, 255}, 4).Write(ui / "ally_mg.png") &&
              Ball().Write(fs::path(argv[1]) / "particles" / "ball.png");
    const char* const pieces[11] = {"head",      "chest",     "hip",       "rupperarm", "rlowerarm", "lupperarm",
                                    "llowerarm", "rupperleg", "rlowerleg", "lupperleg", "llowerleg"};
    for (int i = 0; i < 11 && ok; ++i) ok = Piece(i).Write(ui / (std::string(pieces[i]) + "_piece.png"));
    for (const icons::NamedIcon& icon : icons::WeaponIcons()) ok = ok && icon.picture.Write(ui / icon.file);
    for (const icons::NamedIcon& icon : icons::AmmoIcons()) ok = ok && icon.picture.Write(ui / icon.file);
    if (!ok) {
        std::fprintf(stderr, "make_hud_images: could not write every image under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
