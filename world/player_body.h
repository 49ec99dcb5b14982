#pragma once
// What the game camera's player control and the HUD ask of the soldier the
// player controls: a narrow view of Soldier (its state and its commands),
// so the control step and the HUD read one interface and tests can drive
// them with a recording double. MakePlayerBody wraps a live soldier.
#include <memory>
#include <string>
#include <vector>

#include "core/math/types.h"
#include "world/ammo_pickup.h"

class Soldier;

class PlayerBody {
public:
    virtual ~PlayerBody() = default;

    // --- State -------------------------------------------------------------
    virtual Vector3 GetPosition() const = 0;
    // The unit body heading.
    virtual Vector3 GetHeading() const = 0;
    virtual Vector3 GetVelocity() const = 0;
    virtual float GetHealth() const = 0;
    virtual float GetSpeed() const = 0;
    virtual int GetSide() const = 0;
    // Driving: vehicle mode 1 (a passenger counts as not on foot either).
    virtual bool IsDriving() const = 0;
    virtual bool IsOnFoot() const = 0;
    virtual Vector3 GetVehicleHeading() const = 0;
    virtual bool HasVehicleInReach() const = 0;
    // The type of the vehicle in reach and the seat the soldier would take
    // in it; -1 when none is in reach.
    virtual int GetVehicleInReachType() const = 0;
    virtual int GetVehicleInReachSeat() const = 0;
    virtual bool HasWeaponInReach() const = 0;
    // The kind of the weapon in reach, -1 when none.
    virtual int GetWeaponInReachKind() const = 0;
    virtual bool HasCurrentWeapon() const = 0;
    virtual int GetCurrentWeaponKind() const = 0;
    // Rounds in the clip and the clip size, both as displayed (not raw).
    virtual int GetClipAmmo() const = 0;
    virtual int GetClipSize() const = 0;
    virtual int GetGrenadeCount() const = 0;
    virtual bool IsReloading() const = 0;
    // The current weapon's projectile type, -1 without a weapon.
    virtual int GetCurrentProjectileType() const = 0;
    virtual bool HoldsBodyPart() const = 0;
    // The eleven spare body-part slots (the HUD's parts panel).
    virtual bool HasSparePart(int piece) const = 0;
    virtual bool HasFullBodyPartSet() const = 0;
    // The soldier type a spare piece came from; -1 for an empty slot.
    virtual int GetSparePartType(int piece) const = 0;
    // What the soldier collected this frame: rounds by kind, and the bone
    // indices of the body parts.
    virtual std::vector<AmmoPickup> GetAmmoPickups() const = 0;
    virtual std::vector<int> GetPartPickups() const = 0;
    // Seconds left of building a new soldier from a full set.
    virtual float GetBuildTimeLeft() const = 0;
    virtual int GetTypeIndex() const = 0;
    virtual bool IsRegenerating() const = 0;
    virtual bool HasBone(const std::string& name) const = 0;
    // The "Chest" bone's world position; false without it.
    virtual bool GetBonePosition(const std::string& name, Vector3* out) const = 0;
    // Where the sound listener faces: the current weapon's translation,
    // else the soldier's position.
    virtual Vector3 GetListenerPoint() const = 0;

    // --- Commands (Soldier's names) ------------------------------------------
    virtual void SetMoveVelocity(const Vector3& velocity) = 0;
    virtual void Jump() = 0;
    virtual void SetFacing(const Vector3& direction) = 0;
    virtual void SetTargetPoint(const Vector3& direction, float distance) = 0;
    virtual void AimAt(const Vector3& point) = 0;
    // True when a shot went off.
    virtual bool Fire() = 0;
    virtual bool RequestReload() = 0;
    virtual bool SwitchWeapon(bool next) = 0;
    virtual void DropCurrentWeapon(const Vector3& velocity) = 0;
    virtual void PickUpWeapon() = 0;
    virtual void EnterVehicle() = 0;
    virtual void LeaveVehicle() = 0;
    virtual void StartMelee() = 0;
    virtual bool StartGrenadeThrow() = 0;
    virtual bool StartCarriedGrenadeThrow() = 0;
    virtual void SetVehicleThrottle(float throttle) = 0;
    virtual void SetVehicleSteer(float steer) = 0;
    virtual void SetPlayerFlag(bool on) = 0;
    // The soldier pass leaves a frozen soldier where he is.
    virtual void SetFrozen(bool frozen) = 0;
    // The hide flag of every node of the soldier's model.
    virtual void SetModelHidden(bool hidden) = 0;
    // Places the current weapon's model (first-person view).
    virtual void SetCurrentWeaponTransform(const Matrix4& transform) = 0;
};

// The view of a live soldier; null for null.
std::unique_ptr<PlayerBody> MakePlayerBody(Soldier* soldier);
