#pragma once
// The character of the game: the player's soldier and every bot. A body of
// eleven named bones with health and five limb healths, the items it
// carries, and the timed action that keeps it busy. The world owns every
// soldier; harm arrives only through TakeDamage.
//
// The bots' half of him (squad, target, moves) is the AI's record he points
// to (ai): the world's bots make it, and a new one at each Setup. Think and
// Update run once a frame for every living soldier, on the main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/models/model.h"
#include "physics/collision_body.h"
#include "physics/soldier_motion.h"
#include "world/ammo_pickup.h"
#include "world/animation_player.h"
#include "world/positioned_object.h"
#include "world/world_bots.h"

class GenericObject;
class Grenade;
class Tree;
class Vehicle;
class Weapon;
class World;
struct LooseBodyPart;
struct SoldierType;

// Bones of the soldier model, by the index used for hit flashes and spare
// parts.
constexpr int kSoldierBoneCount = 11;
enum SoldierBone {
    kBoneHead = 0,
    kBoneChest = 1,
    kBoneHip = 2,
    kBoneRUpperArm = 3,
    kBoneRLowerArm = 4,
    kBoneLUpperArm = 5,
    kBoneLLowerArm = 6,
    kBoneRUpperLeg = 7,
    kBoneRLowerLeg = 8,
    kBoneLUpperLeg = 9,
    kBoneLLowerLeg = 10
};

// Unknown names give 0 (the head); unknown indices give "Head".
int BoneIndexFromName(const std::string& name);
const char* BoneNameFromIndex(int index);
// The bone a loose part of that bone is reattached under; "" for the hip,
// which hangs under the model's root.
const char* BoneParentName(int index);
constexpr int kLimbCountForSoldier = 5;
// Limb index of the five bones with limb health (Head, RUpperArm,
// RLowerArm, LUpperArm, LLowerArm), else -1.
int GetLimbIndex(const std::string& name);
// The colour of a type's lightning.
void GetSoldierTypeColour(Vector3* out, int type);

// The run or strafe animation for a walk command v against the heading;
// scales v to the speed that animation walks at.
const char* PickMoveAnimation(const Vector3& heading, Vector3* velocity);

// The type most of the parts came from; the lowest wins ties, and types
// outside the table's typeCount rows count for nothing.
int MostCommonSoldierType(const std::vector<int>& partTypes, int typeCount);

// One piece of harm. bodyPart is a bone name, or "All" for the whole body
// (falls, vehicle hits, explosions). source is the projectile for bullet
// and flame hits, else null.
struct Attack {
    Vector3 position{0.0f, 0.0f, 0.0f};
    float amount = 0.0f;
    PositionedObject* source = nullptr;
    std::string bodyPart = "All";
};

// The soldier's timed actions; a command that starts one needs kActionIdle.
enum SoldierAction {
    kActionIdle = 0,
    kActionReload = 1,
    kActionSwitchNext = 2,
    kActionSwitchPrevious = 3,
    kActionPickUp = 4,
    kActionGrenadeWindUp = 7,
    kActionThrow = 8,
    kActionEnterVehicle = 9,
    kActionLeaveVehicle = 10,
    kActionWeaponThrow = 11,
    kActionMelee = 12,
    kActionPartWindUp = 13
};

// Vehicle modes.
enum SoldierVehicleMode { kOnFoot = 0, kDriving = 1, kPassenger = 2, kNotSetUp = 3 };

constexpr float kRegenerationDelay = 5.0f;
constexpr float kRegenerationRate = 50.0f;  // health per second
constexpr float kScrapSoldierDelay = 3.0f;

class Soldier : public PositionedObject {
public:
    Soldier(World* world, int type);
    virtual ~Soldier();
    Soldier(const Soldier&) = delete;
    Soldier& operator=(const Soldier&) = delete;

    // --- Slots ---------------------------------------------------------------
    const Vector3* GetPosition() const override { return &motion.position; }
    void SetPosition(const Vector3* p) override { motion.position = *p; }
    void SetYaw(float a) override;
    // World matrix of the model root; identity without a model.
    const Matrix4* GetTransform() override;
    void SetTransform(const Matrix4* m) override;
    float GetScale() const override { return 1.0f; }
    // The walk direction.
    const Vector3* GetVelocity() const override { return &motion.walkDirection; }
    void SetVelocity(const Vector3*) override {}

    // --- Body, health and death ---------------------------------------------------
    // A fresh soldier of that type and side; the last two are not used.
    void Setup(int type, int side, int unused1 = 0, int unused2 = 0);
    void TakeDamage(Attack attack);
    void DropAll();
    // 99 for a bone without limb health.
    float GetBodyPartHealth(const std::string& bone) const;
    bool CanPickUpGrenade() const;
    bool CanTakeAmmoFrom(Weapon* lying) const;
    // 1 reattach at once, 2 carry as a spare, 0 no.
    int CanPickUpBodyPart(const std::string& part);
    bool HasFullBodyPartSet() const;
    void ReattachSpareBodyParts();
    void TouchStep();
    void UpdateHealthAndFlashes(float dt);
    void BuildScrapSoldier();
    Weapon* GetCurrentWeapon() const;
    Weapon* GetCurrentWeaponCopy() const { return GetCurrentWeapon(); }
    const SoldierType* GetType() const;
    bool IsAlive() const { return health > 0.0f; }
    void SetHeldBodyPart(LooseBodyPart* part) { heldPart = part; }
    void SetScrapTimer(float seconds) { scrapTimer = seconds; }
    void SetPendingWeapon(Weapon* weapon) { pendingWeapon = weapon; }
    void CountDownScrapTimer(float dt);

    // --- Per frame --------------------------------------------------------------
    void Think(float dt);
    void Update(float dt);
    void UpdateWeapons(float dt);

    // --- Movement and look ------------------------------------------------------
    void SetMoveVelocity(const Vector3* velocity);
    void Jump(bool force);
    void SetTargetPoint(const Vector3* direction, float distance, bool immediate);
    void SetFacing(const Vector3* direction, bool immediate);
    void AimAt(Vector3 point, bool immediate);
    void GetAimPoint(Vector3* out) const;
    bool GetMuzzlePoint(Vector3* out) const;
    void SetControllable(bool on) { controllable = on; }

    // --- Commands (true when started) ------------------------------------------
    bool Fire();
    bool RequestReload();
    bool SwitchWeapon(bool next);
    void DropCurrentWeapon(const Vector3* velocity);
    void PickUpWeapon();
    bool StartCarriedGrenadeThrow();
    bool StartGrenadeThrow();
    void StartMelee();
    void EnterVehicle();
    void LeaveVehicle();
    void SetVehicleThrottle(float throttle);
    void SetVehicleSteer(float steer);
    void ThrowWithWeaponStart();
    void StartAction(int newAction, float time);
    void RestoreArmAnimation(bool restore);

    // --- The bots' half -----------------------------------------------------------
    // Null in a world without bots.
    SoldierBotPtr ai{nullptr, nullptr};

    // --- Supports (written by the soldier pass) ----------------------------------
    Soldier* supportSoldier = nullptr;
    GenericObject* supportObject = nullptr;
    Tree* supportTree = nullptr;
    Vehicle* supportVehicle = nullptr;

    // --- Body -------------------------------------------------------------------------
    float hitFlash[kSoldierBoneCount] = {};
    World* world;

    SoldierMotion motion;
    Model model;
    CollisionBody collision;
    AnimationPlayer animation;

    // --- State -----------------------------------------------------------------------
    int type;
    int side = 0;
    int currentWeapon = 0;
    float health = 0.0f;
    float limbHealth[kLimbCountForSoldier] = {};
    float fireAnimationTimer = 0.0f;
    int vehicleMode = kNotSetUp;
    int playerControlled = 0;
    int action = kActionIdle;

    // --- Aiming --------------------------------------------------------------------
    Vector3 aimDirection{1.0f, 0.0f, 0.0f};
    Vector3 wantedAimDirection{-0.57735027f, 0.57735027f, 0.57735027f};
    float aimDistance = 1.0f;
    Vector3 wantedHeading{1.0f, 0.0f, 0.0f};
    Vector3 lookPoint{1.0f, 0.0f, 0.0f};
    Vector3 wantedLookDirection{1.0f, 0.0f, 0.0f};
    Vector3 lookDirection{1.0f, 0.0f, 0.0f};

    // --- Carried -------------------------------------------------------------------
    LooseBodyPart* heldPart = nullptr;
    std::string moveAnimation;
    std::vector<Weapon*> weapons;
    std::vector<Grenade*> grenades;
    LooseBodyPart* spareParts[kSoldierBoneCount] = {};
    Weapon* pendingWeapon = nullptr;
    std::vector<AmmoPickup> ammoPickups;
    std::vector<int> partPickups;  // bone indices
    Vehicle* nearbyVehicle = nullptr;
    int nearbySeat = 0;

    // --- Flags -----------------------------------------------------------------------
    bool regenerating = false;
    bool controllable = false;
    bool meleeActive = false;
    bool fireRequested = false;
    int shotsRequested = 0;
    // Every round this soldier's guns sent out (the end-to-end checks
    // compare it with the ammunition shown).
    int roundsSent = 0;
    float regenerationDelay = 0.0f;
    float actionTimer = 0.0f;
    float scrapTimer = 0.0f;

private:
    void EndAction();
    void ReloadCurrentWeapon();
    // Hides the current weapon and shows the one step places on.
    void ShowNextWeapon(int step);
    void ThrowCarriedGrenade();
    void ThrowHeldPart();
    void ApplySideSkins();
    void GiveTypeWeapons();
    void SpawnRequestedShots();
    void AimRightArm();
    void TwistUpperBody();
    void HoldWeapon();
    void TurnHead();
    void KickUpDust(float dt);
    void FindNearbyVehicle();
    // One item the touch step found (exactly one pointer set).
    struct TouchedItem {
        Weapon* weapon = nullptr;
        LooseBodyPart* part = nullptr;
        Grenade* grenade = nullptr;
    };
    std::vector<TouchedItem> GatherTouchedItems();
    bool AttachBodyPart(LooseBodyPart* part, int bone);
    // Puts back the spares whose bones are missing, emptying their slots;
    // the parts still belong to the world.
    void AttachSpareBodyParts(std::vector<LooseBodyPart*>* fitted);
    void ThrowOrigin(Vector3* origin, Vector3* direction);
    ModelNode* Bone(const char* name) { return model.GetRootNode() ? model.FindNode(name) : nullptr; }
};
