/*
 * Tests write the public fields to choose what the getters report, hand the object to code that
 * drives a PlayerBody, then read back what was done. One-off commands append their name to the
 * log, while steady inputs such as movement, aim, throttle and steering overwrite a field, so just
 * the last value survives. Commands mostly leave the reported state alone: a test that needs the
 * consequence of one, such as sitting in a vehicle after EnterVehicle, sets the field itself. Some
 * queries return fixed values and some setters drop their arguments.
 */
#pragma once
// A soldier double for the player-control tests: settable state and a log
// of the commands it received, in order.
#include <string>
#include <vector>

#include "world/player_body.h"

class FakePlayerBody : public PlayerBody {
public:
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 heading{1.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    float health = 100.0f;
    float speed = 5.0f;
    int side = 0;
    // IsOnFoot is derived as the opposite of this, so the two cannot disagree. EnterVehicle and
    // LeaveVehicle do not change it.
    bool driving = false;
    Vector3 vehicleHeading{1.0f, 0.0f, 0.0f};
    bool vehicleInReach = false, weaponInReach = false;
    bool hasWeapon = true;
    // Shared by the weapon in hand and the one in reach, so both report the same kind. The kind in
    // hand is still reported when hasWeapon is false, unlike the ammo counts, which then read 0.
    int weaponKind = 0;
    int clip = 10, clipSize = 30, grenades = 2;
    bool reloading = false, holdsPart = false, regenerating = false;
    bool fires = true;  // Fire() takes a round
    // Removing a name here makes HasBone and GetBonePosition fail for that bone.
    std::vector<std::string> bones{"Head", "Chest", "LLowerArm", "RLowerArm"};
    bool hidden = false;
    std::vector<std::string> log;
    Vector3 moveVelocity{0.0f, 0.0f, 0.0f};
    Vector3 aimPoint{0.0f, 0.0f, 0.0f};
    float throttle = 0.0f, steer = 0.0f;

    Vector3 GetPosition() const override { return position; }
    Vector3 GetHeading() const override { return heading; }
    Vector3 GetVelocity() const override { return velocity; }
    float GetHealth() const override { return health; }
    float GetSpeed() const override { return speed; }
    int GetSide() const override { return side; }
    bool IsDriving() const override { return driving; }
    bool IsOnFoot() const override { return !driving; }
    Vector3 GetVehicleHeading() const override { return vehicleHeading; }
    bool HasVehicleInReach() const override { return vehicleInReach; }
    // Type and seat are both 0 when a vehicle is in reach, and -1 stands for none.
    int GetVehicleInReachType() const override { return vehicleInReach ? 0 : -1; }
    int GetVehicleInReachSeat() const override { return vehicleInReach ? 0 : -1; }
    bool HasWeaponInReach() const override { return weaponInReach; }
    int GetWeaponInReachKind() const override { return weaponInReach ? weaponKind : -1; }
    bool HasCurrentWeapon() const override { return hasWeapon; }
    int GetCurrentWeaponKind() const override { return weaponKind; }
    int GetClipAmmo() const override { return hasWeapon ? clip : 0; }
    int GetClipSize() const override { return hasWeapon ? clipSize : 0; }
    int GetGrenadeCount() const override { return grenades; }
    bool IsReloading() const override { return reloading; }
    int GetCurrentProjectileType() const override { return hasWeapon ? 0 : -1; }
    bool HoldsBodyPart() const override { return holdsPart; }
    bool HasSparePart(int) const override { return false; }
    bool HasFullBodyPartSet() const override { return false; }
    int GetSparePartType(int) const override { return -1; }
    std::vector<AmmoPickup> GetAmmoPickups() const override { return {}; }
    std::vector<int> GetPartPickups() const override { return {}; }
    float GetBuildTimeLeft() const override { return 0.0f; }
    int GetTypeIndex() const override { return 0; }
    bool IsRegenerating() const override { return regenerating; }
    bool HasBone(const std::string& name) const override {
        for (const std::string& bone : bones)
            if (bone == name) return true;
        return false;
    }
    bool GetBonePosition(const std::string& name, Vector3* out) const override {
        // An unknown bone leaves *out untouched. Known ones all share one point, 1 above the
        // position.
        if (!HasBone(name)) return false;
        *out = Vector3{position.x, position.y, position.z + 1.0f};
        return true;
    }
    Vector3 GetListenerPoint() const override { return position; }

    void SetMoveVelocity(const Vector3& v) override { moveVelocity = v; }
    void Jump() override { log.push_back("Jump"); }
    void SetFacing(const Vector3&) override {}
    void SetTargetPoint(const Vector3&, float) override {}
    void AimAt(const Vector3& point) override { aimPoint = point; }
    // Logged before the checks, so a refused shot also shows in the log. With the default clip of
    // 10, ten calls succeed and the eleventh returns false with the clip still at 0. hasWeapon is
    // not consulted.
    bool Fire() override {
        log.push_back("Fire");
        if (!fires || clip <= 0) return false;
        --clip;
        return true;
    }
    // Accepts the request without setting reloading or refilling the clip.
    bool RequestReload() override { log.push_back("RequestReload"); return true; }
    bool SwitchWeapon(bool next) override { log.push_back(next ? "SwitchWeapon(next)" : "SwitchWeapon(prev)"); return true; }
    void DropCurrentWeapon(const Vector3&) override { log.push_back("DropCurrentWeapon"); }
    void PickUpWeapon() override { log.push_back("PickUpWeapon"); }
    void EnterVehicle() override { log.push_back("EnterVehicle"); }
    void LeaveVehicle() override { log.push_back("LeaveVehicle"); }
    void StartMelee() override { log.push_back("StartMelee"); }
    bool StartGrenadeThrow() override { log.push_back("StartGrenadeThrow"); return true; }
    // Unlike StartGrenadeThrow, this one uses up the count: with the default 2 grenades the third
    // call is logged but returns false.
    bool StartCarriedGrenadeThrow() override {
        log.push_back("StartCarriedGrenadeThrow");
        if (grenades <= 0) return false;
        --grenades;
        return true;
    }
    void SetVehicleThrottle(float t) override { throttle = t; }
    void SetVehicleSteer(float s) override { steer = s; }
    void SetPlayerFlag(bool) override {}
    void SetFrozen(bool) override {}
    void SetModelHidden(bool h) override { hidden = h; }
    // Logged as "PlaceWeapon", not under the method's name; the matrix itself is not kept.
    void SetCurrentWeaponTransform(const Matrix4&) override { log.push_back("PlaceWeapon"); }
};
