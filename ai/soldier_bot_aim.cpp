// A bot's aim at its target, its spread, and the clear-line-of-fire test
// before it raises WantsFire.
#include "ai/bot_director.h"
#include "ai/bot_soldier.h"
#include "ai/bot_vehicles.h"
#include "core/math/random.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

constexpr float kSettledAimDot = 0.99f;
constexpr float kFireAimDot = 0.95f;
constexpr float kRocketMinDistanceSq = 25.0f;
constexpr float kTerrainStep = 5.0f;
constexpr float kMateLineClearance = 2.0f;
constexpr float kRocketMateNearTargetSq = 16.0f;

}  // namespace

using namespace bot;

void Soldier::AimAndFire(float) {
    BotDirector* director = DirectorOf(this);
    if (!director) return;
    const Vector3& own = motion.position;

    // 1. The spread shrinks while the aim holds on a target.
    if (stateFlags & kBotWantsFire) {
        if (target && !(LengthSq(Sub(Pos(target), own)) == 0.0f)) {
            if (Dot(motion.heading, Normalized(Sub(Pos(target), own))) > kSettledAimDot)
                aimError *= director->aimSettleFactor;
            else
                aimError = kBotAimError;
        }
        stateFlags &= static_cast<uint8_t>(~kBotWantsFire);
    } else {
        aimError = kBotAimError;
    }

    if (target && !(target->health > 0.0f)) {
        target = nullptr;
        ChooseTarget();
    }
    if (!target) {
        SetTargetPoint(&motion.heading, 1.0f, false);
        aimError = kBotAimError;
        return;
    }

    const int kind = WeaponKind(this);
    bool fire = true;
    Vector3 v;
    if (kind == BotWeaponKind::kFlag) return;
    if (kind == BotWeaponKind::kRocketLauncher) {
        const SoldierMotion& t = target->motion;
        if (t.onGround || t.onObject || target->vehicleMode == kDriving) {
            v = Sub(t.position, own);
        } else {
            // In the air: at the ground under it, unless standing on
            // something itself; and never while it still rises.
            if (motion.onObject)
                v = Sub(t.position, own);
            else
                v = Sub(Vector3{t.position.x, t.position.y, GroundHeight(this, t.position.x, t.position.y)},
                        own);
            if (t.velocity.z > 0.0f) fire = false;
        }
    } else {
        Vector3 aim;
        if (!NodePoint(target, "Chest", &aim) && !NodePoint(target, "Hip", &aim)) aim = Pos(target);
        v = Sub(aim, own);
    }
    const float q = LengthSq(v);
    if (q > AimRangeSquared(kind)) fire = false;
    if (q <= 0.00001f) {
        SetTargetPoint(&motion.heading, 1.0f, false);
        return;
    }
    const float dist = std::sqrt(q);
    const float spread = aimError * dist;
    Vector3 aimed = v;
    aimed.x += static_cast<float>(RandomInt() % 200 - 100) * spread;
    aimed.y += static_cast<float>(RandomInt() % 200 - 100) * spread;
    aimed.z += static_cast<float>(RandomInt() % 200 - 100) * spread;
    const Vector3 aimedDir = Normalized(aimed, Normalized(v));
    const Vector3 dir = Normalized(v);
    SetTargetPoint(&aimedDir, dist, false);
    SetFacing(&dir, false);
    AimAt(Pos(target), false);

    if (!fire || !(Dot(aimDirection, dir) > kFireAimDot) || !HasClearShot(&v, kind, dir.x, dir.y, dir.z, dist)) return;
    if (kind == BotWeaponKind::kSword) {
        if (heldPart)
            StartGrenadeThrow();
        else
            StartMelee();
        return;
    }
    stateFlags |= kBotWantsFire;
}

bool Soldier::HasClearShot(const Vector3* toTarget, int weaponKind, float dirX, float dirY, float dirZ,
                           float distance) {
    if (!squad) return true;
    const Vector3& own = motion.position;
    const Vector3& aim = aimDirection;
    const float reachSq = LengthSq(*toTarget);
    const Vector3 at = Add(own, *toTarget);
    const bool rocket = weaponKind == BotWeaponKind::kRocketLauncher;

    if (rocket && reachSq < kRocketMinDistanceSq) return false;

    // The ground between: sampled every 5 units along the line from the
    // soldier's position raised by 1.
    {
        const Vector3 dir{dirX, dirY, dirZ};
        const Vector3 start{own.x, own.y, own.z + 1.0f};
        float along = kTerrainStep;
        for (float remaining = distance - kTerrainStep; remaining > 0.0f; remaining -= kTerrainStep) {
            const Vector3 p = Add(start, Scale(dir, along));
            if (GroundHeight(this, p.x, p.y) > p.z) return false;
            along += kTerrainStep;
        }
    }

    for (const Soldier* m : squad->members) {
        if (m == this) continue;
        const Vector3 toMate = Sub(Pos(m), own);
        if (LengthSq(toMate) > reachSq || !(Dot(toMate, aim) > 0.0f)) continue;
        if (std::fabs(Cross2(Sub(at, Pos(m)), aim)) < kMateLineClearance) return false;
        if (rocket && DistSq(Pos(m), at) < kRocketMateNearTargetSq) return false;
    }

    if (target && target->vehicleMode != kDriving) {
        std::vector<BotVehicleView> vehicles;
        GatherBotVehicles(world, &vehicles);
        for (const BotVehicleView& v : vehicles) {
            const Vector3 toVehicle = Sub(v.position, own);
            if (LengthSq(toVehicle) > reachSq || !(Dot(toVehicle, aim) > 0.0f)) continue;
            if (std::fabs(Cross2(Sub(at, v.position), aim)) < v.radius) return false;
        }
    }

    const Obstacle* own_cover = (cover && !(moveFlags & kBotVehicleCover)) ? static_cast<const Obstacle*>(cover) : nullptr;
    if (own_cover) {
        const Vector3 k{own_cover->x, own_cover->y, own_cover->z};
        const Vector3 toCover = Sub(k, own);
        if (LengthSq(toCover) <= reachSq && Dot(toCover, aim) > 0.0f &&
            std::fabs(Cross2(Sub(at, k), aim)) < own_cover->radius)
            return false;
    }

    if (target && target->cover && !(target->moveFlags & kBotVehicleCover)) {
        const Obstacle* theirs = static_cast<const Obstacle*>(target->cover);
        const Vector3 k{theirs->x, theirs->y, 0.0f};
        const Vector3 a = Flat(Sub(at, k));
        const Vector3 b = Flat(Sub(k, own));
        const float ab = Dot2(a, b);
        if (ab > 0.0f && std::fabs(Cross2(a, b)) < ab && std::fabs(Cross2(a, aim)) < theirs->radius) return false;
    }
    return true;
}
