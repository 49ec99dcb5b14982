// The soldier's timed actions and the commands that need no weapon:
// melee, the part throw, vehicles.
#include <cmath>

#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "physics/rigid_body.h"
#include "world/animation_registry.h"
#include "world/soldier.h"
#include "world/soldier_links.h"
#include "world/unit_type_tables.h"
#include "world/world.h"
#include "world/world_records.h"

namespace {

constexpr float kPartRecovery = 2.0f;
constexpr float kLeaveVehicleTime = 0.1f;
constexpr float kMeleeTime = 1.0f;
constexpr float kThrownPartMass = 5.0f;

// Gives 0 when the clip is not registered. StartAction accepts a time of 0, so the throw still
// goes ahead, just without a wind-up.
float ThrowAnimationLength() {
    float length = 0.0f;
    if (!AnimationRegistry::GetAnimationLength("throw_g", &length)) return 0.0f;
    return length;
}

// The wind-ups are fractions of the clip, so the release follows its length: a 1.5 s clip gives
// 0.6 s for a grenade and 0.75 s for a part.
float GrenadeWindUpTime() { return 0.4f * ThrowAnimationLength(); }
float PartWindUpTime() { return 0.5f * ThrowAnimationLength(); }

}  // namespace

// A negative time is refused and leaves the running action as it was; zero is valid. Whatever was
// running is replaced without its EndAction step, so commands check for kActionIdle first.
void Soldier::StartAction(int newAction, float time) {
    if (time < 0.0f) return;
    action = newAction;
    actionTimer = time;
}

void Soldier::EndAction() {
    const int ended = action;
    // Cleared before the switch because a handler may start a follow-up: ThrowHeldPart begins
    // kActionThrow, which clearing afterwards would wipe out.
    action = kActionIdle;
    switch (ended) {
    case kActionReload: ReloadCurrentWeapon(); break;
    case kActionSwitchNext: ShowNextWeapon(1); break;
    case kActionSwitchPrevious: ShowNextWeapon(-1); break;
    case kActionGrenadeWindUp: ThrowCarriedGrenade(); break;
    case kActionEnterVehicle:
        animation.StopAll();
        animation.Play("driver", 1, 1.0f, 3, 1.0f, 1.0f);
        break;
    case kActionWeaponThrow:
    case kActionMelee: meleeActive = false; break;
    case kActionPartWindUp: ThrowHeldPart(); break;
    default: break;
    }
}

// Finds where a throw leaves the left hand and its unit direction. Without that bone it falls back
// to the soldier's position and aim.
void Soldier::ThrowOrigin(Vector3* origin, Vector3* direction) {
    ModelNode* hand = Bone("LLowerArm");
    if (!hand) {
        *origin = motion.position;
        *direction = aimDirection;
        return;
    }
    const Matrix4& r = hand->GetWorldMatrix();
    // The release point lies 0.4 along the forearm's own down axis. A bone at (2, 3, 1) hanging
    // straight down releases at (2, 3, 0.6).
    const Vector3 down{-r.m[1], -r.m[5], -r.m[9]};  // r applied to (0, -1, 0)
    *origin = Vector3{r.m[3] + 0.4f * down.x, r.m[7] + 0.4f * down.y, r.m[11] + 0.4f * down.z};
    Vector3 target;
    GetAimPoint(&target);
    // Measured from the hand, not the body, so the throw heads for the aim point itself and not
    // along a line parallel to the aim.
    Vector3 d{target.x - origin->x, target.y - origin->y, target.z - origin->z};
    // Aiming at the hand itself throws along the aim.
    if (Vector3Length(d) < MathEpsilon) d = aimDirection;
    *direction = *Vector3Normalize(&d);
}

void Soldier::ThrowHeldPart() {
    if (heldPart) {
        Vector3 origin, direction;
        ThrowOrigin(&origin, &direction);
        const GrenadeType* g = GrenadeTypeTable::Get(0);
        // Parts borrow the throw speed of grenade row 0; without that row the part is let go at
        // zero speed.
        const float speed = g ? g->throwSpeed : 0.0f;
        heldPart->body.velocity = Vector3{direction.x * speed, direction.y * speed, direction.z * speed};
        heldPart->body.mass = kThrownPartMass;
        // TouchStep marks the part as resting while it is held, so the mark has to come off here;
        // clearing heldPart next stops it from being set again.
        heldPart->body.resting = 0;
        heldPart = nullptr;
    }
    StartAction(kActionThrow, kPartRecovery);
}

bool Soldier::StartCarriedGrenadeThrow() {
    // The grenade stays in the list during the wind-up; EndAction calls ThrowCarriedGrenade once
    // the time is up.
    if (action != kActionIdle || grenades.empty() || !Bone("LLowerArm")) return false;
    animation.Play("throw_g", 2, 1.0f, 1, 0.0f, 0.25f);
    StartAction(kActionGrenadeWindUp, GrenadeWindUpTime());
    return true;
}

bool Soldier::StartGrenadeThrow() {
    // This one throws the held body part, not a carried grenade.
    if (action != kActionIdle || !heldPart) return false;
    animation.Play("throw_g", 0, 1.0f, 1, 0.0f, 0.25f);
    StartAction(kActionPartWindUp, PartWindUpTime());
    return true;
}

void Soldier::StartMelee() {
    if (action != kActionIdle || !Bone("LUpperArm") || heldPart) return;
    StartAction(kActionMelee, kMeleeTime);
    animation.Play("melee", 2, 1.0f, 1, 0.0f, 0.25f);
    meleeActive = true;
}

void Soldier::EnterVehicle() {
    if (action != kActionIdle || !nearbyVehicle) return;
    // Seat 0 is the driver's. The mode changes at once, while the driver animation waits for
    // EndAction.
    vehicleMode = nearbySeat == 0 ? kDriving : kPassenger;
    VehicleSetOccupied(nearbyVehicle, nearbySeat, this);
    StartAction(kActionEnterVehicle, 0.0f);
}

void Soldier::LeaveVehicle() {
    // TakeDamage calls this on every death, so it must do nothing for a soldier who is not
    // driving.
    if (vehicleMode != kDriving) return;
    if (nearbyVehicle) VehicleClearControls(nearbyVehicle);
    vehicleMode = kOnFoot;
    animation.StopAll();
    moveAnimation.clear();
    motion.position.z += 1.5f;
    Jump(true);
    StartAction(kActionLeaveVehicle, kLeaveVehicleTime);
}

void Soldier::SetVehicleThrottle(float throttle) {
    if (action == kActionIdle && vehicleMode == kDriving && nearbyVehicle) VehicleSetThrottle(nearbyVehicle, throttle);
}

void Soldier::SetVehicleSteer(float steer) {
    if (action == kActionIdle && vehicleMode == kDriving && nearbyVehicle) VehicleSetSteer(nearbyVehicle, steer);
}

void Soldier::RestoreArmAnimation(bool restore) {
    // False takes both arm trees out of the animation; true puts them back together with the head.
    ModelNode* right = Bone("RUpperArm");
    ModelNode* left = Bone("LUpperArm");
    if (restore) {
        animation.IncludeBoneTree(right);
        animation.IncludeBoneTree(Bone("Head"));
        animation.IncludeBoneTree(left);
    } else {
        if (right) animation.ExcludeBoneTree(right);
        if (left) animation.ExcludeBoneTree(left);
    }
}
