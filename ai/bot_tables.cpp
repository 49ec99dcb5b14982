#include "ai/bot_tables.h"

#include <algorithm>
#include <cmath>

namespace {

const WeaponThreatTable kThreats = {{
    {7, 4, 1, 0, 0},     // no weapon kind
    {5, 5, 6, 5, 3},     // machine gun
    {2, 8, 5, 3, 3},     // rocket launcher
    {10, 9, 7, 2, 0},    // flame thrower
    {10, 7, 2, 0, 0},    // sword
    {8, 6, 4, 1, 0},     // grenade launcher
    {15, 10, 10, 8, 5},  // flag
}};

// tan(60 degrees): the half-angle of the view cone.
constexpr float kConeSlope = 1.73205f;

}  // namespace

const WeaponThreatTable& WeaponThreatTable::Default() { return kThreats; }

int WeaponThreatTable::Value(int kind, int band) const {
    kind = std::clamp(kind, 0, kKinds - 1);
    band = std::clamp(band, 0, kBands - 1);
    return values[kind][band];
}

int ThreatDistanceBand(float distanceSquared) {
    if (distanceSquared < 16.0f) return 0;
    if (distanceSquared < 100.0f) return 1;
    if (distanceSquared < 525.0f) return 2;
    if (distanceSquared < 2500.0f) return 3;
    return 4;
}

EngagementBand EngagementBandFor(int ownKind, bool close) {
    switch (ownKind) {
    case BotWeaponKind::kNone: return {2.25f, 4.0f, 2.0f};
    case BotWeaponKind::kMachineGun: return {16.0f, 400.0f, 15.0f};
    case BotWeaponKind::kRocketLauncher: return {25.0f, 900.0f, 7.0f};
    case BotWeaponKind::kFlameThrower: return {close ? 16.0f : 9.0f, 100.0f, close ? 7.0f : 5.0f};
    case BotWeaponKind::kGrenadeLauncher: return {close ? 64.0f : 4.0f, 525.0f, close ? 11.5f : 9.5f};
    default:
        // Above the grenade launcher (the flag and unknown kinds) the bot
        // walks straight at its target; below 0 it has no weapon: a sword.
        if (ownKind > BotWeaponKind::kGrenadeLauncher) return {0.0f, 0.0f, 0.0f};
        return {0.25f, 2.25f, 0.75f};
    }
}

float AimRangeSquared(int kind) {
    switch (kind) {
    case 0: return 9.0f;
    case 1: return 2500.0f;
    case 2: return 1600.0f;
    case 3: return 225.0f;
    case 4: return 4.0f;
    case 5: return 900.0f;
    default: return 10000.0f;
    }
}

bool ViewConeContains(float dx, float dy, float dz, float lookX, float lookY, float lookZ, float viewRangeSq) {
    const float l = dx * lookX + dy * lookY + dz * lookZ;
    if (l < 0.0f) return false;
    if (dx * dx + dy * dy + dz * dz > viewRangeSq) return false;
    return std::fabs(dx * lookY - dy * lookX) <= l * kConeSlope;
}
