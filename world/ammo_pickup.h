#pragma once
// Rounds of a projectile kind a soldier collected this frame (the HUD shows
// them).
struct AmmoPickup {
    int rounds = 0;
    int kind = 0;
};
