// The bot brain: one move per think step, by the soldier's role in its
// squad (leader on the squad path, member following), then evading,
// steering, facing and jumping.
#include "ai/bot_director.h"
#include "ai/bot_soldier.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

using namespace bot;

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

Vector3 PathPoint(const NavGrid& nav, const BotSquad* own, BotPathNode node) {
    return nav.CellPoint(own->path[static_cast<size_t>(own->PathIndexOf(node))].cell);
}

void StandStill(Soldier* s) {
    const Vector3 still{0.0f, 0.0f, 0.0f};
    s->SetMoveVelocity(&still);
}

// A bomb whose projectile is gone (it went off, or the dodging code let go
// of it) is no longer carried.
void ForgetGoneBomb(Soldier* s) {
    if ((s->ai->stateFlags & kBotBombAttached) && !s->ai->threatProjectile)
        s->ai->stateFlags &= static_cast<uint8_t>(~kBotBombAttached);
}

// The bomb carrier's and the collector's walks come before the squad's.
bool DoRoleTask(Soldier* s, Vector3* move) {
    if (s->ai->stateFlags & kBotBombAttached) {
        s->ai->MoveWithAttachedBomb(move);
        return true;
    }
    return (s->ai->stateFlags & kBotCollector) && s->ai->SeekBodyPart(move);
}

// A squad holding an area keeps inside it: true when the soldier was out
// and turns back.
bool WalkBackIntoHeldArea(Soldier* s, const SideObjective* hold, Vector3* move) {
    if (!hold || !(DistSq2(Pos(s), hold->position) > hold->radius * hold->radius)) return false;
    *move = Sub(hold->position, Pos(s));
    s->ai->moveFlags |= kBotMoving;
    return true;
}

// The leader stands and fights a target it can walk to while the squad
// is idle, holding or following the player.
bool LeaderFightsWhereItStands(Soldier* s, const BotSquad* own, const NavGrid& nav) {
    return s->ai->target &&
           (own->order == SquadOrder::None || own->order == SquadOrder::HoldArea ||
            own->order == SquadOrder::FollowPlayer) &&
           nav.IsWalkable(&Pos(s), &Pos(s->ai->target), false);
}

// The leader skips ahead to the next path node it can walk to straight.
void TakeWalkableNextNode(Soldier* s, BotSquad* own, const NavGrid& nav) {
    if (!own->InPath(s->ai->pathNode)) own->PlanPath();
    const BotPathNode next = own->NextPathId(s->ai->pathNode);
    if (next == kPathEnd) return;
    const Vector3 point = PathPoint(nav, own, next);
    if (nav.IsWalkable(&Pos(s), &point, false)) {
        s->ai->pathNode = next;
        s->ai->waypoint = point;
    }
}

bool LeaderReachedWaypoint(const Soldier* s, const BotSquad* own, const SideObjective* hold) {
    const Vector3& at = Pos(s);
    return DistSq2(at, s->ai->waypoint) < kWaypointReachedSq ||
           (hold && DistSq2(at, own->target) < (hold->radius + 1.0f) * (hold->radius + 1.0f)) ||
           ((own->order == SquadOrder::MoveTo || own->order == SquadOrder::Investigate) &&
            DistSq2(at, own->target) < kTargetReachedSq);
}

// At the path's end the squad pauses a few steps before its next move.
void LeaderTakesNextWaypoint(Soldier* s, BotSquad* own, const NavGrid& nav) {
    s->ai->pathNode = own->NextPathId(s->ai->pathNode);
    if (s->ai->pathNode == kPathEnd) {
        s->ai->moveFlags &= static_cast<uint8_t>(~(kBotMoving | kBotHasWaypoint | kBotOnSquadPath));
        own->arrivalPause = kArrivalPauseSteps;
    } else {
        s->ai->waypoint = PathPoint(nav, own, s->ai->pathNode);
    }
}

void LeaderWalksSquadPath(Soldier* s, BotSquad* own, const SideObjective* hold, const NavGrid& nav, Vector3* move) {
    s->ai->moveFlags |= kBotMoving;
    TakeWalkableNextNode(s, own, nav);
    *move = Flat(Sub(s->ai->waypoint, Pos(s)));
    if (LeaderReachedWaypoint(s, own, hold)) LeaderTakesNextWaypoint(s, own, nav);
}

void LeadSquad(Soldier* s, BotSquad* own, const NavGrid& nav, Vector3* move) {
    const SideObjective* hold = HeldObjective(own);
    if (DoRoleTask(s, move)) return;
    if (LeaderFightsWhereItStands(s, own, nav)) {
        if (!WalkBackIntoHeldArea(s, hold, move)) s->ai->CombatMovement(move);
    } else if (!own->path.empty() && s->ai->pathNode != kPathEnd) {
        LeaderWalksSquadPath(s, own, hold, nav, move);
    } else if (own->enemyNear && s->ai->target && own->order == SquadOrder::None) {
        own->target = Pos(s->ai->target);
        own->PlanPath();
    } else {
        // Nothing to walk to. A leader still moving from before (the
        // planner cut its path or changed the order) would walk on along
        // its heading until it left the land.
        s->ai->moveFlags &= static_cast<uint8_t>(~kBotMoving);
    }
}

// A member with a waypoint regroups: straight to a leader in reach, along
// the squad path, or by a path of its own.
void KeepRegrouping(Soldier* s, BotSquad* own, const Soldier* leader, const NavGrid& nav) {
    const Vector3& at = Pos(s);
    if (!s->ai->target && nav.IsWalkable(&at, &Pos(leader), false)) {
        s->ai->moveFlags &= static_cast<uint8_t>(~(kBotHasWaypoint | kBotOnSquadPath));
        s->ai->waypoint = Flat(Pos(leader));
    } else if (own->enemyNear) {
        s->ai->moveFlags &= static_cast<uint8_t>(~(kBotHasWaypoint | kBotOnSquadPath));
    } else if (DistSq2(at, s->ai->waypoint) < kWaypointReachedSq) {
        if ((s->ai->moveFlags & kBotOnSquadPath) && own->InPath(s->ai->pathNode)) {
            s->ai->pathNode = own->NextPathId(s->ai->pathNode);
            if (s->ai->pathNode == kPathEnd)
                s->ai->moveFlags &= static_cast<uint8_t>(~(kBotHasWaypoint | kBotOnSquadPath));
            else
                s->ai->waypoint = PathPoint(nav, own, s->ai->pathNode);
        } else {
            own->PlanPath(s);
        }
    }
}

// A member that fell behind catches up to within half its distance; one
// close enough fights beside the leader or stands.
void FollowLeader(Soldier* s, const BotSquad* own, const Soldier* leader, Vector3* move) {
    const Vector3& at = Pos(s);
    const Vector3 d = Flat(Sub(Pos(leader), at));
    float limit = own->enemyNear ? kContactFollowSq : s->ai->followDistSq;
    if (s->ai->moveFlags & kBotCatchingUp) limit *= 0.5f;
    if (LengthSq(d) > limit) {
        *move = d;
        s->ai->moveFlags |= kBotMoving | kBotCatchingUp;
        return;
    }
    s->ai->moveFlags &= static_cast<uint8_t>(~kBotCatchingUp);
    if (own->enemyNear && s->ai->target) {
        s->ai->CombatMovement(move);
    } else {
        s->ai->waypoint = Flat(at);
        s->ai->moveFlags &= static_cast<uint8_t>(~(kBotMoving | kBotCatchingUp));
    }
}

void ActAsMember(Soldier* s, BotSquad* own, const Soldier* leader, const NavGrid& nav, Vector3* move) {
    if (DoRoleTask(s, move)) {
    } else if (s->ai->moveFlags & kBotHasWaypoint) {
        KeepRegrouping(s, own, leader, nav);
    } else {
        FollowLeader(s, own, leader, move);
    }
    WalkBackIntoHeldArea(s, HeldObjective(own), move);
}

void MoveByRole(Soldier* s, const NavGrid& nav, Vector3* move) {
    BotSquad* own = s->ai->squad;
    Soldier* leader = own->leader;
    if (leader == s)
        LeadSquad(s, own, nav, move);
    else if (leader)
        ActAsMember(s, own, leader, nav, move);
}

void WalkToRegroupWaypoint(Soldier* s, const BotSquad* own, Vector3* move) {
    if ((s->ai->moveFlags & kBotHasWaypoint) && !own->enemyNear) {
        *move = Flat(Sub(s->ai->waypoint, Pos(s)));
        s->ai->moveFlags |= kBotMoving;
    }
}

// The side for steering is taken before the evasion turns the move.
void EvadeThenSteer(Soldier* s, Vector3* move) {
    const Vector3 ahead = Pos(s);
    const Vector3 side{move->y, -move->x, 0.0f};
    const Vector3 before = *move;
    s->ai->EvadeProjectiles(move);
    if (!IsFinite(*move)) *move = before;
    if (!((s->ai->moveFlags & kBotMoving) && s->ai->CheckMoveBlocked(move))) s->ai->Steer(&ahead, &side, move);
}

// Without a target or an alert a bot looks where it walks, or where its
// leader looks when it walks behind him the same way.
void LookAlongWalk(Soldier* s, const Soldier* leader, const Vector3& move) {
    const Vector3& at = Pos(s);
    const bool followsLook = leader && leader != s && !(s->ai->moveFlags & kBotHasWaypoint) &&
                             Dot(s->motion.heading, Heading(leader)) > 0.0f &&
                             Dot(Heading(leader), Sub(at, Pos(leader))) > 0.0f;
    const Vector3 look = followsLook ? Heading(leader) : move;
    s->SetTargetPoint(&look, kLookFar, false);
    s->SetFacing(&look, false);
    s->AimAt(Add(at, Scale(look, kLookFar)), false);
}

// A rise ahead is jumped, up to the ceiling; a bot stuck since the last
// step also tries the ground right in front and jumps at a lower step.
void JumpUpRises(Soldier* s, bool wasMoving, const Vector3& move) {
    const Vector3& at = Pos(s);
    const Vector3 pa = Add(at, Scale(move, kJumpProbeNear));
    const Vector3 pb = Add(at, Scale(move, kJumpProbeFar));
    const float ha = GroundHeight(s, pa.x, pa.y);
    const float hb = GroundHeight(s, pb.x, pb.y);
    float threshold = 3.0f;
    if (wasMoving && DistSq(at, s->motion.previousPosition) < kStuckSq) {
        const Vector3 pc = Add(at, Scale(move, kStuckProbe));
        const float hc = GroundHeight(s, pc.x, pc.y);
        const SoldierType* type = s->GetType();
        const float jump = type ? type->jumpHeight : 0.0f;
        if (hc > at.z + 0.5f && hc < at.z + jump) s->Jump(false);
        threshold = 0.5f;
    }
    if ((ha > at.z + threshold || hb > ha + 0.5f) && ha < at.z + kJumpCeiling) s->Jump(false);
}

// An alerted bot out of contact stands to turn toward the alert.
void WalkLookAndJump(Soldier* s, const BotSquad* own, bool wasMoving, Vector3* move) {
    const bool going = (s->ai->moveFlags & (kBotMoving | kBotEvading)) != 0;
    if (!going) {
        StandStill(s);
        return;
    }
    if (!(LengthSq2(*move) > 0.0f)) return;
    *move = Normalized2(*move);
    if (!s->ai->target && !(s->ai->moveFlags & kBotAlerted)) LookAlongWalk(s, own->leader, *move);
    if ((s->ai->moveFlags & kBotAlerted) && !own->enemyNear) {
        StandStill(s);
    } else {
        s->SetMoveVelocity(move);
        JumpUpRises(s, wasMoving, *move);
    }
    s->lookPoint = Add(Pos(s), Scale(s->motion.heading, kLookNear));
}

// The alert is forgotten once a living target is found.
void TurnTowardAlert(Soldier* s) {
    if (!(s->ai->moveFlags & kBotAlerted)) return;
    if (s->ai->target && s->ai->target->health > 0.0f) {
        s->ai->moveFlags &= static_cast<uint8_t>(~kBotAlerted);
        return;
    }
    s->SetTargetPoint(&s->ai->alertDir, kLookFar, false);
    s->SetFacing(&s->ai->alertDir, false);
    s->AimAt(Add(Pos(s), Scale(s->motion.heading, kLookNear)), false);
    if (Dot(s->motion.heading, s->ai->alertDir) > kAlertFacedDot) s->ai->LookAround();
}

}  // namespace

void SoldierBot::BotThink(float) {
    BotDirector* director = DirectorOf(&soldier);
    if (!squad || !director) return;
    ForgetGoneBomb(&soldier);
    const bool wasMoving = (moveFlags & kBotMoving) != 0;
    Vector3 move = soldier.motion.heading;
    MoveByRole(&soldier, director->navGrid, &move);
    // The move above may have put &soldier soldier in another squad, or none.
    if (!squad) return;
    const BotSquad* own = squad;
    WalkToRegroupWaypoint(&soldier, own, &move);
    if ((moveFlags & kBotMoving) && LengthSq(move) > 0.0f) move = Normalized(move);
    EvadeThenSteer(&soldier, &move);
    WalkLookAndJump(&soldier, own, wasMoving, &move);
    TurnTowardAlert(&soldier);
}
