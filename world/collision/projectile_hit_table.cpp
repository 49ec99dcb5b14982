// The hit kind x projectile kind table of the projectile pass.
#include "world/collision/projectile_hit_table.h"

#include "physics/hit_record.h"

namespace {

using H = ProjectileHitHandler;

// Columns: bullet, rocket, flame, sticking shell, thrown grenade.
struct HitRow {
    // Rows are found by comparing this value, so their order is free, but if a kind were listed
    // twice only its first row would be used.
    int hitKind;
    H byKind[5];
};

constexpr HitRow kRows[] = {
    {kHitSoldier, {H::BulletHitSoldier, H::RocketHitSoldier, H::None, H::StickyHitSoldier, H::BounceProjectile}},
    {kHitVehicle, {H::BulletHitVehicle, H::RocketHit, H::None, H::StickyHitVehicle, H::BounceProjectile}},
    {kHitGenericObject, {H::BulletHitObject, H::RocketHit, H::None, H::StickProjectile, H::BounceProjectile}},
    {kHitGrenade, {H::BulletHitGrenade, H::RocketHit, H::None, H::StickyHitGrenade, H::BounceOffGrenade}},
    {kHitWeapon, {H::BulletHitWeapon, H::RocketHit, H::None, H::StickyHitWeapon, H::BounceOffWeapon}},
    {kHitTree, {H::BulletHitTree, H::RocketHit, H::ShakeTree, H::StickProjectile, H::BounceProjectile}},
    {kHitLooseBodyPart,
     {H::BulletHitLoosePart, H::RocketHit, H::None, H::StickyHitLoosePart, H::BounceOffLoosePart}},
};

// These numbers must match the column order of byKind; -1 marks a projectile kind without a
// column.
int ColumnOf(int projectileKind) {
    switch (projectileKind) {
    case kProjectileBullet: return 0;
    case kProjectileRocket: return 1;
    case kProjectileFlame: return 2;
    case kProjectileShell: return 3;
    case kProjectileHandGrenade: return 4;
    default: return -1;
    }
}

}  // namespace

// A rocket on a weapon reads column 1 of the weapon row and gives RocketHit. A hit kind or
// projectile kind the table lacks gives None, and the dispatch then leaves the projectile as it
// was.
ProjectileHitHandler SelectProjectileHitHandler(int hitKind, int projectileKind) {
    const int column = ColumnOf(projectileKind);
    if (column < 0) return H::None;
    for (const HitRow& row : kRows)
        if (row.hitKind == hitKind) return row.byKind[column];
    return H::None;
}
