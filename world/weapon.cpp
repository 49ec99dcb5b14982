/*
 * Keeps the ammunition and shot timing of a weapon and places its model. Limits come from the
 * kind's table row whenever they are needed, while clip, reserve and timer live in the object. For
 * a carried weapon Update counts the timer down and TryFire adds the shot interval back, so the
 * two together set the rate of fire. TryFire does not reload; the caller has to call Reload once
 * the clip is empty.
 */
#include "world/weapon.h"

#include <algorithm>
#include <cstdint>

#include "audio/synth/synth_sounds.h"
#include "core/helpers/orientation.h"
#include "core/math/vector.h"
#include "scene/lighting_manager.h"
#include "world/item_model.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

namespace {

constexpr float kGunFlashTime = 0.15f;
constexpr float kHeavyFlashTime = 0.35f;
const Vector3 kGunFlashColour{0.3f, 0.3f, 0.15f};
const Vector3 kHeavyFlashColour{0.36f, 0.0f, 0.6f};

// A negative clip size is raised to 0 before the cast, since -1 would become over four billion
// rounds. An unknown kind has no clip.
unsigned ClipSizeOf(int kind) {
    const WeaponType* type = WeaponTypeTable::Get(kind);
    return type ? static_cast<unsigned>(std::max(type->clipSize, 0)) : 0u;
}

// The reserve of a new weapon; a row whose total is below its clip size
// would wrap the unsigned count to billions of rounds.
unsigned StartReserveOf(int kind) {
    const WeaponType* type = WeaponTypeTable::Get(kind);
    if (!type) return 0;
    // The total includes the clip: a total of 120 with a clip of 30 leaves 90 in reserve.
    const int extra = type->totalAmmo - type->clipSize;
    return extra > 0 ? static_cast<unsigned>(extra) : 0u;
}

float ShotIntervalOf(int kind) {
    const WeaponType* type = WeaponTypeTable::Get(kind);
    return type ? type->shotInterval : 0.0f;
}

}  // namespace

Weapon::Weapon(World* world, int kind, int inWorld) : ItemObject(world), kind(kind) {
    clip = ClipSizeOf(kind);
    reserve = StartReserveOf(kind);
    if (const WeaponType* type = WeaponTypeTable::Get(kind)) body.mass = type->mass;
    body.restitution = kWeaponRestitution;
    LoadModel(ModelPath());
    SetInWorld(inWorld != 0);
}

Weapon::Weapon(const Weapon& other)
    : ItemObject(other),
      kind(other.kind),
      reserve(other.reserve),
      clip(other.clip),
      timer(other.timer),
      flagSide(other.flagSide) {
    // ModelPath looks the row up by kind, which the initialiser list has already copied.
    LoadCopiedModel(ModelPath());
}

std::string Weapon::ModelPath() const {
    const WeaponType* type = WeaponTypeTable::Get(kind);
    return type ? type->model : std::string();
}

void Weapon::SetHidden(bool hidden) { SetModelHidden(&model, hidden); }

void Weapon::SetPointing(const Vector3* direction) {
    // A zero direction has no orientation: the last one stands.
    if (Vector3Length(*direction) > 0.0f) body.heading = *direction;
}

void Weapon::Update(float dt) {
    // The shot timer stands still while the weapon lies in the world.
    if (inWorld) {
        UpdateModel();
        return;
    }
    // Overshoot survives only until the next update, so an idle weapon cannot save up shots: its
    // timer alternates between 0 and -dt.
    if (timer < 0.0f)
        timer = 0.0f;
    else
        timer -= dt;
    Matrix4 m;
    Matrix4FromDirection(&m, body.heading);
    m.m[3] = body.position.x;
    m.m[7] = body.position.y;
    m.m[11] = body.position.z;
    // The visibility thread culls by the sphere and the parts under the
    // world lock.
    ScopedLock hold(world ? &world->lock : nullptr);
    SetTransform(&m);
    collision.UpdateBoundingSphere();
    collision.SyncWithNodes();
}

bool Weapon::TryFire() {
    // With an interval of 0.005 and a timer of -0.016, repeated calls leave -0.011, -0.006, -0.001
    // and 0.004: four rounds, and the next call is refused.
    if (timer > 0.0f) return false;
    const float interval = ShotIntervalOf(kind);
    if (NeedsNoAmmunition()) {
        // Assigned, not added: overshoot is dropped, so these weapons strike at most once per
        // interval.
        timer = interval;
        return true;
    }
    // Checked before the decrement, because the unsigned count would wrap below 0.
    if (clip == 0) return false;
    --clip;
    // The overshoot of earlier frames (a negative timer) carries over, so a
    // weapon faster than the frame rate fires several rounds a frame; only
    // the round that leaves the timer at 0 or above flashes and sounds.
    timer += interval;
    if (timer >= 0.0f) {
        if (kind == kWeaponMachineGun) PlayGunshotSound(body.position, false);
        LightingManager* lighting = world ? world->GetLightingManager() : nullptr;
        if (lighting && kind != kWeaponFlameThrower) {
            if (kind == kWeaponMachineGun)
                lighting->AddPointLight(body.position, kGunFlashColour, kGunFlashTime);
            else
                lighting->AddPointLight(body.position, kHeavyFlashColour, kHeavyFlashTime);
        }
    }
    return true;
}

bool Weapon::Reload() {
    const unsigned size = ClipSizeOf(kind);
    // This also keeps the subtraction below from wrapping. An unknown kind has size 0 and counts
    // as full.
    if (clip >= size) return true;  // full already
    const unsigned missing = size - clip;
    if (reserve < missing) {
        if (reserve == 0) return false;
        // A partial load: with size 30, clip 12 and reserve 10, 18 are missing, so the clip
        // becomes 22 and the reserve 0.
        clip += reserve;
        reserve = 0;
        return true;
    }
    reserve -= missing;
    clip = size;
    return true;
}

void Weapon::Refill() {
    clip = ClipSizeOf(kind);
    reserve = StartReserveOf(kind);
    // Clears any wait left from the last shot, so the weapon can fire at once.
    timer = 0.0f;
}

unsigned Weapon::Shown(unsigned n) const {
    if (kind != kWeaponFlameThrower) return n;
    // Rounds up so that a last raw round still shows: 0 gives 0, 1 to 6 give 1, 7 gives 2. The sum
    // is 64-bit because n + 5 could wrap.
    return static_cast<unsigned>((static_cast<uint64_t>(n) + kFlameRoundsPerShown - 1) / kFlameRoundsPerShown);
}

unsigned Weapon::GetClipAmmo(bool raw) const { return raw ? clip : Shown(clip); }

unsigned Weapon::GetReserveAmmo(bool raw) const { return raw ? reserve : Shown(reserve); }

unsigned Weapon::GetClipSize(bool raw) const { return raw ? ClipSizeOf(kind) : Shown(ClipSizeOf(kind)); }

unsigned Weapon::AddReserve(unsigned n) {
    const WeaponType* type = WeaponTypeTable::Get(kind);
    const uint64_t cap = type ? static_cast<uint64_t>(std::max(type->maxReserve, 0)) : 0u;
    // A new weapon's reserve comes from another column and may exceed the cap; returning here
    // keeps the subtraction below from going negative.
    if (reserve >= cap) return 0;
    const uint64_t wanted = static_cast<uint64_t>(reserve) + n;
    // With reserve 80, cap 100 and n = 50, wanted is 130 and 20 rounds are taken.
    const unsigned added = static_cast<unsigned>(std::min(wanted, cap) - reserve);
    reserve += added;
    return added;
}
