// A bot's aim at its target, its spread, and the clear-line-of-fire test
// before it raises WantsFire.
#include "ai/bot_director.h"
#include "ai/bot_soldier.h"
#include "ai/bot_vehicles.h"
#include "core/math/random.h"
#include "world/weapon.h"
#include "world/world.h"

using namespace bot;

namespace {

constexpr float kSettledAimDot = 0.99f;
constexpr float kFireAimDot = 0.95f;
constexpr float kRocketMinDistanceSq = 25.0f;
constexpr float kTerrainStep = 5.0f;
constexpr float kMateLineClearance = 2.0f;
constexpr float kRocketMateNearTargetSq = 16.0f;

// The spread shrinks while the aim holds on a target.
void SettleSpread(Soldier* s, const BotDirector& director) {
    const Vector3& own = Pos(s);
    if (s->ai->stateFlags & kBotWantsFire) {
        if (s->ai->target && !(LengthSq(Sub(Pos(s->ai->target), own)) == 0.0f)) {
            if (Dot(s->motion.heading, Normalized(Sub(Pos(s->ai->target), own))) > kSettledAimDot)
                s->ai->aimError *= director.aimSettleFactor;
            else
                s->ai->aimError = kBotAimError;
        }
        s->ai->stateFlags &= static_cast<uint8_t>(~kBotWantsFire);
    } else {
        s->ai->aimError = kBotAimError;
    }
}

// A dead target is dropped for a new one; without one the bot looks ahead
// and its spread starts over. False without a target.
bool KeepLivingTarget(Soldier* s) {
    if (s->ai->target && !(s->ai->target->health > 0.0f)) {
        s->ai->target = nullptr;
        s->ai->ChooseTarget();
    }
    if (s->ai->target) return true;
    s->SetTargetPoint(&s->motion.heading, 1.0f, false);
    s->ai->aimError = kBotAimError;
    return false;
}

// The line from the bot to where it aims: for a rocket the target's
// position, for the rest its chest, else its hip, else its position. False
// when the bot must hold its fire.
bool LineToTarget(Soldier* s, int kind, Vector3* v) {
    const Vector3& own = Pos(s);
    Soldier* target = s->ai->target;
    if (kind != BotWeaponKind::kRocketLauncher) {
        Vector3 aim;
        if (!NodePoint(target, "Chest", &aim) && !NodePoint(target, "Hip", &aim)) aim = Pos(target);
        *v = Sub(aim, own);
        return true;
    }
    const SoldierMotion& t = target->motion;
    if (t.onGround || t.onObject || target->vehicleMode == kDriving) {
        *v = Sub(t.position, own);
        return true;
    }
    // In the air: at the ground under it, unless standing on something
    // itself; and never while it still rises.
    if (s->motion.onObject)
        *v = Sub(t.position, own);
    else
        *v = Sub(Vector3{t.position.x, t.position.y, GroundHeight(s, t.position.x, t.position.y)}, own);
    return !(t.velocity.z > 0.0f);
}

// The aim wanders from the line by the spread, which grows with the
// distance; the body faces along the line itself. The line's direction.
Vector3 AimWithSpread(Soldier* s, const Vector3& v, float dist) {
    const float spread = s->ai->aimError * dist;
    Vector3 aimed = v;
    aimed.x += static_cast<float>(RandomInt() % 200 - 100) * spread;
    aimed.y += static_cast<float>(RandomInt() % 200 - 100) * spread;
    aimed.z += static_cast<float>(RandomInt() % 200 - 100) * spread;
    const Vector3 aimedDir = Normalized(aimed, Normalized(v));
    const Vector3 dir = Normalized(v);
    s->SetTargetPoint(&aimedDir, dist, false);
    s->SetFacing(&dir, false);
    s->AimAt(Pos(s->ai->target), false);
    return dir;
}

// A sword strikes, or throws the body part it holds; the other weapons
// raise WantsFire.
void UseWeapon(Soldier* s, int kind) {
    if (kind == BotWeaponKind::kSword) {
        if (s->heldPart)
            s->StartGrenadeThrow();
        else
            s->StartMelee();
        return;
    }
    s->ai->stateFlags |= kBotWantsFire;
}

// The ground between: sampled every 5 units along the line from the
// soldier's position raised by 1.
bool GroundInTheWay(const Soldier* s, const Vector3& dir, float distance) {
    const Vector3& own = Pos(s);
    const Vector3 start{own.x, own.y, own.z + 1.0f};
    float along = kTerrainStep;
    for (float remaining = distance - kTerrainStep; remaining > 0.0f; remaining -= kTerrainStep) {
        const Vector3 p = Add(start, Scale(dir, along));
        if (GroundHeight(s, p.x, p.y) > p.z) return true;
        along += kTerrainStep;
    }
    return false;
}

// A squad mate ahead within reach, close to the line of fire or, for a
// rocket, to where it lands.
bool MateInTheWay(const Soldier* s, const Vector3& at, float reachSq, bool rocket) {
    const Vector3& own = Pos(s);
    const Vector3& aim = s->aimDirection;
    for (const Soldier* m : s->ai->squad->members) {
        if (m == s) continue;
        const Vector3 toMate = Sub(Pos(m), own);
        if (LengthSq(toMate) > reachSq || !(Dot(toMate, aim) > 0.0f)) continue;
        if (std::fabs(Cross2(Sub(at, Pos(m)), aim)) < kMateLineClearance) return true;
        if (rocket && DistSq(Pos(m), at) < kRocketMateNearTargetSq) return true;
    }
    return false;
}

// A vehicle ahead within reach across the line of fire, unless the target
// drives one.
bool VehicleInTheWay(const Soldier* s, const Vector3& at, float reachSq) {
    if (!s->ai->target || s->ai->target->vehicleMode == kDriving) return false;
    const Vector3& own = Pos(s);
    const Vector3& aim = s->aimDirection;
    std::vector<BotVehicleView> vehicles;
    GatherBotVehicles(s->world, &vehicles);
    for (const BotVehicleView& v : vehicles) {
        const Vector3 toVehicle = Sub(v.position, own);
        if (LengthSq(toVehicle) > reachSq || !(Dot(toVehicle, aim) > 0.0f)) continue;
        if (std::fabs(Cross2(Sub(at, v.position), aim)) < v.radius) return true;
    }
    return false;
}

// The bot's own obstacle ahead within reach across the line of fire.
bool OwnCoverInTheWay(const Soldier* s, const Vector3& at, float reachSq) {
    if (!s->ai->cover || (s->ai->moveFlags & kBotVehicleCover)) return false;
    const Obstacle* obstacle = static_cast<const Obstacle*>(s->ai->cover);
    const Vector3& own = Pos(s);
    const Vector3& aim = s->aimDirection;
    const Vector3 k{obstacle->x, obstacle->y, obstacle->z};
    const Vector3 toCover = Sub(k, own);
    return LengthSq(toCover) <= reachSq && Dot(toCover, aim) > 0.0f &&
           std::fabs(Cross2(Sub(at, k), aim)) < obstacle->radius;
}

// The target's obstacle between the bot and the target, across the line
// of fire.
bool TargetCoverInTheWay(const Soldier* s, const Vector3& at) {
    const Soldier* target = s->ai->target;
    if (!target || !target->ai->cover || (target->ai->moveFlags & kBotVehicleCover)) return false;
    const Obstacle* theirs = static_cast<const Obstacle*>(target->ai->cover);
    const Vector3 k{theirs->x, theirs->y, 0.0f};
    const Vector3 a = Flat(Sub(at, k));
    const Vector3 b = Flat(Sub(k, Pos(s)));
    const float ab = Dot2(a, b);
    return ab > 0.0f && std::fabs(Cross2(a, b)) < ab && std::fabs(Cross2(a, s->aimDirection)) < theirs->radius;
}

}  // namespace

void SoldierBot::AimAndFire(float) {
    BotDirector* director = DirectorOf(&soldier);
    if (!director) return;
    SettleSpread(&soldier, *director);
    if (!KeepLivingTarget(&soldier)) return;
    const int kind = WeaponKind(&soldier);
    if (kind == BotWeaponKind::kFlag) return;
    Vector3 v;
    bool fire = LineToTarget(&soldier, kind, &v);
    const float q = LengthSq(v);
    if (q > AimRangeSquared(kind)) fire = false;
    if (q <= 0.00001f) {
        soldier.SetTargetPoint(&soldier.motion.heading, 1.0f, false);
        return;
    }
    const float dist = std::sqrt(q);
    const Vector3 dir = AimWithSpread(&soldier, v, dist);
    if (!fire || !(Dot(soldier.aimDirection, dir) > kFireAimDot) || !HasClearShot(&v, kind, dir.x, dir.y, dir.z, dist))
        return;
    UseWeapon(&soldier, kind);
}

bool SoldierBot::HasClearShot(const Vector3* toTarget, int weaponKind, float dirX, float dirY, float dirZ,
                              float distance) {
    if (!squad) return true;
    const float reachSq = LengthSq(*toTarget);
    const Vector3 at = Add(soldier.motion.position, *toTarget);
    const bool rocket = weaponKind == BotWeaponKind::kRocketLauncher;
    if (rocket && reachSq < kRocketMinDistanceSq) return false;
    return !GroundInTheWay(&soldier, Vector3{dirX, dirY, dirZ}, distance) &&
           !MateInTheWay(&soldier, at, reachSq, rocket) && !VehicleInTheWay(&soldier, at, reachSq) &&
           !OwnCoverInTheWay(&soldier, at, reachSq) && !TargetCoverInTheWay(&soldier, at);
}
