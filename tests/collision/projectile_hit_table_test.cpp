// The nearest hit goes to one handler per (hit kind, projectile kind).
#include <gtest/gtest.h>

#include "physics/hit_record.h"
#include "world/collision/projectile_hit_table.h"

namespace {

using H = ProjectileHitHandler;

// One hit kind with the handler expected for each of five projectile kinds. The table fills it by
// position, so the field order must match the column order of every row.
struct Row {
    int hitKind;
    H bullet, rocket, flame, sticky, grenade;
};

// Written out whole: a shifted column or row shows up here.
const Row kExpected[] = {
    {kHitSoldier, H::BulletHitSoldier, H::RocketHitSoldier, H::None, H::StickyHitSoldier, H::BounceProjectile},
    {kHitVehicle, H::BulletHitVehicle, H::RocketHit, H::None, H::StickyHitVehicle, H::BounceProjectile},
    {kHitGenericObject, H::BulletHitObject, H::RocketHit, H::None, H::StickProjectile, H::BounceProjectile},
    {kHitTerrain, H::None, H::None, H::None, H::None, H::None},
    {kHitGrenade, H::BulletHitGrenade, H::RocketHit, H::None, H::StickyHitGrenade, H::BounceOffGrenade},
    {kHitWeapon, H::BulletHitWeapon, H::RocketHit, H::None, H::StickyHitWeapon, H::BounceOffWeapon},
    {kHitModelNode, H::None, H::None, H::None, H::None, H::None},
    {kHitStaticObject, H::None, H::None, H::None, H::None, H::None},
    {kHitTree, H::BulletHitTree, H::RocketHit, H::ShakeTree, H::StickProjectile, H::BounceProjectile},
    {kHitLooseBodyPart, H::BulletHitLoosePart, H::RocketHit, H::None, H::StickyHitLoosePart,
     H::BounceOffLoosePart},
    {kHitNone, H::None, H::None, H::None, H::None, H::None},
    {11, H::None, H::None, H::None, H::None, H::None},
    {-1, H::None, H::None, H::None, H::None, H::None},
};

// Rows 11 and -1 lie just outside the 0 to 10 that the next test sweeps, so the lookup must answer
// None for a hit kind out of range too.
TEST(ProjectileHitTable, HandlerByHitKindAndProjectileKind) {
    for (const Row& row : kExpected) {
        // The five checks read the same for every row; the trace adds the hit kind to a failure
        // message.
        SCOPED_TRACE(row.hitKind);
        // The literal projectile kinds pair with the fields: 1, 2, 3, 5 and 7 for bullet to
        // grenade. For example, kHitTree with 3 must give ShakeTree, the flame column's only
        // handler.
        EXPECT_EQ(SelectProjectileHitHandler(row.hitKind, 1), row.bullet);
        EXPECT_EQ(SelectProjectileHitHandler(row.hitKind, 2), row.rocket);
        EXPECT_EQ(SelectProjectileHitHandler(row.hitKind, 3), row.flame);
        EXPECT_EQ(SelectProjectileHitHandler(row.hitKind, 5), row.sticky);
        EXPECT_EQ(SelectProjectileHitHandler(row.hitKind, 7), row.grenade);
    }
}

// Kinds 4 and 6 fly without collision handling; others do not exist.
TEST(ProjectileHitTable, KindsWithoutHandlingHitNothing) {
    // 0 and 8 sit right beside the handled range of 1 to 7, -1 and 100 further out.
    for (int projectileKind : {0, 4, 6, 8, -1, 100})
        for (int hitKind = 0; hitKind <= 10; ++hitKind)
            EXPECT_EQ(SelectProjectileHitHandler(hitKind, projectileKind), H::None)
                << hitKind << " " << projectileKind;
}

}  // namespace
