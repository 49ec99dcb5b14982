// The soldier's weapons: set-up by type, the weapon in the right hand,
// firing, reloading, switching, dropping and picking up.
#include <algorithm>
#include <cmath>

#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "physics/hit_record.h"
#include "world/collision/collision_manager.h"
#include "world/grenade.h"
#include "world/local_player.h"
#include "world/projectile_manager.h"
#include "world/soldier.h"
#include "world/soldier_links.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

constexpr float kSwitchTime = 0.05f;
constexpr float kPickUpTime = 2.0f;
constexpr float kWeaponReach = 0.4f;
// A weapon whose row gives no positive interval would fire for ever in one
// call; no frame needs more rounds than this.
constexpr int kMaxShotsPerCall = 64;

// The weapon kind each soldier type starts with (type 3 fights bare).
int StartingWeaponKind(int type) {
    switch (type) {
    case 0: return kWeaponMachineGun;
    case 1: return kWeaponRocketLauncher;
    case 2: return kWeaponFlameThrower;
    case 4: return kWeaponGrenadeLauncher;
    default: return -1;
    }
}

Vector3 Translation(const Matrix4& m) { return Vector3{m.m[3], m.m[7], m.m[11]}; }

// The chest, inside the soldier, on foot; in a vehicle the line from the
// chest to the gun may cross the vehicle itself.
bool ChestPoint(Soldier& soldier, Vector3* out) {
    if (soldier.vehicleMode == kDriving || soldier.vehicleMode == kPassenger || !soldier.model.GetRootNode())
        return false;
    ModelNode* chest = soldier.model.FindNode("Chest");
    if (!chest) return false;
    *out = Translation(chest->GetWorldMatrix());
    return true;
}

// Whether something solid stands between the chest and the muzzle: at arm's
// length an enemy does, with the gun's end inside him or past him.
bool MuzzleBlocked(World& world, Soldier& shooter, const Vector3& chest, const Vector3& muzzle) {
    constexpr int kSolid = QueryMask::kVehicles | QueryMask::kSoldiers | QueryMask::kGenericObjects |
                           QueryMask::kStaticObjects | QueryMask::kTrees;
    HitRecord hit;
    return world.collision.SegmentQuery(LineSegment{chest, muzzle}, kSolid, &hit, &shooter, 3, 1);
}

Vector3 MuzzleOf(Weapon* weapon) {
    Vector3 muzzle;
    // The muzzle is a fixed point in the gun's own coordinates, the same for every kind: 1 along
    // its x axis and 0.25 along its z axis.
    Matrix4TransformPoint(&muzzle, *weapon->GetTransform(), Vector3{1.0f, 0.0f, 0.25f});
    return muzzle;
}

}  // namespace

// The lists are emptied before the world is checked, so a soldier without a world ends up with no
// weapons. Type 3 gets no gun but still receives the grenades. A weapon or grenade the world does
// not create is left out, so no null pointer enters the lists here.
void Soldier::GiveTypeWeapons() {
    weapons.clear();
    grenades.clear();
    if (!world) return;
    const int kind = StartingWeaponKind(type);
    if (kind >= 0) {
        Weapon* weapon = world->CreateWeapon(kind, 0);
        if (weapon) {
            weapons.push_back(weapon);
            weapon->SetHidden(false);
        }
    }
    const GrenadeType* g = GrenadeTypeTable::Get(0);
    for (int i = 0; g && i < g->initialCount; ++i)
        if (Grenade* grenade = world->CreateGrenade()) grenades.push_back(grenade);
}

bool Soldier::CanPickUpGrenade() const {
    const GrenadeType* g = GrenadeTypeTable::Get(0);
    return vehicleMode != kDriving && g && static_cast<int>(grenades.size()) < g->maxCarried;
}

bool Soldier::CanTakeAmmoFrom(Weapon* lying) const {
    if (vehicleMode == kDriving || !lying || lying->GetReserveAmmo(false) == 0) return false;
    for (const Weapon* carried : weapons) {
        if (carried->kind != lying->kind) continue;
        const WeaponType* t = WeaponTypeTable::Get(carried->kind);
        // The floor at 0 comes before the cast: a negative maximum would turn into a huge unsigned
        // number and make it look as if there were room.
        if (t && carried->GetReserveAmmo(true) < static_cast<unsigned>(std::max(0, t->maxReserve))) return true;
    }
    return false;
}

void Soldier::HoldWeapon() {
    Weapon* weapon = GetCurrentWeapon();
    ModelNode* forearm = Bone("RLowerArm");
    if (!weapon || !forearm) return;
    // The first-person view places the player's weapon itself.
    if (world && world->GetLocalPlayer() == this && SoldierCameraInFirstPerson(world) && vehicleMode != kDriving)
        return;
    const Matrix4& r = forearm->GetWorldMatrix();
    // The gun points down the forearm, the negative of the matrix's second column, which is the
    // bone's y axis.
    const Vector3 d{-r.m[1], -r.m[5], -r.m[9]};
    weapon->SetPointing(&d);
    const Vector3 hand = Translation(r);
    const Vector3 at{hand.x + kWeaponReach * d.x, hand.y + kWeaponReach * d.y, hand.z + kWeaponReach * d.z};
    weapon->SetPosition(&at);
}

// The timer stops at 0, and the fire animation is faded from there on. Each successful Fire sets
// the timer again, so steady shooting keeps the animation running.
void Soldier::UpdateWeapons(float dt) {
    for (Weapon* weapon : weapons) weapon->Update(dt);
    fireAnimationTimer = std::max(0.0f, fireAnimationTimer - dt);
    if (fireAnimationTimer == 0.0f && animation.IsPlaying("fire")) animation.Stop("fire", 0.25f);
}

// Works off what Fire left in fireRequested and shotsRequested. It runs in Update after the arm is
// bent and the gun placed, so the muzzle is where this frame put it. Without the forearm bone the
// request stays waiting.
void Soldier::SpawnRequestedShots() {
    if (!fireRequested || !Bone("RLowerArm")) return;
    fireRequested = false;
    Weapon* weapon = GetCurrentWeapon();
    const WeaponType* t = weapon ? WeaponTypeTable::Get(weapon->kind) : nullptr;
    if (weapon && t && world) {
        // The gun reaches well ahead of the body; when its end is in or past
        // something, the shot leaves from the chest so that it meets it.
        Vector3 start = MuzzleOf(weapon);
        Vector3 chest;
        if (ChestPoint(*this, &chest) && MuzzleBlocked(*world, *this, chest, start)) start = chest;
        Vector3 target;
        GetAimPoint(&target);
        Vector3 d{target.x - start.x, target.y - start.y, target.z - start.z};
        // Aiming into the muzzle itself shoots along the aim.
        if (Vector3Length(d) < MathEpsilon) d = aimDirection;
        Vector3Normalize(&d);
        const Vector3 velocity{d.x * t->muzzleSpeed, d.y * t->muzzleSpeed, d.z * t->muzzleSpeed};
        // The first round carries the weapon pointer and the others pass null; apart from that
        // they share start, velocity and damage.
        world->projectiles.Spawn(weapon->kind, &start, &velocity, t->damage, this, weapon);
        for (int i = 1; i < shotsRequested; ++i)
            world->projectiles.Spawn(weapon->kind, &start, &velocity, t->damage, this, nullptr);
        roundsSent += shotsRequested;
    }
    shotsRequested = 0;
}

bool Soldier::GetMuzzlePoint(Vector3* out) const {
    Weapon* weapon = GetCurrentWeapon();
    if (!weapon) return false;
    *out = MuzzleOf(weapon);
    return true;
}

// Takes rounds from the weapon now but leaves the projectiles to SpawnRequestedShots. TryFire is
// asked again until it refuses or the cap is reached, so one call can stand for several rounds;
// shotsRequested carries their number. Returns true only when at least one round was granted.
bool Soldier::Fire() {
    Weapon* weapon = GetCurrentWeapon();
    if (action != kActionIdle || !weapon) return false;
    bool fired = false;
    if (weapon->TryFire() && Bone("RLowerArm")) {
        fireRequested = true;
        shotsRequested = 1;
        while (shotsRequested < kMaxShotsPerCall && weapon->TryFire()) ++shotsRequested;
        const WeaponType* t = WeaponTypeTable::Get(weapon->kind);
        fireAnimationTimer = t ? t->shotInterval : 0.0f;
        if (!animation.IsPlaying("fire")) animation.Play("fire", 1, 1.0f, 3, 1.0f, 1.0f);
        fired = true;
    }
    // Asked even when no round was fired, so pulling the trigger on a gun that needs a reload
    // starts one.
    if (weapon->NeedsReload()) {
        const WeaponType* t = WeaponTypeTable::Get(weapon->kind);
        StartAction(kActionReload, t ? t->reloadTime : 0.0f);
    }
    return fired;
}

bool Soldier::RequestReload() {
    Weapon* weapon = GetCurrentWeapon();
    if (action != kActionIdle || !weapon || !weapon->Reload()) return false;
    const WeaponType* t = WeaponTypeTable::Get(weapon->kind);
    StartAction(kActionReload, t ? t->reloadTime : 0.0f);
    return true;
}

void Soldier::ReloadCurrentWeapon() {
    if (Weapon* weapon = GetCurrentWeapon()) weapon->Reload();
}

// A flag in the hand is not put away: it is dropped with a push straight up, and DropCurrentWeapon
// brings another weapon into the hand. Otherwise only the timed action starts here; currentWeapon
// is not changed yet.
bool Soldier::SwitchWeapon(bool next) {
    if (action != kActionIdle || weapons.size() < 2) return false;
    Weapon* current = GetCurrentWeapon();
    if (current && current->kind == kWeaponFlag) {
        const Vector3 up{0.0f, 0.0f, 1.0f};
        DropCurrentWeapon(&up);
        return true;
    }
    StartAction(next ? kActionSwitchNext : kActionSwitchPrevious, kSwitchTime);
    return true;
}

void Soldier::ShowNextWeapon(int step) {
    const int count = static_cast<int>(weapons.size());
    if (count < 2) return;
    if (Weapon* current = GetCurrentWeapon()) current->SetHidden(true);
    // C++ keeps the sign in a remainder, so count is added before the second one: from weapon 0 of
    // 3 with step -1, -1 % 3 is -1, and adding 3 gives 2, the last weapon.
    currentWeapon = ((currentWeapon + step) % count + count) % count;
    weapons[currentWeapon]->SetHidden(false);
}

void Soldier::DropCurrentWeapon(const Vector3* velocity) {
    if (weapons.empty() || !world) return;
    const int index = std::min(std::max(currentWeapon, 0), static_cast<int>(weapons.size()) - 1);
    Weapon* weapon = weapons[index];
    {
        // Entering the world's list and leaving the soldier's happen under one lock, so a thread
        // that takes the same lock does not find the weapon in both or in neither.
        ScopedLock hold(world->lock);
        weapon->SetInWorld(true);
        weapon->PlaceBodyAtModel();
        weapon->SetVelocity(velocity);
        world->AddDroppedWeapon(weapon);
        weapons.erase(weapons.begin() + index);
    }
    if (!weapons.empty()) {
        // After the erase the following weapon sits at index. Dropping number 0 of 3 selects the
        // new number 0; dropping number 2 gives 2 % 2 = 0, the first.
        currentWeapon = index % static_cast<int>(weapons.size());
        weapons[currentWeapon]->SetHidden(false);
    } else {
        currentWeapon = 0;
    }
}

void Soldier::PickUpWeapon() {
    if (action != kActionIdle || !pendingWeapon || !world) return;
    if (Weapon* current = GetCurrentWeapon()) current->SetHidden(true);
    Weapon* taken = pendingWeapon;
    pendingWeapon = nullptr;
    {
        ScopedLock hold(world->lock);
        taken->SetInWorld(false);
        world->TakeDroppedWeapon(taken);
    }
    weapons.push_back(taken);
    // The new weapon went to the end of the list, so the positions of the others do not change.
    currentWeapon = static_cast<int>(weapons.size()) - 1;
    taken->SetHidden(false);
    StartAction(kActionPickUp, kPickUpTime);
}

void Soldier::ThrowCarriedGrenade() {
    if (!grenades.empty() && world) {
        Vector3 origin, direction;
        ThrowOrigin(&origin, &direction);
        const GrenadeType* g = GrenadeTypeTable::Get(0);
        const float speed = g ? g->throwSpeed : 0.0f;
        // The throw direction times the type's speed, plus 3 straight up: a level throw at speed
        // 10 leaves with z = 3. Without a type row only that upward 3 remains, and the damage is
        // 0.
        const Vector3 velocity{direction.x * speed, direction.y * speed, direction.z * speed + 3.0f};
        Grenade* thrown = grenades.back();
        world->projectiles.Spawn(thrown->GetProjectileKind(), &origin, &velocity, g ? g->damage : 0.0f, this,
                                 nullptr);
        grenades.pop_back();
    }
    StartAction(kActionThrow, 0.5f);
}

// Starts a throw that is timed by the weapon's shot interval and spawns nothing here; without a
// type row the animation plays but no timed action begins.
void Soldier::ThrowWithWeaponStart() {
    Weapon* weapon = GetCurrentWeapon();
    if (action != kActionIdle || !weapon || !weapon->TryFire() || !Bone("LLowerArm")) return;
    meleeActive = true;
    const WeaponType* t = WeaponTypeTable::Get(weapon->kind);
    if (t) StartAction(kActionWeaponThrow, t->shotInterval);
    animation.Play("throw_g", 0, 1.0f, 1, 0.0f, 0.25f);
}
