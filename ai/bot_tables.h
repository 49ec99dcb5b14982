#pragma once
// The constant tables the bots decide by: the weapon threat table, the
// distance bands it is read in, the engagement bands of movement and the
// aim ranges. Weapon kinds come from data files, so every lookup accepts
// any int.
#include <cstdint>

// Weapon kinds as the bots see them (a soldier without weapon counts as a sword).
namespace BotWeaponKind {
constexpr int kNone = 0;
constexpr int kMachineGun = 1;
constexpr int kRocketLauncher = 2;
constexpr int kFlameThrower = 3;
constexpr int kSword = 4;
constexpr int kGrenadeLauncher = 5;
constexpr int kFlag = 6;
}  // namespace BotWeaponKind

// Seven rows by weapon kind, five columns by distance band.
struct WeaponThreatTable {
    static constexpr int kKinds = 7;
    static constexpr int kBands = 5;
    int8_t values[kKinds][kBands];

    // The constant table every director copies.
    static const WeaponThreatTable& Default();
    // A kind outside 0..6 reads the last row (the flag's) and a band
    // outside 0..4 the nearest band, rather than memory past the table.
    int Value(int kind, int band) const;
};

// The band of a squared distance: below 16, 100, 525, 2500, else 4.
int ThreatDistanceBand(float distanceSquared);

// Where a bot stands against its target, by its own weapon kind.
struct EngagementBand {
    float minSq;
    float maxSq;
    float preferred;
};
// close: the target's own weapon is a flame thrower or a sword (or none).
EngagementBand EngagementBandFor(int ownKind, bool close);

// How far away (squared) a bot pulls the trigger, by its own weapon kind.
float AimRangeSquared(int kind);

// Within 60 degrees of the look direction in the ground plane and within
// the view range: d is the point minus the eye, look the unit look direction.
bool ViewConeContains(float dx, float dy, float dz, float lookX, float lookY, float lookZ, float viewRangeSq);
