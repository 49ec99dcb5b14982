// A soldier's two steps of the frame: the think step (pickups, turning,
// health, the action timer, animation, dust) and the update step that
// places the model and bends arms, chest and head toward the aim.
#include <algorithm>
#include <cmath>

#include "core/helpers/orientation.h"
#include "core/math/constants.h"
#include "core/math/matrix.h"
#include "core/math/random.h"
#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "physics/hit_record.h"
#include "scene/terrain_tests.h"
#include "scene/visibility_updater.h"
#include "world/local_player.h"
#include "world/soldier.h"
#include "world/soldier_links.h"
#include "world/world.h"

namespace {

constexpr float kBodyTurnRate = 3.0f;  // radians per second
constexpr float kLookTurnRate = 8.0f;
// cos(0.05 degrees)
constexpr float kAlreadyFacingDot = 0.9999996f;

// Turns the unit direction toward target by the limited step.
void TurnToward(Vector3* direction, const Vector3& target, float rate, float dt) {
    // Already there (within a twentieth of a degree): most soldiers on
    // most frames. The turn's trigonometry was a large share of the frame.
    const float length = Vector3Length(target);
    if (length > MathEpsilon && std::isfinite(length)) {
        const Vector3 unit{target.x / length, target.y / length, target.z / length};
        if (direction->x * unit.x + direction->y * unit.y + direction->z * unit.z > kAlreadyFacingDot) {
            *direction = unit;
            return;
        }
    }
    Matrix4 turn;
    Matrix4RotateToward(&turn, rate, *direction, target, dt);
    Vector3 turned;
    Matrix4TransformPoint(&turned, turn, *direction);
    // A turned vector of no length, or with a NaN or infinity in it, is dropped and the old
    // direction stays; one such value would otherwise be carried into the frames that follow.
    if (Vector3Length(turned) > MathEpsilon && std::isfinite(turned.x + turned.y + turned.z)) {
        Vector3Normalize(&turned);
        *direction = turned;
    }
}

// Matrices hold their rows one after another with the translation in the fourth column: elements
// 3, 7 and 11.
Vector3 Translation(const Matrix4& m) { return Vector3{m.m[3], m.m[7], m.m[11]}; }

// The rotation part of m applied to v.
Vector3 Rotate(const Matrix4& m, const Vector3& v) {
    return Vector3{m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z, m.m[4] * v.x + m.m[5] * v.y + m.m[6] * v.z,
                   m.m[8] * v.x + m.m[9] * v.y + m.m[10] * v.z};
}

Vector3 RandomDirection() {
    Vector3 d{RandomUnit() - 0.5f, RandomUnit() - 0.5f, RandomUnit() - 0.5f};
    if (Vector3Length(d) < MathEpsilon) return Vector3{0.0f, 0.0f, 1.0f};
    return *Vector3Normalize(&d);
}

}  // namespace

void Soldier::Think(float dt) {
    TouchStep();
    TurnToward(&aimDirection, wantedAimDirection, kBodyTurnRate, dt);
    TurnToward(&motion.heading, wantedHeading, kBodyTurnRate, dt);
    // The heading stays level: any tilt the turn put in is removed and the length made 1 again,
    // since Update places the model by it and measures the arm, chest and head angles from it.
    motion.heading.z = 0.0f;
    if (Vector3Length(motion.heading) > MathEpsilon) Vector3Normalize(&motion.heading);
    TurnToward(&lookDirection, wantedLookDirection, kLookTurnRate, dt);
    UpdateHealthAndFlashes(dt);
    if (actionTimer > 0.0f) actionTimer = std::max(0.0f, actionTimer - dt);
    // The subtraction stops at exactly 0, so this equality holds on the frame the timer runs out.
    // An action started with a time of 0 ends here too.
    if (actionTimer == 0.0f && action != kActionIdle) EndAction();

    bool animate = world && world->GetLocalPlayer() == this;
    VisibilityUpdater* view = world ? world->GetVisibilityUpdater() : nullptr;
    // The local player is animated whether in view or not, and so is everyone when there is no
    // visibility updater. Otherwise only a test result of 1 skips the animation.
    if (!animate) animate = !view || view->TestSphere(collision.GetSphere()) != 1;
    if (animate) animation.Update(dt);

    CountDownScrapTimer(dt);
    // What the bots mark for a frame (evading) lasts to this step.
    SoldierThoughtBots(world, this);
    KickUpDust(dt);
}

void Soldier::CountDownScrapTimer(float dt) {
    if (!(scrapTimer > 0.0f) || !IsAlive()) return;
    scrapTimer -= dt;
    if (scrapTimer < 0.0f) {
        scrapTimer = 0.0f;
        // The set is looked at only when the time is up; if it is incomplete then, the timer stays
        // at 0 and nothing is built.
        if (HasFullBodyPartSet()) BuildScrapSoldier();
    }
}

void Soldier::KickUpDust(float dt) {
    if (!(dt > 0.0f) || !IsAlive() || !motion.onGround || !(std::fabs(motion.walkSpeed) > 0.01f) || !world) return;
    for (const char* name : {"RLowerLeg", "LLowerLeg"}) {
        ModelNode* leg = Bone(name);
        if (!leg) continue;
        const Matrix4& m = leg->GetWorldMatrix();
        const Vector3 knee = Translation(m);
        const Vector3 down = Rotate(m, Vector3{0.0f, -1.0f, 0.0f});
        // The shin reaches 0.8 along the bone's own negative y axis; a puff rises only where this
        // segment meets the terrain.
        const LineSegment shin{knee, Vector3{knee.x + 0.8f * down.x, knee.y + 0.8f * down.y, knee.z + 0.8f * down.z}};
        HitRecord hit;
        if (!IntersectSegmentTerrain(shin, world->terrain, &hit, 0)) continue;
        const Vector3 r = RandomDirection();
        // Sideways drift is at most 0.05 either way, while the upward part runs from 0 to 0.1: r.z
        // = -1 gives 0.1 * (0.5 - 0.5) = 0 and r.z = 1 gives 0.1.
        const Vector3 velocity{0.1f * 0.5f * r.x, 0.1f * 0.5f * r.y, 0.1f * (0.5f + 0.5f * r.z)};
        world->particles.AddSmokePuff(hit.point, velocity, Vector3{1.0f, 1.0f, 1.0f}, 0.2f * RandomUnit());
    }
}

// The order of steps matters. The model is placed first because the bending steps read bone world
// matrices; the arm and chest are bent before HoldWeapon puts the gun at the forearm, and shots
// are spawned after that because their start is taken from the gun's transform.
void Soldier::Update(float dt) {
    // The model goes where the soldier (or its driver's seat) is.
    Matrix4 placed;
    if (vehicleMode == kDriving && nearbyVehicle) {
        Vehicle* vehicle = nearbyVehicle;
        motion.heading = VehicleHeading(vehicle);
        if (VehicleDriverMatrix(vehicle, &placed)) {
            motion.position = Translation(placed);
        } else {
            Matrix4FromDirection(&placed, motion.heading);
            const Vector3 at = VehiclePosition(vehicle);
            placed.m[3] = at.x;
            placed.m[7] = at.y;
            placed.m[11] = at.z;
        }
    } else {
        Matrix4FromDirection(&placed, motion.heading);
        placed.m[3] = motion.position.x;
        placed.m[7] = motion.position.y;
        placed.m[11] = motion.position.z;
    }
    {
        // The visibility thread reads the sphere under the world lock.
        ScopedLock hold(world ? &world->lock : nullptr);
        SetTransform(&placed);
        collision.UpdateBoundingSphere();
    }
    motion.pendingIntegration = 1;

    AimRightArm();
    TwistUpperBody();
    HoldWeapon();
    UpdateWeapons(dt);
    SpawnRequestedShots();
    TurnHead();
}

// Turns the fire pose by the rotation that carries the heading onto the aim. Both are first
// brought into the upper arm's own axes, so the bend can be multiplied onto the bone's local
// rotation.
void Soldier::AimRightArm() {
    ModelNode* arm = Bone("RUpperArm");
    ModelNode* chest = Bone("Chest");
    if (!arm || !chest || !animation.IsPlaying("fire")) return;
    Vector3 target;
    GetAimPoint(&target);
    const Vector3 shoulder = Translation(chest->GetWorldMatrix());
    // The aim is taken from a point 0.3 above the chest bone, not from the arm itself.
    Vector3 aim{target.x - shoulder.x, target.y - shoulder.y, target.z - (shoulder.z + 0.3f)};
    if (Vector3Length(aim) < MathEpsilon) return;
    Vector3Normalize(&aim);
    Matrix3 armWorld, inverse;
    Matrix3FromMatrix4(&armWorld, arm->GetWorldMatrix());
    Matrix3Inverse(&inverse, armWorld);
    Vector3 heading, aimLocal;
    Matrix3TransformVector(&heading, inverse, motion.heading);
    Matrix3TransformVector(&aimLocal, inverse, aim);
    Vector3 axis;
    Vector3Cross(&axis, heading, aimLocal);
    const float angle = Vector3AngleBetween(heading, aimLocal);
    // Parallel or opposite directions give no usable axis, so the animated pose is left as it is.
    if (!(Vector3Length(axis) > 0.001f) || !(angle > 0.001f)) return;
    Matrix3 bend, bent;
    Matrix3FromAxisAngle(&bend, axis, angle);
    Matrix3Multiply(&bent, arm->rotation, bend);
    arm->SetRotation(bent, false);
}

// Needs a fire, melee or throw animation together with a strafe; in other cases the chest keeps
// its animated rotation. With a = 0.6 the twist is 0.2 strafing right and -1.0 strafing left. It
// replaces the chest's rotation instead of adding to it.
void Soldier::TwistUpperBody() {
    ModelNode* hip = Bone("Hip");
    ModelNode* chest = Bone("Chest");
    if (!hip || !chest) return;
    if (!animation.IsPlaying("fire") && !animation.IsPlaying("melee") && !animation.IsPlaying("throw_g")) return;
    const Matrix4& h = hip->GetWorldMatrix();
    const Vector3 back{-h.m[0], -h.m[4], -h.m[8]};
    const float a = Vector3AngleBetween(back, motion.heading);
    float twist;
    if (animation.IsPlaying("strafe_r"))
        twist = a - 0.4f;
    else if (animation.IsPlaying("strafe_l"))
        twist = -a - 0.4f;
    else
        return;
    Matrix3 turn;
    Matrix3FromAxisAngle(&turn, Vector3{0.0f, 0.0f, 1.0f}, twist);
    chest->SetRotation(turn, false);
}

void Soldier::TurnHead() {
    ModelNode* head = Bone("Head");
    if (!head) return;
    Vector3 flat{lookDirection.x, lookDirection.y, 0.0f};
    // Looking straight up or down leaves no level part to take a yaw from.
    if (Vector3Length(flat) < MathEpsilon) return;
    Vector3Normalize(&flat);
    // The neck turns a quarter circle at most: a look straight behind, 180 degrees away, becomes
    // 90. The angle has no sign, so the cross product below supplies the side.
    float yaw = std::min(Vector3AngleBetween(motion.heading, flat), kHalfPi);
    if (Vector3CrossXY(motion.heading, flat) < 0.0f) yaw = -yaw;
    float pitch = Vector3AngleBetween(flat, lookDirection);
    if (lookDirection.z > 0.0f) pitch = -pitch;
    Matrix3 turn{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    if (std::fabs(yaw) > 0.00001f) Matrix3FromAxisAngle(&turn, Vector3{0.0f, 1.0f, 0.0f}, yaw);
    if (std::fabs(pitch) > 0.00001f) {
        Matrix3 nod, both;
        Matrix3FromAxisAngle(&nod, Vector3{0.0f, 0.0f, 1.0f}, pitch);
        Matrix3Multiply(&both, turn, nod);
        turn = both;
    }
    head->SetRotation(turn, false);
}
