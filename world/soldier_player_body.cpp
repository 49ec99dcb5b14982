// The player view of a live soldier: its state and commands as the game
// camera's player control and the HUD ask for them.
#include <cmath>
#include <functional>

#include "gfx/models/model_node.h"
#include "world/player_body.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world/world_records.h"

namespace {

// Adapts a Soldier to the PlayerBody interface. Queries read the soldier's fields directly or ask
// his current weapon, with a neutral answer such as 0 or -1 when there is nothing to ask. Commands
// are passed on to the soldier's methods, so the rules for what he may do stay there. It keeps no
// state beyond the reference to him.
class SoldierPlayerBody final : public PlayerBody {
public:
    // Only a reference is kept, so the soldier must outlive this object. The pointer is
    // dereferenced at once; MakePlayerBody turns null away first.
    explicit SoldierPlayerBody(Soldier* soldier) : s(*soldier) {}

    Vector3 GetPosition() const override { return s.motion.position; }
    Vector3 GetHeading() const override { return s.motion.heading; }
    // This is the walk command as the soldier stored it, not motion.velocity, so a jump or a fall
    // does not show up here.
    Vector3 GetVelocity() const override { return s.motion.walkDirection; }
    float GetHealth() const override { return s.health; }
    // The speed listed for the soldier's type, not how fast he is moving now.
    float GetSpeed() const override {
        const SoldierType* type = s.GetType();
        return type ? type->speed : 0.0f;
    }
    int GetSide() const override { return s.side; }
    bool IsDriving() const override { return s.vehicleMode == kDriving; }
    bool IsOnFoot() const override { return s.vehicleMode == kOnFoot; }
    // Taken from the soldier's own heading; no vehicle is consulted, so it answers on foot as
    // well.
    Vector3 GetVehicleHeading() const override { return s.motion.heading; }
    // Being on foot is part of the test, so a vehicle still noted as nearby does not count while
    // he drives. The type and seat queries below go through this check and give -1 when it fails.
    bool HasVehicleInReach() const override { return s.vehicleMode == kOnFoot && s.nearbyVehicle != nullptr; }
    int GetVehicleInReachType() const override { return HasVehicleInReach() ? s.nearbyVehicle->type : -1; }
    int GetVehicleInReachSeat() const override { return HasVehicleInReach() ? s.nearbySeat : -1; }
    bool HasWeaponInReach() const override { return s.pendingWeapon != nullptr; }
    int GetWeaponInReachKind() const override { return s.pendingWeapon ? s.pendingWeapon->GetKind() : -1; }
    bool HasCurrentWeapon() const override { return s.GetCurrentWeapon() != nullptr; }
    int GetCurrentWeaponKind() const override {
        const Weapon* w = s.GetCurrentWeapon();
        return w ? w->GetKind() : -1;
    }
    // Gives 0 both for an empty clip and for no weapon; HasCurrentWeapon tells the two apart.
    int GetClipAmmo() const override {
        const Weapon* w = s.GetCurrentWeapon();
        return w ? static_cast<int>(w->GetClipAmmo(false)) : 0;
    }
    int GetClipSize() const override {
        const Weapon* w = s.GetCurrentWeapon();
        return w ? static_cast<int>(w->GetClipSize(false)) : 0;
    }
    int GetGrenadeCount() const override { return static_cast<int>(s.grenades.size()); }
    bool IsReloading() const override { return s.action == kActionReload; }
    // A weapon's projectile type is its kind.
    int GetCurrentProjectileType() const override { return GetCurrentWeaponKind(); }
    bool HoldsBodyPart() const override { return s.heldPart != nullptr; }
    // The range is tested before the array is read, so any integer may be passed, including the -1
    // used elsewhere for none.
    bool HasSparePart(int piece) const override {
        return piece >= 0 && piece < kSoldierBoneCount && s.spareParts[piece] != nullptr;
    }
    bool HasFullBodyPartSet() const override { return s.HasFullBodyPartSet(); }
    int GetSparePartType(int piece) const override {
        return HasSparePart(piece) ? s.spareParts[piece]->soldierType : -1;
    }
    // Returned by value, so the caller holds a snapshot that later pickups do not change.
    std::vector<AmmoPickup> GetAmmoPickups() const override { return s.ammoPickups; }
    std::vector<int> GetPartPickups() const override { return s.partPickups; }
    float GetBuildTimeLeft() const override { return s.scrapTimer; }
    int GetTypeIndex() const override { return s.type; }
    bool IsRegenerating() const override { return s.regenerating; }
    bool HasBone(const std::string& name) const override { return Node(name) != nullptr; }
    // The position is the translation column of the node's world matrix, elements 3, 7 and 11. On
    // false, out is left as it was.
    bool GetBonePosition(const std::string& name, Vector3* out) const override {
        ModelNode* node = Node(name);
        if (!node) return false;
        const Matrix4& m = node->GetWorldMatrix();
        *out = Vector3{m.m[3], m.m[7], m.m[11]};
        return true;
    }
    // Sound is heard from the weapon's place when he holds one, otherwise from his own position.
    Vector3 GetListenerPoint() const override {
        Weapon* w = s.GetCurrentWeapon();
        if (!w) return s.motion.position;
        const Matrix4* m = w->GetTransform();
        return Vector3{m->m[3], m->m[7], m->m[11]};
    }

    void SetMoveVelocity(const Vector3& v) override { s.SetMoveVelocity(&v); }
    // Passing false keeps the soldier's own test, so the player cannot jump without something to
    // stand on.
    void Jump() override { s.Jump(false); }
    // Facing, target point and look point all pass false for immediate: only the wanted directions
    // change, and the current ones are left for the soldier to bring round.
    void SetFacing(const Vector3& d) override { s.SetFacing(&d, false); }
    void SetTargetPoint(const Vector3& d, float distance) override { s.SetTargetPoint(&d, distance, false); }
    void AimAt(const Vector3& p) override { s.AimAt(p, false); }
    bool Fire() override { return s.Fire(); }
    bool RequestReload() override { return s.RequestReload(); }
    bool SwitchWeapon(bool next) override { return s.SwitchWeapon(next); }
    void DropCurrentWeapon(const Vector3& v) override { s.DropCurrentWeapon(&v); }
    void PickUpWeapon() override { s.PickUpWeapon(); }
    void EnterVehicle() override { s.EnterVehicle(); }
    void LeaveVehicle() override { s.LeaveVehicle(); }
    void StartMelee() override { s.StartMelee(); }
    bool StartGrenadeThrow() override { return s.StartGrenadeThrow(); }
    bool StartCarriedGrenadeThrow() override { return s.StartCarriedGrenadeThrow(); }
    void SetVehicleThrottle(float t) override { s.SetVehicleThrottle(t); }
    void SetVehicleSteer(float st) override { s.SetVehicleSteer(st); }
    // Writes the flag straight into the soldier, as SetFrozen does with his motion; no soldier
    // method runs in response.
    void SetPlayerFlag(bool on) override { s.playerControlled = on ? 1 : 0; }
    void SetFrozen(bool frozen) override { s.motion.frozen = frozen ? 1 : 0; }
    // Hides or shows every node of the model from the root down, and does nothing without a root.
    void SetModelHidden(bool hidden) override {
        // The lambda calls itself by name, which needs a std::function captured by reference; with
        // auto the name could not be used inside its own body.
        std::function<void(ModelNode*)> hide = [&](ModelNode* node) {
            node->SetHidden(hidden);
            for (ModelNode* child : node->children) hide(child);
        };
        if (ModelNode* root = s.model.GetRootNode()) hide(root);
    }
    // Places the weapon from a matrix worked out by the caller. Transform, position and pointing
    // are set together so that they agree; without a weapon the call does nothing.
    void SetCurrentWeaponTransform(const Matrix4& m) override {
        if (Weapon* w = s.GetCurrentWeapon()) {
            w->SetTransform(&m);
            // Elements 3, 7 and 11 hold the translation, while 0, 4 and 8, used for the pointing,
            // are the matrix's first axis.
            const Vector3 p{m.m[3], m.m[7], m.m[11]};
            w->SetPosition(&p);
            // The weapon's own update rebuilds its transform from the
            // pointing before the next shots leave its muzzle.
            const Vector3 along{m.m[0], m.m[4], m.m[8]};
            w->SetPointing(&along);
        }
    }

private:
    // The root is checked before the search, so a soldier without a model simply has no bones.
    ModelNode* Node(const std::string& name) const {
        return s.model.GetRootNode() ? s.model.FindNode(name) : nullptr;
    }
    Soldier& s;
};

}  // namespace

// A null soldier gives a null body, so callers test the result. The caller owns the body but not
// the soldier, and must drop it before he is destroyed.
std::unique_ptr<PlayerBody> MakePlayerBody(Soldier* soldier) {
    if (!soldier) return nullptr;
    return std::make_unique<SoldierPlayerBody>(soldier);
}
