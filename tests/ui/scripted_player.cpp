#include "scripted_player.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "gfx/camera/camera_pair.h"
#include "gfx/models/model_node.h"
#include "platform/fake/fake_input.h"
#include "world/game_camera.h"
#include "world/local_player.h"
#include "world/soldier.h"
#include "world/weapon.h"
#include "world/world.h"
#include "world/world_records.h"

namespace {

// Keys of the default bindings.
constexpr int kKeyAhead = 17;  // W
constexpr int kKeyBack = 31;   // S
constexpr int kKeyLeft = 30;   // A
constexpr int kKeyRight = 32;  // D
constexpr int kKeyJump = 57;   // Space
constexpr int kKeyReload = 19; // R
constexpr int kKeyNextWeapon = 15;  // Tab
constexpr int kKeyMelee = 33;  // F
constexpr int kLeftButton = 0;

constexpr int kPlayerSide = 0;
constexpr int kEnemySide = 1;
// How far the player opens fire, and how close he walks up to an enemy.
constexpr float kFireRange = 70.0f;
constexpr float kCloseIn = 14.0f;
// Nearer than this he backs off, and nearer still he strikes.
constexpr float kStandOff = 6.0f;
constexpr float kMeleeRange = 2.5f;
// Enemies this near are fought before parts are collected.
constexpr float kThreatRange = 40.0f;
// Aim is on target within this many radians.
constexpr float kAimTolerance = 0.04f;
constexpr float kPi = 3.14159265f;
constexpr float kChaseLimit = 12.0f;

float Wrap(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}

// The chest of a soldier, where a player aims; his feet plus a metre when
// his model has no chest.
Vector3 AimPoint(Soldier& s) {
    if (ModelNode* chest = s.model.GetRootNode() ? s.model.FindNode("Chest") : nullptr) {
        const Matrix4& m = chest->GetWorldMatrix();
        return Vector3{m.m[3], m.m[7], m.m[11]};
    }
    return Vector3{s.motion.position.x, s.motion.position.y, s.motion.position.z + 1.0f};
}

Soldier* NearestEnemy(World& world, const Vector3& from, float* distance) {
    Soldier* best = nullptr;
    *distance = std::numeric_limits<float>::max();
    const std::vector<Soldier*>* enemies = world.GetSideSoldiers(kEnemySide);
    if (!enemies) return nullptr;
    for (Soldier* s : *enemies) {
        if (!s->IsAlive()) continue;
        const float d = Vector3Distance(s->motion.position, from);
        if (d < *distance) {
            *distance = d;
            best = s;
        }
    }
    return best;
}

// The nearest part lying on the ground that the player can take (one he
// lacks, cooled down, not given up on), or null.
LooseBodyPart* NearestUsablePart(World& world, Soldier& player, const std::set<const LooseBodyPart*>& skipped) {
    LooseBodyPart* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (LooseBodyPart* part : world.groundParts) {
        if (!part->node || part->burnTime > 0.0f || skipped.count(part) != 0) continue;
        if (player.CanPickUpBodyPart(part->node->name) == 0) continue;
        const float d = Vector3Distance(part->body.position, player.motion.position);
        if (d < bestDistance) {
            bestDistance = d;
            best = part;
        }
    }
    return best;
}

// Pixels of look movement that turn the view by the angle (the response is
// quadratic in the movement).
int LookPixels(float angle, float perPixelSquared) {
    const float pixels = std::sqrt(std::fabs(angle) / perPixelSquared);
    const int whole = static_cast<int>(std::min(pixels, 400.0f) + 0.5f);
    return angle > 0.0f ? -whole : whole;
}

}  // namespace

void ScriptedPlayer::ReleaseAll() {
    FakeInputReleaseAllKeys();
    FakeInputSetMouseButton(0, false);
    FakeInputSetMouseButton(1, false);
}

void ScriptedPlayer::AnswerDialogue(World& world) {
    // A key goes down in one frame and up in the next: each press ends a
    // waiting line.
    FakeInputSetKey(kKeyReload, world.dialogue.IsWaitingForKey() && frame % 2 == 0);
}

ScriptedPlayer::Intent ScriptedPlayer::Decide(World& world, Soldier& player) {
    Intent intent;
    const Vector3& at = player.motion.position;
    float enemyDistance = 0.0f;
    Soldier* enemy = NearestEnemy(world, at, &enemyDistance);
    const auto engage = [&](bool walkUp) {
        intent.hasLook = true;
        intent.look = AimPoint(*enemy);
        intent.fire = enemyDistance < kFireRange;
        intent.melee = enemyDistance < kMeleeRange;
        if (walkUp && enemyDistance > kCloseIn) {
            intent.hasWalk = true;
            intent.walk = enemy->motion.position;
        } else if (enemyDistance < kStandOff) {
            // Too close to shoot: step back from him.
            const Vector3& e = enemy->motion.position;
            float dx = at.x - e.x, dy = at.y - e.y;
            const float d = std::max(std::hypot(dx, dy), 0.01f);
            intent.hasWalk = true;
            intent.walk = Vector3{at.x + dx / d * kStandOff, at.y + dy / d * kStandOff, at.z};
        }
    };
    switch (goal) {
    case Goal::ClearEnemies:
        if (enemy) engage(true);
        break;
    case Goal::RaiseArmy: {
        LooseBodyPart* part = NearestUsablePart(world, player, unreachable);
        // A part chased for long lies where he cannot get: he leaves it.
        if (part != chased) {
            chased = part;
            chaseTime = 0.0f;
        } else if (part && (chaseTime += lastDt) > kChaseLimit) {
            unreachable.insert(part);
        }
        if (enemy && (enemyDistance < kThreatRange || !part)) {
            engage(true);
        } else if (part) {
            intent.hasWalk = true;
            intent.walk = part->body.position;
        }
        break;
    }
    case Goal::ReachArea:
        intent.hasWalk = true;
        intent.walk = area;
        if (enemy && enemyDistance < kFireRange) engage(false);
        break;
    }
    if (!intent.hasLook && intent.hasWalk) {
        intent.hasLook = true;
        intent.look = Vector3{intent.walk.x, intent.walk.y, at.z + 1.5f};
    }
    return intent;
}

void ScriptedPlayer::Steer(const Intent& intent, Soldier& player, const CameraPair& cameras, float dt) {
    const SmoothCamera* camera = cameras.GetCamera(0);
    if (!camera) return;
    const Vector3 eye = *camera->GetPosition();
    const Vector3 target = *camera->GetTarget();
    Vector3 view{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    const float viewYaw = std::atan2(view.y, view.x);
    const float viewPitch = std::atan2(view.z, std::hypot(view.x, view.y));

    // Look: the mouse turns the view onto the point.
    float yawError = 0.0f, pitchError = 0.0f;
    if (intent.hasLook) {
        const Vector3 to{intent.look.x - eye.x, intent.look.y - eye.y, intent.look.z - eye.z};
        yawError = Wrap(std::atan2(to.y, to.x) - viewYaw);
        pitchError = std::atan2(to.z, std::hypot(to.x, to.y)) - viewPitch;
    }
    const float perPixelSquared = g_GameCamera.viewMode == kViewFirstPerson ? 0.05f * 0.00075f : 0.08f * 0.00025f;
    FakeInputMoveMouse(LookPixels(yawError, perPixelSquared), LookPixels(pitchError, perPixelSquared));

    // Fire once the aim is on the target.
    const bool onTarget = std::fabs(yawError) < kAimTolerance && std::fabs(pitchError) < 2.0f * kAimTolerance;
    const bool fire = intent.fire && onTarget;
    FakeInputSetMouseButton(kLeftButton, fire);
    FakeInputSetKey(kKeyMelee, intent.melee && frame % 15 == 0);
    if (fire) secondsFiring += dt;
    // An empty weapon with nothing left to load is changed for the next.
    const Weapon* weapon = player.GetCurrentWeapon();
    FakeInputSetKey(kKeyNextWeapon, weapon && weapon->clip == 0 && weapon->reserve == 0 && frame % 20 == 0);

    // Walk: the movement keys nearest the direction of the point, as seen
    // from the view's heading.
    bool keys[4] = {false, false, false, false};  // ahead, back, left, right
    if (intent.hasWalk) {
        const Vector3& p = player.motion.position;
        Vector3 wish{intent.walk.x - p.x, intent.walk.y - p.y, 0.0f};
        const float length = std::hypot(wish.x, wish.y);
        if (length > 0.5f) {
            wish = Vector3{wish.x / length, wish.y / length, 0.0f};
            const float h = std::hypot(view.x, view.y);
            const Vector3 ahead = h > 0.0f ? Vector3{view.x / h, view.y / h, 0.0f} : Vector3{1.0f, 0.0f, 0.0f};
            const Vector3 side{ahead.y, -ahead.x, 0.0f};  // where the "left" action walks
            const float along = wish.x * ahead.x + wish.y * ahead.y;
            const float across = wish.x * side.x + wish.y * side.y;
            keys[0] = along > 0.38f;
            keys[1] = along < -0.38f;
            keys[2] = across > 0.38f;
            keys[3] = across < -0.38f;
        }
        // Stuck against something: jump and step aside for a while.
        checkTimer += dt;
        if (checkTimer > 1.5f) {
            if (Vector3Distance(lastCheck, p) < 1.0f && unstickTimer <= 0.0f) {
                unstickTimer = 1.0f;
                unstickSide = -unstickSide;
            }
            lastCheck = p;
            checkTimer = 0.0f;
        }
    }
    bool jump = false;
    if (unstickTimer > 0.0f) {
        unstickTimer -= dt;
        keys[2] = unstickSide > 0;
        keys[3] = unstickSide < 0;
        jump = frame % 10 == 0;
    }
    FakeInputSetKey(kKeyAhead, keys[0]);
    FakeInputSetKey(kKeyBack, keys[1]);
    FakeInputSetKey(kKeyLeft, keys[2]);
    FakeInputSetKey(kKeyRight, keys[3]);
    FakeInputSetKey(kKeyJump, jump);
}

void ScriptedPlayer::Drive(World& world, const CameraPair& cameras, float dt) {
    ++frame;
    lastDt = dt;
    Soldier* player = world.GetLocalPlayer();
    if (!player || !player->IsAlive() || !g_PlayerControlEnabled) {
        ReleaseAll();
        AnswerDialogue(world);
        return;
    }
    AnswerDialogue(world);
    Steer(Decide(world, *player), *player, cameras, dt);
}
