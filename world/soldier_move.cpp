// A soldier's movement and look commands, and the run and strafe choice.
#include <algorithm>
#include <cmath>

#include "core/math/constants.h"
#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"

namespace {

constexpr float kMoveFade = 0.5f;
// Used with both signs: positive when a new move animation starts, negative when the soldier is
// told to stand.
constexpr float kWalkAcceleration = 100.0f;

// These are the four names PickMoveAnimation can return; a name added there has to be added here
// too.
bool IsMoveAnimation(const std::string& name) {
    return name == "run_f" || name == "run_b" || name == "strafe_l" || name == "strafe_r";
}

}  // namespace

// Chooses by the angle between heading and velocity, then scales the velocity in place, so
// sideways and backward moves are slower. The dot product is the cosine only when both vectors
// have unit length.
const char* PickMoveAnimation(const Vector3& heading, Vector3* velocity) {
    Vector3& v = *velocity;
    // Rounding can push the dot product of unit vectors just past 1, where acos returns NaN; the
    // clamp prevents that.
    const float angle = std::acos(std::max(-1.0f, std::min(1.0f, Vector3Dot(heading, v))));
    const float pi = 3.1415927f;
    float scale = 1.0f;
    const char* name;
    if (angle < 0.01f) {
        name = "run_f";
    } else if (angle > 3.1315928f) {
        name = "run_b";
        scale = 0.5f;
    } else if (std::fabs(angle - pi / 2.0f) < 0.01f) {
        // The sign of the cross product tells the sides apart: heading (1, 0, 0) with velocity (0,
        // 1, 0) gives cross 1 and strafe_r, while (0, -1, 0) gives strafe_l.
        const float cross = heading.x * v.y - heading.y * v.x;
        name = -cross > 0.0f ? "strafe_l" : "strafe_r";
        scale = 0.5f;
    } else if (angle <= kHalfPi) {
        // A forward diagonal: heading (1, 0, 0) and velocity (0.71, 0.71, 0) are about 0.79 apart,
        // so the velocity becomes roughly (0.53, 0.53, 0).
        name = "run_f";
        scale = 0.75f;
    } else {
        name = "run_b";
        scale = 0.5f;
    }
    v.x *= scale;
    v.y *= scale;
    v.z *= scale;
    return name;
}

void Soldier::SetMoveVelocity(const Vector3* velocity) {
    // The command is copied first because PickMoveAnimation scales its argument; the caller's
    // vector stays as it was.
    motion.walkDirection = *velocity;
    const Vector3& v = motion.walkDirection;
    // Standing is the sum of the components, not the length: a command
    // like (1, -1, 0) also stops the soldier.
    if (std::fabs(v.x + v.y + v.z) < 0.00001f) {
        if (!moveAnimation.empty()) animation.Stop(moveAnimation, kMoveFade);
        moveAnimation.clear();
        motion.walkAcceleration = -kWalkAcceleration;
        return;
    }
    // Clearing the name in the air makes the comparison below differ, so the chosen animation is
    // played afresh.
    if (!motion.onGround && !motion.onObject && !motion.nearGround && IsMoveAnimation(moveAnimation)) {
        animation.Stop(moveAnimation, kMoveFade);
        moveAnimation.clear();
    }
    const char* chosen = PickMoveAnimation(motion.heading, &motion.walkDirection);
    // An unchanged choice skips this block, so repeating a command does not restart the animation.
    if (moveAnimation != chosen) {
        if (!moveAnimation.empty()) animation.Stop(moveAnimation, kMoveFade);
        animation.Play(chosen, 0, 1.0f, 3, 1.0f, 1.0f);
        moveAnimation = chosen;
        motion.walkAcceleration = kWalkAcceleration;
    }
}

void Soldier::Jump(bool force) {
    if (!(motion.onGround || motion.onObject || motion.onSoldier || force)) return;
    const SoldierType* t = GetType();
    const float height = t ? t->jumpHeight : 0.0f;
    // Take-off speed for a wanted height, v = sqrt(2gh): height 1 with gravity factor 1 gives
    // about 4.43. Without a type the height is 0, and so is the speed.
    motion.velocity.z = std::sqrt(std::max(0.0f, 2.0f * 9.8f * height * motion.gravityFactor));
    motion.onGround = 0;
    motion.onObject = 0;
}

// Stores the wanted aim; immediate also moves the current aim, which GetAimPoint reads. The
// direction is not normalised here, so distance is a true length only for a unit vector.
void Soldier::SetTargetPoint(const Vector3* direction, float distance, bool immediate) {
    wantedAimDirection = *direction;
    aimDistance = distance;
    if (immediate) aimDirection = *direction;
}

// Height is dropped before normalising, so (3, 4, 5) faces (0.6, 0.8, 0).
void Soldier::SetFacing(const Vector3* direction, bool immediate) {
    Vector3 flat{direction->x, direction->y, 0.0f};
    // A straight-up direction has no facing; the last one stays.
    if (Vector3Length(flat) < MathEpsilon) return;
    Vector3Normalize(&flat);
    wantedHeading = flat;
    if (immediate) motion.heading = flat;
}

// The look direction runs from the head bone to the point. The point is stored even when the head
// is missing, but the directions then keep their last values.
void Soldier::AimAt(Vector3 point, bool immediate) {
    lookPoint = point;
    ModelNode* head = Bone("Head");
    if (!head) return;
    const Matrix4& m = head->GetWorldMatrix();
    Vector3 d{point.x - m.m[3], point.y - m.m[7], point.z - m.m[11]};
    if (Vector3Length(d) < MathEpsilon) return;
    Vector3Normalize(&d);
    wantedLookDirection = d;
    if (immediate) lookDirection = d;
}

// Sets wanted and current directions together, so no turn is left to catch up on. Yaw 0 faces (1,
// 0, 0), and a quarter turn faces (0, -1, 0) because y is negated.
void Soldier::SetYaw(float a) {
    motion.heading = Vector3{std::cos(a), -std::sin(a), 0.0f};
    wantedHeading = motion.heading;
    wantedAimDirection = motion.heading;
    aimDirection = motion.heading;
    aimDistance = 1000.0f;
    const Vector3& p = motion.position;
    AimAt(Vector3{p.x + 1000.0f * motion.heading.x, p.y + 1000.0f * motion.heading.y, p.z}, true);
    // The base class name is needed here; a plain SetYaw would call this method again without end.
    PositionedObject::SetYaw(a);
}

void Soldier::GetAimPoint(Vector3* out) const {
    const Vector3& p = motion.position;
    *out = Vector3{p.x + aimDirection.x * aimDistance, p.y + aimDirection.y * aimDistance,
                   p.z + aimDirection.z * aimDistance};
}
