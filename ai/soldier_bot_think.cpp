// The bot brain: one move per think step, by the soldier's role in its
// squad (leader on the squad path, member following), then evading,
// steering, facing and jumping.
#include "ai/bot_director.h"
#include "ai/bot_soldier.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

namespace {

constexpr float kWaypointReachedSq = 4.0f;
constexpr float kTargetReachedSq = 1.0f;
constexpr uint8_t kArrivalPauseSteps = 3;
constexpr float kContactFollowSq = 625.0f;
constexpr float kLookFar = 1000.0f;
constexpr float kLookNear = 100.0f;
constexpr float kJumpProbeNear = 3.7113247f;
constexpr float kJumpProbeFar = 4.0f;
constexpr float kStuckSq = 0.001f;
constexpr float kStuckProbe = 0.5f;
constexpr float kJumpCeiling = 4.0f;
constexpr float kAlertFacedDot = 0.95f;

const SideObjective* HeldObjective(const BotSquad* squad) {
    if (squad->order != SquadOrder::HoldArea || !squad->commander || squad->objectiveIndex < 0 ||
        squad->objectiveIndex >= static_cast<int>(squad->commander->objectives.size()))
        return nullptr;
    return &squad->commander->objectives[static_cast<size_t>(squad->objectiveIndex)];
}

}  // namespace

using namespace bot;

void Soldier::BotThink(float) {
    BotDirector* director = DirectorOf(this);
    if (!squad || !director) return;
    // A bomb whose projectile is gone (it went off, or the dodging code let
    // go of it) is no longer carried.
    if ((stateFlags & kBotBombAttached) && !threatProjectile) stateFlags &= static_cast<uint8_t>(~kBotBombAttached);
    BotSquad* own = squad;
    const NavGrid& nav = director->navGrid;
    const bool wasMoving = (moveFlags & kBotMoving) != 0;
    Vector3 move = motion.heading;
    const Vector3& at = motion.position;
    Soldier* leader = own->leader;

    const auto roleTask = [&]() {
        if (stateFlags & kBotBombAttached) {
            MoveWithAttachedBomb(&move);
            return true;
        }
        return (stateFlags & kBotCollector) && SeekBodyPart(&move);
    };

    if (leader == this) {
        const SideObjective* hold = HeldObjective(own);
        if (roleTask()) {
        } else if (target &&
                   (own->order == SquadOrder::None || own->order == SquadOrder::HoldArea ||
                    own->order == SquadOrder::FollowPlayer) &&
                   nav.IsWalkable(&at, &Pos(target), false)) {
            if (hold && DistSq2(at, hold->position) > hold->radius * hold->radius) {
                move = Sub(hold->position, at);
                moveFlags |= kBotMoving;
            } else {
                CombatMovement(&move);
            }
        } else if (!own->path.empty() && pathNode != kPathEnd) {
            moveFlags |= kBotMoving;
            if (!own->InPath(pathNode)) own->PlanPath();
            const BotPathNode next = own->NextPathId(pathNode);
            if (next != kPathEnd) {
                const Vector3 point = nav.CellPoint(own->path[static_cast<size_t>(own->PathIndexOf(next))].cell);
                if (nav.IsWalkable(&at, &point, false)) {
                    pathNode = next;
                    waypoint = point;
                }
            }
            move = Flat(Sub(waypoint, at));
            const bool reached =
                DistSq2(at, waypoint) < kWaypointReachedSq ||
                (hold && DistSq2(at, own->target) < (hold->radius + 1.0f) * (hold->radius + 1.0f)) ||
                ((own->order == SquadOrder::MoveTo || own->order == SquadOrder::Investigate) &&
                 DistSq2(at, own->target) < kTargetReachedSq);
            if (reached) {
                pathNode = own->NextPathId(pathNode);
                if (pathNode == kPathEnd) {
                    moveFlags &= static_cast<uint8_t>(~(kBotMoving | kBotHasWaypoint | kBotOnSquadPath));
                    own->arrivalPause = kArrivalPauseSteps;
                } else {
                    waypoint = nav.CellPoint(own->path[static_cast<size_t>(own->PathIndexOf(pathNode))].cell);
                }
            }
        } else if (own->enemyNear && target && own->order == SquadOrder::None) {
            own->target = Pos(target);
            own->PlanPath();
        } else {
            // Nothing to walk to. A leader still moving from before (the
            // planner cut its path or changed the order) would walk on along
            // its heading until it left the land.
            moveFlags &= static_cast<uint8_t>(~kBotMoving);
        }
    } else if (leader) {
        if (roleTask()) {
        } else if (moveFlags & kBotHasWaypoint) {
            // Regrouping.
            if (!target && nav.IsWalkable(&at, &Pos(leader), false)) {
                moveFlags &= static_cast<uint8_t>(~(kBotHasWaypoint | kBotOnSquadPath));
                waypoint = Flat(Pos(leader));
            } else if (own->enemyNear) {
                moveFlags &= static_cast<uint8_t>(~(kBotHasWaypoint | kBotOnSquadPath));
            } else if (DistSq2(at, waypoint) < kWaypointReachedSq) {
                if ((moveFlags & kBotOnSquadPath) && own->InPath(pathNode)) {
                    pathNode = own->NextPathId(pathNode);
                    if (pathNode == kPathEnd)
                        moveFlags &= static_cast<uint8_t>(~(kBotHasWaypoint | kBotOnSquadPath));
                    else
                        waypoint = nav.CellPoint(own->path[static_cast<size_t>(own->PathIndexOf(pathNode))].cell);
                } else {
                    own->PlanPath(this);
                }
            }
        } else {
            // Following.
            const Vector3 d = Flat(Sub(Pos(leader), at));
            float limit = own->enemyNear ? kContactFollowSq : followDistSq;
            if (moveFlags & kBotCatchingUp) limit *= 0.5f;
            if (LengthSq(d) > limit) {
                move = d;
                moveFlags |= kBotMoving | kBotCatchingUp;
            } else {
                moveFlags &= static_cast<uint8_t>(~kBotCatchingUp);
                if (own->enemyNear && target) {
                    CombatMovement(&move);
                } else {
                    waypoint = Flat(at);
                    moveFlags &= static_cast<uint8_t>(~(kBotMoving | kBotCatchingUp));
                }
            }
        }
        if (const SideObjective* hold = HeldObjective(own))
            if (DistSq2(at, hold->position) > hold->radius * hold->radius) {
                move = Sub(hold->position, at);
                moveFlags |= kBotMoving;
            }
    }
    // The think above may have moved this soldier to another squad.
    if (!squad) return;
    own = squad;

    // 3-4. A regrouping soldier walks to its waypoint.
    if ((moveFlags & kBotHasWaypoint) && !own->enemyNear) {
        move = Flat(Sub(waypoint, at));
        moveFlags |= kBotMoving;
    }
    if ((moveFlags & kBotMoving) && LengthSq(move) > 0.0f) move = Normalized(move);

    // 5-7. Evade, then steer.
    const Vector3 ahead = at;
    const Vector3 side{move.y, -move.x, 0.0f};
    const Vector3 before = move;
    EvadeProjectiles(&move);
    if (!IsFinite(move)) move = before;
    if (!((moveFlags & kBotMoving) && CheckMoveBlocked(&move))) Steer(&ahead, &side, &move);

    // 8. Walk, look and jump.
    const bool going = (moveFlags & (kBotMoving | kBotEvading)) != 0;
    if (going && LengthSq2(move) > 0.0f) {
        move = Normalized2(move);
        leader = own->leader;
        if (!target && !(moveFlags & kBotAlerted)) {
            const bool followsLook = leader && leader != this && !(moveFlags & kBotHasWaypoint) &&
                                     Dot(motion.heading, Heading(leader)) > 0.0f &&
                                     Dot(Heading(leader), Sub(at, Pos(leader))) > 0.0f;
            const Vector3 look = followsLook ? Heading(leader) : move;
            SetTargetPoint(&look, kLookFar, false);
            SetFacing(&look, false);
            AimAt(Add(at, Scale(look, kLookFar)), false);
        }
        if ((moveFlags & kBotAlerted) && !own->enemyNear) {
            const Vector3 still{0.0f, 0.0f, 0.0f};
            SetMoveVelocity(&still);
        } else {
            SetMoveVelocity(&move);
            const Vector3 pa = Add(at, Scale(move, kJumpProbeNear));
            const Vector3 pb = Add(at, Scale(move, kJumpProbeFar));
            const float ha = GroundHeight(this, pa.x, pa.y);
            const float hb = GroundHeight(this, pb.x, pb.y);
            float threshold = 3.0f;
            if (wasMoving && DistSq(at, motion.previousPosition) < kStuckSq) {
                const Vector3 pc = Add(at, Scale(move, kStuckProbe));
                const float hc = GroundHeight(this, pc.x, pc.y);
                const SoldierType* type = GetType();
                const float jump = type ? type->jumpHeight : 0.0f;
                if (hc > at.z + 0.5f && hc < at.z + jump) Jump(false);
                threshold = 0.5f;
            }
            if ((ha > at.z + threshold || hb > ha + 0.5f) && ha < at.z + kJumpCeiling) Jump(false);
        }
        lookPoint = Add(at, Scale(motion.heading, kLookNear));
    } else if (!going) {
        const Vector3 still{0.0f, 0.0f, 0.0f};
        SetMoveVelocity(&still);
    }

    // 9. Turn toward an alert, then look around.
    if (moveFlags & kBotAlerted) {
        if (target && target->health > 0.0f) {
            moveFlags &= static_cast<uint8_t>(~kBotAlerted);
        } else {
            SetTargetPoint(&alertDir, kLookFar, false);
            SetFacing(&alertDir, false);
            AimAt(Add(at, Scale(motion.heading, kLookNear)), false);
            if (Dot(motion.heading, alertDir) > kAlertFacedDot) LookAround();
        }
    }
}
