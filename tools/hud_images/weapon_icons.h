#pragma once
// The icons the unit tables name: one 64 x 32 side view per weapon (muzzle
// to the right), the 32 x 32 hand grenade of the HUD's grenade slot and the
// 32 x 32 ammunition of each projectile kind.
#include <string>
#include <vector>

#include "tools/hud_images/icon_painter.h"

namespace icons {

const Rgba kMetal{150, 158, 168, 255};
const Rgba kDarkMetal{96, 102, 110, 255};
const Rgba kSteel{214, 220, 230, 255};
const Rgba kWood{178, 120, 68, 255};
const Rgba kOlive{124, 146, 82, 255};
const Rgba kDarkOlive{88, 106, 60, 255};
const Rgba kTank{206, 64, 52, 255};
const Rgba kFlame{255, 168, 48, 255};
const Rgba kBrass{226, 184, 84, 255};
const Rgba kGlove{120, 96, 70, 255};
const Rgba kCloth{214, 52, 44, 255};

struct NamedIcon {
    std::string file;  // below data/ui
    Canvas picture;
};

inline Canvas Fist() {
    IconPainter p(64, 32);
    p.Ellipse(30, 17, 11, 9, kGlove);                      // the back of the hand
    for (int k = 0; k < 4; ++k) p.Ellipse(40, 10.5 + 4.2 * k, 4.5, 2.4, kGlove);  // curled fingers
    p.Ellipse(27, 23, 7, 3, Rgba{140, 112, 82, 255});      // the thumb across
    p.Rect(12, 12, 21, 23, Rgba{100, 120, 70, 255});       // the sleeve
    return p.Done();
}

inline Canvas MachineGun() {
    IconPainter p(64, 32);
    p.Polygon({{3, 12}, {17, 12}, {17, 18}, {5, 21}, {3, 21}}, kWood);       // stock
    p.Rect(16, 10, 41, 18, kMetal);                                          // receiver
    p.Rect(20, 7, 34, 9.5, kDarkMetal);                                      // carrying handle
    p.Rect(21, 8, 22.5, 11, kDarkMetal);
    p.Rect(31.5, 8, 33, 11, kDarkMetal);
    p.Rect(40, 11.5, 51, 16, kDarkMetal);                                    // barrel shroud
    p.Rect(50, 12.5, 61, 14.5, kMetal);                                      // barrel
    p.Rect(57, 9, 58.5, 13, kMetal);                                         // front sight
    p.Polygon({{28, 18}, {34, 18}, {36, 27}, {31, 28}}, kDarkMetal);         // curved magazine
    p.Polygon({{18, 18}, {23, 18}, {22, 26}, {17, 26}}, kWood);              // pistol grip
    p.Ring(25.5, 19.5, 2.6, 1.2, kDarkMetal);                                // trigger guard
    return p.Done();
}

inline Canvas RocketLauncher() {
    IconPainter p(64, 32);
    p.Rect(5, 11, 56, 19, kOlive);                                           // tube
    p.Polygon({{56, 9.5}, {61, 8.5}, {61, 21.5}, {56, 20.5}}, kDarkOlive);   // flared muzzle
    p.Polygon({{2, 10}, {6, 11}, {6, 19}, {2, 20}}, kDarkOlive);             // rear bell
    p.Polygon({{58, 12}, {63, 15}, {58, 18}}, kTank);                        // the rocket's nose
    p.Rect(30, 6, 38, 11, kDarkMetal);                                       // sight
    p.Rect(22, 19, 26, 27, kDarkMetal);                                      // grips
    p.Rect(34, 19, 37.5, 25, kDarkMetal);
    return p.Done();
}

inline Canvas FlameThrower() {
    IconPainter p(64, 32);
    p.Ellipse(15, 17, 11, 7, kTank);                                         // fuel tank
    p.Rect(7, 15.5, 23, 16.5, Rgba{240, 120, 100, 255});                     // its highlight band
    p.Rect(24, 14, 50, 17.5, kMetal);                                        // wand
    p.Rect(26, 17, 30, 25, kDarkMetal);                                      // grip
    p.Rect(46, 12.5, 52, 19, kDarkMetal);                                    // nozzle
    p.Polygon({{52, 15.7}, {57, 11}, {63, 15.7}, {57, 20.5}}, kFlame);       // pilot flame
    p.Ellipse(56, 15.7, 2.4, 2.0, Rgba{255, 240, 150, 255});
    return p.Done();
}

inline Canvas Sword() {
    IconPainter p(64, 32);
    p.Polygon({{19, 14}, {55, 14}, {62, 16}, {55, 18}, {19, 18}}, kSteel);   // blade with its point
    p.Rect(20, 15.6, 54, 16.4, Rgba{160, 168, 180, 255});                    // fuller
    p.Polygon({{15, 7}, {19, 8}, {19, 24}, {15, 25}}, kBrass);               // guard
    p.Rect(5, 14, 15, 18, kWood);                                            // grip
    p.Disc(4.5, 16, 3, kBrass);                                              // pommel
    return p.Done();
}

inline Canvas GrenadeLauncher() {
    IconPainter p(64, 32);
    p.Polygon({{3, 12}, {15, 12}, {15, 18}, {5, 21}, {3, 21}}, kWood);       // stock
    p.Rect(14, 11, 27, 18, kMetal);                                          // frame
    p.Disc(24, 17, 6.5, kDarkOlive);                                         // revolving drum
    for (int k = 0; k < 3; ++k) p.Disc(21 + 3 * k, 15.5 + (k == 1 ? 3 : 0), 1.2, kOlive);
    p.Rect(29, 10.5, 55, 17.5, kOlive);                                      // wide barrel
    p.Rect(54, 9.5, 59, 18.5, kDarkOlive);                                   // muzzle
    p.Rect(17, 18, 21, 26, kWood);                                           // grip
    return p.Done();
}

inline Canvas Flag() {
    IconPainter p(64, 32);
    p.Stroke({4, 27}, {56, 6}, 2.2, kWood);                                  // pole, carried at a slant
    p.Disc(57, 5.5, 2.2, kBrass);                                            // finial
    // The cloth waves back from the pole's top.
    p.Polygon({{54, 7}, {46, 10}, {36, 8}, {27, 12}, {28, 22}, {37, 18}, {45, 20}, {52, 16}}, kCloth);
    p.Polygon({{45, 11}, {41, 13}, {44, 15}, {41, 17}, {45, 16}}, Rgba{250, 230, 200, 255});
    return p.Done();
}

// The HUD's grenade slot: a ribbed hand grenade with its lever and ring.
inline Canvas HandGrenade() {
    IconPainter p(32, 32);
    p.Ellipse(15, 19.5, 8.5, 10, kOlive);
    for (int k = 0; k < 3; ++k) p.Rect(7, 14.5 + 5 * k, 23.5, 15.4 + 5 * k, kDarkOlive);  // ribs
    p.Rect(14, 16, 15.4, 28, kDarkOlive);
    p.Rect(11, 6.5, 19, 10.5, kMetal);                                       // fuse head
    p.Polygon({{18, 7}, {22, 6}, {24, 15}, {22, 17}, {21, 9}}, kMetal);      // lever down the side
    p.Ring(8.5, 7.5, 3.2, 1.4, kBrass);                                      // pull ring
    p.Stroke({11.5, 8}, {12.5, 8.5}, 1.2, kBrass);
    return p.Done();
}

// The ammunition slot shows what the current weapon fires (the projectile
// table's icons), 32 x 32 like the slot's other pictures.

// A rocket standing on its fins, nose up.
inline Canvas RocketAmmo() {
    IconPainter p(32, 32);
    p.Polygon({{12, 26}, {8, 30}, {12, 30}}, kDarkOlive);                    // fins
    p.Polygon({{20, 26}, {24, 30}, {20, 30}}, kDarkOlive);
    p.Rect(12, 10, 20, 28, kOlive);                                          // body
    p.Polygon({{12, 10}, {16, 2}, {20, 10}}, kTank);                         // warhead
    p.Rect(12, 12.5, 20, 14, kBrass);                                        // fuse band
    p.Rect(13, 28, 19, 30.5, kDarkMetal);                                    // nozzle
    return p.Done();
}

// A fuel canister with a flame licking from its spout.
inline Canvas FlameAmmo() {
    IconPainter p(32, 32);
    p.Rect(7, 11, 25, 30, kTank);                                            // canister
    p.Rect(9, 14, 23, 15.5, Rgba{240, 120, 100, 255});                       // pressed rib
    p.Rect(9, 24, 23, 25.5, Rgba{240, 120, 100, 255});
    p.Rect(10, 8, 16, 11, kDarkMetal);                                       // handle
    p.Rect(19, 7, 23, 11, kMetal);                                           // spout
    p.Polygon({{21, 7}, {18, 3}, {21, 0.5}, {24, 3.5}, {26, 1}, {26, 6}}, kFlame);
    return p.Done();
}

// Two stubby launcher shells: olive heads on brass cases.
inline Canvas ShellAmmo() {
    IconPainter p(32, 32);
    for (int k = 0; k < 2; ++k) {
        const double x = 5 + 12 * k;
        p.Rect(x, 17, x + 10, 29, kBrass);                                   // case
        p.Rect(x - 0.5, 27.5, x + 10.5, 30, Rgba{180, 140, 60, 255});        // rim
        p.Rect(x, 9, x + 10, 17, kOlive);                                    // projectile
        p.Ellipse(x + 5, 9, 5, 5, kOlive);                                   // round nose
        p.Rect(x, 14, x + 10, 15.2, kBrass);                                 // driving band
    }
    return p.Done();
}

// Weapons that fire without ammunition (fists, the sword): an endless loop.
inline Canvas UnlimitedAmmo() {
    IconPainter p(32, 32);
    p.Ring(10.5, 16, 6, 3, kSteel);
    p.Ring(21.5, 16, 6, 3, kSteel);
    return p.Done();
}

// The flag carried: a pennant on a short pole, it fires nothing.
inline Canvas FlagAmmo() {
    IconPainter p(32, 32);
    p.Rect(8, 3, 10.5, 30, kWood);                                           // pole
    p.Disc(9.25, 3, 2, kBrass);                                              // finial
    p.Polygon({{10.5, 5}, {28, 10}, {10.5, 16}}, kCloth);                    // pennant
    return p.Done();
}

inline std::vector<NamedIcon> AmmoIcons() {
    return {{"rocket_ammo.png", RocketAmmo()},
            {"flame_ammo.png", FlameAmmo()},
            {"shell_ammo.png", ShellAmmo()},
            {"unlimited_ammo.png", UnlimitedAmmo()},
            {"flag_ammo.png", FlagAmmo()}};
}

inline std::vector<NamedIcon> WeaponIcons() {
    return {{"fist.png", Fist()},   {"mg.png", MachineGun()},     {"rl.png", RocketLauncher()},
            {"ft.png", FlameThrower()}, {"sword.png", Sword()},   {"gl.png", GrenadeLauncher()},
            {"flag.png", Flag()},   {"gren.png", HandGrenade()}};
}

}  // namespace icons
