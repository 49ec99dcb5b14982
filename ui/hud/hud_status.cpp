// The HUD's pure parts: status texts, the clock text, radar placement and
// the colour packing.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/helpers/text_helpers.h"
#include "core/math/color.h"
#include "core/math/constants.h"
#include "ui/hud/game_ui.h"
#include "world/player_body.h"

namespace {
// The order fixes the index of each flag in the crossed array.
const char* const kCrossedBones[3] = {"Head", "LLowerArm", "RLowerArm"};
}  // namespace

// Without a body the texts keep their defaults. Health is cut to a whole number, so 99.9 reads 99.
HudStatusTexts BuildStatusTexts(const PlayerBody* body) {
    HudStatusTexts texts;
    if (!body) return texts;
    texts.health = std::to_string(static_cast<int>(body->GetHealth()));
    texts.grenades = std::to_string(body->GetGrenadeCount());
    // The two forms keep their own separators.
    texts.ammo = body->HasCurrentWeapon()
                     ? std::to_string(body->GetClipAmmo()) + " : " + std::to_string(body->GetClipSize())
                     : "0 / 0";
    texts.reloading = body->IsReloading();
    for (int i = 0; i < 3; ++i) texts.crossed[i] = !body->HasBone(kCrossedBones[i]);
    return texts;
}

// Time below zero is shown as zero. Neither number is padded: a seconds part of 5 is written as 5,
// not 05.
std::string FormatClock(float secondsLeft) {
    int minutes = 0, secs = 0;
    SplitDuration(std::max(secondsLeft, 0.0f), nullptr, nullptr, &minutes, &secs);
    return std::to_string(minutes) + ":" + std::to_string(secs);
}

// Turns the offset to the soldier so that the player's facing points to negative y. Facing (1, 0)
// gives p = -pi/2, and a soldier 10 units ahead, if within range, lands at (0, -10).
RadarBlip PlaceRadarBlip(const Vector3& player, const Vector3& facing, const Vector3& soldier, int kind) {
    float dx = soldier.x - player.x, dy = soldier.y - player.y;
    float length = std::sqrt(dx * dx + dy * dy);
    // At the same spot the offset is already zero, and dividing would give NaN.
    if (length != 0.0f) {
        dx /= length;
        dy /= length;
    }
    // Only the distance is cut, so a far soldier stays on the rim in the right direction.
    length = std::min(length, static_cast<float>(CGameUI::kRadarRange));
    // Rounding can push a unit vector's x just past 1, where acos gives NaN.
    const float fx = std::clamp(facing.x, -1.0f, 1.0f);
    const float heading = facing.y >= 0.0f ? -std::acos(fx) : std::acos(fx);
    const float p = heading - kPi / 2.0f;
    RadarBlip blip;
    blip.x = (dx * std::cos(p) - dy * std::sin(p)) * length;
    blip.y = (dy * std::cos(p) + dx * std::sin(p)) * length;
    blip.life = 1.0f;
    blip.kind = kind;
    return blip;
}

uint32_t ColorToArgb(const float rgba[4]) { return ColorToPacked(rgba[0], rgba[1], rgba[2], rgba[3]); }
