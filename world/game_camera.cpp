// The game camera's frame: death view, player control and the camera goal.
#include "world/game_camera.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/debug/debug_pane.h"
#include "core/input/control_bindings.h"
#include "core/input/mouse.h"
#include "core/math/constants.h"
#include "core/math/random.h"
#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "gfx/camera/camera_pair.h"
#include "platform/renderer.h"
#include "scene/particles/view_basis.h"
#include "world/game_camera_links.h"
#include "world/local_player.h"
#include "world/mission_link.h"
#include "world/player_body.h"
#include "world/world.h"

// Its constructor runs Reset during static initialisation, when no camera pair is set yet, so the
// camera placement there is skipped until a later Reset.
GameCamera g_GameCamera;

namespace {

// Look response: turn = delta x |delta| x q x k.
constexpr float kLookFirstPersonK = 0.00075f, kLookThirdPersonK = 0.00025f;
constexpr float kLookFirstPersonQ = 0.05f, kLookThirdPersonQ = 0.08f;
// Just under 30 degrees here and 60 in first person. A view inside these limits keeps a horizontal
// part, which movement, steering and the camera goal are built on.
constexpr float kPitchLimitThird = kPi / 6.0f - 0.01f;
constexpr float kPitchLimitFirst = kPi / 3.0f - 0.01f;
constexpr float kFarDistance = 10000.0f;
constexpr float kAimMinDistance = 2.0f;
constexpr float kStepInterval = 0.3f;
constexpr float kCameraFollowRate = 8.0f;
// So fast that any step covers the whole way: even in a millisecond it allows 80000 units.
constexpr float kCameraInstant = 8e7f;

// The unit horizontal part; (1, 0, 0) for a vertical vector.
Vector3 Horizontal(const Vector3& v) {
    // The fallback matters for a view or heading straight up or down, which would otherwise give
    // callers a zero direction.
    const Vector3 h{v.x, v.y, 0.0f};
    return Length(h) > 0.0f ? UnitOrSelf(h) : Vector3{1.0f, 0.0f, 0.0f};
}

}  // namespace

// --- Camera maths ----------------------------------------------------------------

Vector3 TurnViewDirection(const Vector3& view, float dx, float dy, bool firstPerson) {
    const float k = firstPerson ? kLookFirstPersonK : kLookThirdPersonK;
    const float q = firstPerson ? kLookFirstPersonQ : kLookThirdPersonQ;
    const float limit = firstPerson ? kPitchLimitFirst : kPitchLimitThird;
    const Vector3 f = UnitOrSelf(view);
    const float horizontal = std::sqrt(f.x * f.x + f.y * f.y);
    const float yaw = horizontal > 0.0f ? std::atan2(f.y, f.x) : 0.0f;
    const float pitch = std::atan2(f.z, horizontal);
    // Multiplying the delta by its own size keeps the sign but makes the response quadratic, so
    // small movements stay fine and flicks turn fast. In first person 10 pixels give 10 x 10 x
    // 0.05 x 0.00075 = 0.00375 radians, and 20 pixels give four times that. A positive dx lowers
    // the yaw, and a positive dy lowers the pitch.
    const float turned = yaw - dx * std::fabs(dx) * q * k;
    const float pitched = std::clamp(pitch - dy * std::fabs(dy) * q * k, -limit, limit);
    return {std::cos(pitched) * std::cos(turned), std::cos(pitched) * std::sin(turned), std::sin(pitched)};
}

// The clamps keep a flick from throwing the weapon across the screen: a delta of 10 on both axes
// gives 3 sideways but only 1 upward.
void LookSwayAmounts(float dx, float dy, float* sideAmount, float* upAmount) {
    *sideAmount = std::clamp(dx, -6.0f, 6.0f) * 0.5f;
    *upAmount = std::clamp(dy, -2.0f, 2.0f) * 0.5f;
}

// Starts from a point behind the player along the horizontal view, then bends it by the view's
// vertical part nz, from -1 straight down to 1 straight up. The view must be a unit vector for the
// blend weights below to stay between 0 and 1.
Vector3 CameraGoal(const Vector3& player, const Vector3& view, CameraStance stance) {
    float distance = 6.0f, height = 2.7f;
    if (stance == CameraStance::Driving) {
        distance = 9.0f;
        height = 3.7f;
    } else if (stance == CameraStance::FirstPerson) {
        distance = 1.5f;
        height = 2.35f;
    }
    const Vector3 h = Horizontal(view);
    Vector3 goal = Add(Sub(player, Mul(h, distance)), Vector3{0.0f, 0.0f, height});
    const float nz = view.z;
    if (stance == CameraStance::FirstPerson) {
        // Lowers the eye by the full 0.35 when looking level or up, giving a height of 2.0, and by
        // less the further the view drops: nz = -0.5 lowers it by 0.175.
        goal.z -= nz >= 0.0f ? 0.35f : (1.0f + nz) * 0.35f;
    } else if (stance == CameraStance::OnFoot) {
        if (nz > 0.0f) {
            // Looking up slides the camera down and in toward a point 2 below the player's
            // position. At nz = 0.5 it ends 3 units behind and 0.35 above, instead of 6 and 2.7.
            goal = Add(Mul(goal, 1.0f - nz), Mul(Sub(player, Vector3{0.0f, 0.0f, 2.0f}), nz));
        } else {
            // Looking straight down puts the camera 8 units higher, over the player.
            const float w = nz * nz;
            const Vector3 over = Add(Add(goal, Mul(h, 6.0f)), Vector3{0.0f, 0.0f, 8.0f});
            // The squared weight makes the rise gentle near level: at nz = -0.5 the weight is
            // 0.25, so the camera sits 4.5 behind and 4.7 above.
            goal = Add(Mul(goal, 1.0f - w), Mul(over, w));
        }
    }
    return goal;
}

float SteerFromView(const Vector3& vehicleHeading, const Vector3& view) {
    const Vector3 a = Horizontal(vehicleHeading);
    const Vector3 b = Horizontal(view);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    const float cosine = std::clamp(a.x * b.x + a.y * b.y, -1.0f, 1.0f);
    float s = std::min(std::acos(cosine) / (kPi / 4.0f), 1.0f);
    // The sign of the cross product's z tells the side: positive when the view lies
    // counter-clockwise from the heading, seen from above.
    if (a.x * b.y - a.y * b.x < 0.0f) s = -s;
    // Damps small angles so the vehicle holds its course when the view is roughly ahead. Full
    // steer comes at 45 degrees: 22.5 degrees steers 0.5, while 9 degrees gives 0.2 and is cut to
    // 0.02.
    if (std::fabs(s) < 0.3f) s *= 0.1f;
    return s;
}

// Each spring is pulled toward zero offset by its stiffness and slowed by its damping. A pending
// impulse acts as a force for this one step and is then cleared, so its effect scales with dt: a
// recoil of 200 on a resting third spring at dt 0.02 gives a velocity of 4 and an offset of 0.08.
Vector3 StepWeaponSprings(WeaponSprings* springs, const Vector3& rest, float dt) {
    static const float kStiffness[3] = {1.0f, 500.0f, 10.0f};
    static const float kDamping[3] = {0.5f, 9.5f, 5.5f};
    constexpr float kReach = 0.3f;
    Vector3 w = rest;
    for (int i = 0; i < 3; ++i) {
        Vector3& offset = springs->offset[i];
        Vector3& velocity = springs->velocity[i];
        const Vector3 force =
            Sub(Sub(springs->impulse[i], Mul(offset, kStiffness[i])), Mul(velocity, kDamping[i]));
        // Velocity is updated before the offset and the new value moves the spring, which is
        // steadier for the stiff middle spring than using the old one.
        velocity = Add(velocity, Mul(force, dt));
        Vector3 step = Mul(velocity, dt);
        const float offsetLength = Length(offset), stepLength = Length(step);
        // The spring never overshoots its rest in one step.
        if (offsetLength > 0.001f && stepLength > offsetLength) {
            step = Mul(step, offsetLength / stepLength);
            velocity = Vector3{0.0f, 0.0f, 0.0f};
        }
        offset = Add(offset, step);
        springs->impulse[i] = Vector3{0.0f, 0.0f, 0.0f};
        w = Add(w, offset);
        const Vector3 d = Sub(w, rest);
        const float l = Length(d);
        // Only the returned point is pulled back. The spring keeps its full offset, and the next
        // spring adds to the already limited point.
        if (l > kReach) w = Add(rest, Mul(d, kReach / l));
    }
    return w;
}

// --- GameCamera ------------------------------------------------------------------

GameCamera::GameCamera() { Reset(); }

// Drops the player, the HUD and any death view, so SetHud and SetLocalPlayer must be called again
// afterwards. The world and the camera pair stay linked.
void GameCamera::Reset() {
    playerControl = true;
    g_PlayerControlEnabled = true;
    viewSwitching = false;
    switchTimer = 0.0f;
    grenadeHold = 0.0f;
    stepTimer = 0.0f;
    stepSide = 1.0f;
    deathTimer = 0.0f;
    deathViewActive = false;
    gameOver = false;
    target = nullptr;
    g_LocalPlayer = nullptr;
    hud = nullptr;
    pointed = nullptr;
    viewMode = kViewThirdPerson;
    deathPosition = Vector3{0.0f, 0.0f, 0.0f};
    deathHeading = Vector3{1.0f, 0.0f, 0.0f};
    springs = WeaponSprings{};
    lastIntents = PlayerIntents{};
    if (cameras) {
        Camera* camera = cameras->GetCamera(0);
        camera->SetPosition(Vector3{10.0f, 0.0f, 1.0f}, true);
        camera->SetTarget(Vector3{0.0f, 0.0f, 1.0f}, true);
        camera->SetUp(Vector3{0.0f, 0.0f, 1.0f}, true);
    }
}

// The old soldier's flag is cleared before the new one's is set, so passing the current player
// again leaves him flagged. The squads choose their leaders last, once target and g_LocalPlayer
// already name the new player. Null leaves no local player.
void GameCamera::SetLocalPlayer(Soldier* soldier) {
    Soldier* old = target;
    if (std::unique_ptr<PlayerBody> body = MakePlayerBody(old)) body->SetPlayerFlag(false);
    if (std::unique_ptr<PlayerBody> body = MakePlayerBody(soldier)) body->SetPlayerFlag(true);
    target = soldier;
    g_LocalPlayer = soldier;
    if (soldier) ChooseSquadLeaderOf(soldier);
    if (old && old != soldier) ChooseSquadLeaderOf(old);
}

// Freezes or frees only the current target. While control is off, Update skips both the control
// step and the check that starts the death view.
void GameCamera::SetPlayerControl(bool on) {
    playerControl = on;
    g_PlayerControlEnabled = on;
    if (std::unique_ptr<PlayerBody> body = MakePlayerBody(target)) body->SetFrozen(!on);
}

// Amounts below 20 count as 20, so 5 adds 0.2 and 150 adds 1.5. Shakes add up.
void GameCamera::AddShake(int amount, const Vector3*) { shake += static_cast<float>(std::max(amount, 20)) * 0.01f; }

void GameCamera::AddSpringImpulse(int index, const Vector3* impulse) {
    if (index < 0 || index > 2 || !impulse) return;
    springs.impulse[index] = Add(springs.impulse[index], *impulse);
}

// Clears only the impulses still waiting. Offsets and velocities stay, so a swinging weapon
// settles instead of jumping.
void GameCamera::ResetSprings() {
    for (Vector3& impulse : springs.impulse) impulse = Vector3{0.0f, 0.0f, 0.0f};
}

void GameCamera::SetBodyHidden(bool hidden) {
    if (std::unique_ptr<PlayerBody> body = MakePlayerBody(target)) body->SetModelHidden(hidden);
}

// A running death timer takes the whole frame, so no input reaches a soldier until UpdateDeathView
// has found a new one. The death view starts only from a timer of exactly 0.
void GameCamera::Update(float dt) {
    AdvanceDialogue();
    if (deathTimer > 0.0f) {
        deathViewActive = true;
        UpdateDeathView(dt);
        return;
    }
    if (target && playerControl) {
        deathViewActive = false;
        if (std::unique_ptr<PlayerBody> body = MakePlayerBody(target)) {
            if (body->GetHealth() > 0.0f)
                ControlStep(*body, SampleControlFrame(g_ControlBindings), dt);
            else if (deathTimer == 0.0f)
                StartDeathView(*body);
        }
    }
    if (std::unique_ptr<PlayerBody> body = MakePlayerBody(target))
        DebugPane::SetHookVector3(body->GetPosition(), "playerpos");
}

void GameCamera::AdvanceDialogue() {
    if (!world || !world->dialogue.IsWaitingForKey()) return;
    if (g_ControlBindings.IsAnyActionPressed() && !g_ControlBindings.IsActionPressed(kControlPause))
        world->SkipDialogueLine();
}

// Makes the model visible again, since first person may have hidden it, and copies position and
// heading because the target is let go here. The soldier taken over next therefore starts in third
// person.
void GameCamera::StartDeathView(PlayerBody& body) {
    deathTimer = kDeathViewTime;
    deathPosition = body.GetPosition();
    deathHeading = body.GetHeading();
    body.SetModelHidden(false);
    body.SetPlayerFlag(false);
    target = nullptr;
    g_LocalPlayer = nullptr;
    viewMode = kViewThirdPerson;
}

void GameCamera::UpdateDeathView(float dt) {
    if (cameras) {
        Camera* camera = cameras->GetCamera(0);
        // Hovers 40 units back along the fallen soldier's heading and 30 up, which is 50 units
        // from the place he fell.
        camera->SetPosition(Add(Sub(deathPosition, Mul(deathHeading, 40.0f)), Vector3{0.0f, 0.0f, 30.0f}), false);
        camera->SetTarget(deathPosition, true);
    }
    deathTimer -= dt;
    if (deathTimer > 0.0f) return;
    if (Soldier* next = FindTakeoverSoldier(world, deathPosition)) {
        SetLocalPlayer(next);
        std::unique_ptr<PlayerBody> body = MakePlayerBody(next);
        if (cameras && body) {
            Camera* camera = cameras->GetCamera(0);
            // FollowAndAim reads the view direction from the camera's position and target, so this
            // makes the first controlled frame look where the new soldier is heading.
            camera->SetTarget(Add(*camera->GetPosition(), Mul(body->GetHeading(), 1000.0f)), true);
        }
        // The countdown usually ends below 0, and Update would not start the next death view from
        // a negative value.
        deathTimer = 0.0f;
        return;
    }
    const bool objective = world && world->descriptor.gameType == kGameTypeObjective;
    // Without a HUD the mission counts as not complete. After game over the timer stays at or
    // below 0 and the target is null, so the search ends; otherwise it repeats every second.
    if (objective && !(hud && hud->IsMissionComplete())) {
        gameOver = true;
    } else {
        deathTimer = kTakeoverRetry;
    }
}

void GameCamera::ControlStep(PlayerBody& body, const ControlFrame& frame, float dt) {
    // Must come first: it sets the view that Move walks along and the pointed soldier that the
    // ally test and TakeOver use.
    FollowAndAim(body, frame);
    ControlContext context;
    context.driving = body.IsDriving();
    context.onFoot = body.IsOnFoot();
    context.vehicleInReach = body.HasVehicleInReach();
    context.weaponInReach = body.HasWeaponInReach();
    context.hasWeapon = body.HasCurrentWeapon();
    context.holdsBodyPart = body.HoldsBodyPart();
    context.pointedIsAlly = pointed && SoldierSideOf(pointed) == body.GetSide();
    const PlayerIntents intents = MapPlayerIntents(frame, context, dt, &grenadeHold);
    lastIntents = intents;
    Move(body, intents, dt);
    Act(body, intents);
    TakeOver(body, intents);
    ToggleView(body, intents, dt);
}

void GameCamera::FollowAndAim(PlayerBody& body, const ControlFrame& frame) {
    const bool firstPerson = viewMode == kViewFirstPerson;
    Camera* camera = cameras ? cameras->GetCamera(0) : nullptr;
    const Vector3 eye = camera ? *camera->GetPosition() : body.GetPosition();
    const Vector3 f = camera ? UnitOrSelf(Sub(*camera->GetTarget(), eye)) : m_view;
    m_view = TurnViewDirection(f, frame.lookDx, frame.lookDy, firstPerson);
    float sideAmount = 0.0f, upAmount = 0.0f;
    LookSwayAmounts(frame.lookDx, frame.lookDy, &sideAmount, &upAmount);
    // Sway is added in third person too, although only UpdateWeaponView uses it up.
    springs.impulse[2] = Add(springs.impulse[2], Add(Mul(*GetViewSide(), sideAmount), Mul(*GetViewUp(), upAmount)));
    m_far = Add(eye, Mul(m_view, kFarDistance));

    const Vector3 player = body.GetPosition();
    if (!body.IsDriving()) {
        pointed = nullptr;
        Vector3 hit;
        Soldier* soldierHit = nullptr;
        Vector3 aim = m_far;
        if (CastAimRay(world, eye, m_far, target, &hit, &soldierHit)) {
            pointed = soldierHit;
            // A hit within 2 units of the player would turn him sharply toward something beside
            // him, so he aims at the far point instead. The soldier hit still counts as pointed
            // at.
            if (std::sqrt(Vector3DistanceSquared(hit, player)) > kAimMinDistance) aim = hit;
        }
        const Vector3 toAim = Sub(aim, player);
        body.SetFacing(toAim);
        body.SetTargetPoint(UnitOrSelf(toAim), Length(toAim));
        body.AimAt(aim);
    } else {
        body.SetVehicleSteer(SteerFromView(body.GetVehicleHeading(), m_view));
        body.SetTargetPoint(body.GetVehicleHeading(), kFarDistance);
        body.AimAt(m_far);
    }

    const CameraStance stance = body.IsDriving() ? CameraStance::Driving
                                : firstPerson    ? CameraStance::FirstPerson
                                                 : CameraStance::OnFoot;
    const Vector3 goal = CameraGoal(player, m_view, stance);
    if (camera) {
        // Measured before the calls below change position and destination, so it is the distance
        // left from the last step. The follow speed is 8 times it: 0.5 units left gives 4 units a
        // second, easing in as the gap closes.
        const float distance = std::sqrt(Vector3DistanceSquared(*camera->GetPosition(), *camera->GetMoveDestination()));
        const bool moving = Length(body.GetVelocity()) > 0.0f;
        camera->SetTarget(m_far, true);
        camera->SetPosition(goal, true);
        const bool follow = !firstPerson && !body.IsDriving() && (moving || distance > 0.01f);
        camera->MoveTo(goal, follow ? kCameraFollowRate * distance : kCameraInstant);
        // The camera never sinks into the ground.
        Vector3 chest, hit;
        // The cast runs outward from the chest, so rising ground behind the soldier stops the
        // camera at the first point it meets. Without a chest position the check is skipped.
        if (body.GetBonePosition("Chest", &chest) && CastTerrainSegment(world, chest, goal, &hit))
            camera->SetPosition(hit, true);
    }
    if (const Setup* setup = GfxGetSetup())
        InputSetCursorPosition(setup->width / 2, setup->height / 2, false, false);
}

void GameCamera::Move(PlayerBody& body, const PlayerIntents& intents, float dt) {
    if (body.IsDriving()) {
        body.SetVehicleThrottle(intents.throttle);
    } else {
        const Vector3 ahead = Horizontal(m_view);
        // The horizontal right of the view: ahead (1, 0, 0) gives (0, -1, 0).
        const Vector3 side{ahead.y, -ahead.x, 0.0f};
        Vector3 wish = Add(Mul(ahead, intents.ahead), Mul(side, intents.side));
        if (Length(wish) > 0.0f) {
            // Without this, ahead and side together would have length 1.41 and make diagonal
            // running faster.
            wish = UnitOrSelf(wish);
            stepTimer += dt;
            if (stepTimer > kStepInterval) {
                const Vector3 sway = Mul(*GetViewSide(), RandomUnit());
                // Alternates between down and up on successive steps, beginning with down after a
                // Reset.
                const Vector3 lift = Mul(*GetViewUp(), stepSide == 0.0f ? 0.5f : -0.5f);
                springs.impulse[0] = Add(springs.impulse[0], Add(sway, lift));
                stepSide = stepSide == 0.0f ? 1.0f : 0.0f;
                stepTimer = 0.0f;
            }
        }
        body.SetMoveVelocity(wish);
        const bool still = Length(wish) == 0.0f;
        // Standing still is tested first, so the angle is not taken from a zero vector, and it
        // sets a zero drift. Moving more than 60 degrees off the view leaves the drift unchanged.
        if (cameras && (still || Vector3AngleBetween(wish, m_view) < kPi / 3.0f))
            cameras->GetCamera(0)->SetDrift(Mul(wish, body.GetSpeed()));
    }
    if (intents.jump) body.Jump();
}

void GameCamera::Act(PlayerBody& body, const PlayerIntents& intents) {
    // A negative value means no change was asked for.
    if (intents.lookInversion >= 0) g_ControlBindings.invertY = intents.lookInversion == 1;
    const bool firstPerson = viewMode == kViewFirstPerson;
    switch (intents.use) {
        case UseIntent::LeaveVehicle:
            // A driver is seen from behind even in first person mode, so his model is shown on
            // entering and hidden again on leaving.
            if (firstPerson) body.SetModelHidden(true);
            body.LeaveVehicle();
            break;
        case UseIntent::EnterVehicle:
            if (firstPerson) body.SetModelHidden(false);
            body.EnterVehicle();
            break;
        case UseIntent::PickUpWeapon: body.PickUpWeapon(); break;
        default: break;
    }
    if (intents.showScores && hud) {
        if (world && world->descriptor.gameType == kGameTypeSlayer) hud->ToggleScoreTable(2.5f);
        hud->ShowPartsPanel();
    }
    if (intents.nextWeapon) body.SwitchWeapon(true);
    if (intents.previousWeapon) body.SwitchWeapon(false);
    if (intents.dropWeapon) body.DropCurrentWeapon(body.GetVelocity());
    if (intents.reload) body.RequestReload();
    if (intents.fire) {
        const int clip = body.GetClipAmmo();
        if (body.Fire()) {
            const int kind = body.GetCurrentWeaponKind();
            if (kind == 1) {
                // The difference of two draws favours neither direction, and scaling the unit
                // result makes each kick equally strong.
                const Vector3 jitter = Add(Mul(*GetViewSide(), RandomUnit() - RandomUnit()),
                                           Mul(*GetViewUp(), RandomUnit() - RandomUnit()));
                springs.impulse[1] = Add(springs.impulse[1], Mul(UnitOrSelf(jitter), 0.8f));
            }
            const float recoil = (kind == 2 || kind == 5) ? 200.0f : 20.0f;
            springs.impulse[2] = Sub(springs.impulse[2], Mul(body.GetHeading(), recoil));
        }
        // Compares the clip itself, so a shot that uses no ammunition keeps its icon.
        if (body.GetClipAmmo() != clip && hud) hud->DropAmmoIcon();
    }
    if (intents.throwHeldPartByMelee) body.StartGrenadeThrow();
    if (intents.melee) body.StartMelee();
    if (intents.grenade == GrenadeIntent::ThrowHeldPart) body.StartGrenadeThrow();
    // The throw comes before the HUD test, so it also starts when there is no HUD, and the icon
    // drops only if the throw did start.
    if (intents.grenade == GrenadeIntent::ThrowCarried && body.StartCarriedGrenadeThrow() && hud)
        hud->DropGrenadeIcon();
    const float health = body.GetHealth();
    if (health != lastHealth) {
        if (!body.IsRegenerating() && hud) hud->DropShieldIcon();
        lastHealth = health;
    }
}

void GameCamera::TakeOver(PlayerBody& body, const PlayerIntents& intents) {
    if (!hud || body.GetHealth() <= 0.0f || intents.use != UseIntent::TakeOver || !pointed) return;
    const bool firstPerson = viewMode == kViewFirstPerson;
    // The old soldier must be shown before SetLocalPlayer changes the target, as SetBodyHidden
    // below acts on the new one. The view mode carries over.
    if (firstPerson) body.SetModelHidden(false);
    SetLocalPlayer(pointed);
    if (firstPerson) SetBodyHidden(true);
}

void GameCamera::ToggleView(PlayerBody& body, const PlayerIntents& intents, float dt) {
    // The flag raised below lasts until the next step with time passing, so a step with dt 0 keeps
    // it.
    if (viewSwitching && dt > 0.0f) viewSwitching = false;
    if (!intents.toggleView || body.IsDriving()) return;
    viewMode = viewMode == kViewFirstPerson ? kViewThirdPerson : kViewFirstPerson;
    // Impulses pile up in third person, where no spring step uses them. Left in place, they would
    // all strike the weapon in its first step.
    if (viewMode == kViewFirstPerson) ResetSprings();
    body.SetModelHidden(viewMode == kViewFirstPerson);
    viewSwitching = true;
    switchTimer = 0.0f;
}

// Needs the camera already placed for the frame, since the weapon's rest point is measured from
// the eye: 0.35 to the side, 0.85 down and 1.7 ahead.
void GameCamera::UpdateWeaponView(float dt) {
    if (deathViewActive || !cameras) return;
    std::unique_ptr<PlayerBody> body = MakePlayerBody(target);
    if (!body || !body->HasCurrentWeapon() || body->IsDriving() || viewMode != kViewFirstPerson) return;
    // A soldier who lost his right forearm gets no weapon view.
    if (!body->HasBone("RLowerArm")) return;
    body->SetModelHidden(true);
    Camera* camera = cameras->GetCamera(0);
    const Vector3 eye = *camera->GetPosition();
    const Vector3 rest = Add(Add(Add(eye, Mul(*GetViewSide(), 0.35f)), Mul(*GetViewUp(), -0.85f)),
                             Mul(*GetViewForward(), 1.7f));
    const Vector3 w = StepWeaponSprings(&springs, rest, dt);
    // Along the line to the camera target, tilted a little.
    const Vector3 x = UnitOrSelf(Sub(*camera->GetTarget(), w));
    Vector3 y = UnitOrSelf(Vector3{-x.y, x.x, 0.0f});
    // A vertical line has no horizontal perpendicular, so a fixed axis keeps the matrix from
    // collapsing.
    if (Length(y) == 0.0f) y = Vector3{0.0f, 1.0f, 0.0f};
    Vector3 z;
    Vector3Cross(&z, x, y);
    const float a = 0.1f, b = 0.14f;
    // Roll by a about x, then yaw by b about z.
    const Vector3 y1 = Add(Mul(y, std::cos(a)), Mul(z, std::sin(a)));
    const Vector3 z1 = Sub(Mul(z, std::cos(a)), Mul(y, std::sin(a)));
    const Vector3 x2 = Add(Mul(x, std::cos(b)), Mul(y1, std::sin(b)));
    const Vector3 y2 = Sub(Mul(y1, std::cos(b)), Mul(x, std::sin(b)));
    // The columns are the weapon's turned axes followed by its position, which lands in elements
    // 3, 7 and 11.
    const Matrix4 m{{x2.x, y2.x, z1.x, w.x, x2.y, y2.y, z1.y, w.y, x2.z, y2.z, z1.z, w.z, 0.0f, 0.0f, 0.0f, 1.0f}};
    body->SetCurrentWeaponTransform(m);
}
