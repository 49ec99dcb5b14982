#pragma once
// Which handler a projectile's nearest hit goes to, by what was hit (the
// hit kind of the record) and the kind of projectile. The terrain never
// comes through this table: the projectile pass handles it itself.
#include <cstdint>

#include "world/unit_type_tables.h"  // the projectile kinds

enum class ProjectileHitHandler : uint8_t {
    None,
    BulletHitSoldier,
    BulletHitVehicle,
    BulletHitObject,
    BulletHitGrenade,
    BulletHitWeapon,
    BulletHitTree,
    BulletHitLoosePart,
    RocketHitSoldier,
    RocketHit,
    ShakeTree,
    StickyHitSoldier,
    StickyHitVehicle,
    StickyHitGrenade,
    StickyHitWeapon,
    StickyHitLoosePart,
    StickProjectile,
    BounceProjectile,
    BounceOffGrenade,
    BounceOffWeapon,
    BounceOffLoosePart,
};


// None for every pair the table leaves empty, and for unknown kinds.
ProjectileHitHandler SelectProjectileHitHandler(int hitKind, int projectileKind);
