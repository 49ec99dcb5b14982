// A bot's way around things: blocked moves, obstacles, vehicles and squad
// mates, and out of the path of explosive projectiles.
#include "ai/bot_director.h"
#include "ai/bot_soldier.h"
#include "ai/bot_vehicles.h"
#include "world/projectile.h"
#include "world/world.h"

namespace {

// A probe cell "blocks" at this stored height.
constexpr int kBlockedCellHeight = 100;
// Start values of the two nearest searches, as squared distances. They also cap the range: a
// soldier 10 or more units away never counts as blocking.
constexpr float kObstacleNoneSq = 100000.0f;
constexpr float kSoldierNoneSq = 100.0f;
constexpr float kSeparationSq = 16.0f;
// A leader farther off than about 2.4 units is not walked around, so a member can head straight
// for him.
constexpr float kLeaderPassSq = 6.0f;
constexpr float kSteerMargin = 10.0f;
constexpr float kThreatRangeSq = 2500.0f;
constexpr float kFliesAtDot = -0.9f;
constexpr float kThreatCloseSq = 225.0f;
constexpr uint8_t kDodgeWaitSteps = 4;
constexpr int kStickyGrenade = 7;

bool IsAttached(const Projectile* p) { return p->type == kStickyGrenade && p->stuck; }

}  // namespace

using namespace bot;

// True means the way was blocked and *move now leads to the leader or the waypoint, or Regroup was
// called and *move stays as it was. EvadeThenSteer then skips Steer. Squad leaders and standing
// soldiers get false at once.
bool SoldierBot::CheckMoveBlocked(Vector3* move) {
    BotDirector* director = DirectorOf(&soldier);
    if (!squad || !director || squad->leader == &soldier || !(moveFlags & (kBotMoving | kBotEvading))) return false;
    const NavGrid& nav = director->navGrid;
    const Vector3& own = soldier.motion.position;
    // Probes to both sides ahead and one straight on: from the origin with move (1, 0), a is (1,
    // -1), b is (1, 1) and f is (2, 0). A probe off the grid blocks nothing.
    const Vector3 a{own.x + move->x + move->y, own.y + move->y - move->x, 0.0f};
    const Vector3 b{own.x + move->x - move->y, own.y + move->y + move->x, 0.0f};
    const Vector3 f{own.x + 2.0f * move->x, own.y + 2.0f * move->y, own.z};
    int column = 0, row = 0;
    bool blocked = false;
    for (const Vector3* probe : {&a, &b})
        if (nav.CellAt(probe->x, probe->y, &column, &row) &&
            nav.CellHeight(nav.CellIndexAt(probe->x, probe->y)) == kBlockedCellHeight)
            blocked = true;
    if (!blocked && nav.CellAt(f.x, f.y, &column, &row) && !nav.IsWalkable(&own, &f, false)) blocked = true;
    if (!blocked) return false;

    const Vector3& leaderAt = Pos(squad->leader);
    // The old waypoint is dropped along with the turn, or the next think step would walk back to
    // it.
    if (nav.IsWalkable(&own, &leaderAt, false) && DistSq(own, leaderAt) > followDistSq) {
        *move = Sub(leaderAt, own);
        moveFlags &= static_cast<uint8_t>(~(kBotHasWaypoint | kBotOnSquadPath));
        return true;
    }
    if ((moveFlags & kBotHasWaypoint) && nav.IsWalkable(&own, &waypoint, false))
        *move = Sub(waypoint, own);
    else
        Regroup();
    return true;
}

// Bends *move around one thing at most: a vehicle before an obstacle, an obstacle before a
// soldier. ahead is the soldier's position and side the right-hand normal of the move before
// evasion. The result can be longer than a unit; WalkLookAndJump normalises it.
void SoldierBot::Steer(const Vector3* ahead, const Vector3* side, Vector3* move) {
    BotDirector* director = DirectorOf(&soldier);
    if (!squad || !director) return;
    const ObstacleGrid& grid = director->obstacleGrid;
    const Vector3& own = soldier.motion.position;
    const bool moving = (moveFlags & (kBotMoving | kBotEvading)) != 0;

    const Obstacle* blockObstacle = nullptr;
    float bestObstacle = kObstacleNoneSq;
    Soldier* blockSoldier = nullptr;
    float bestSoldier = kSoldierNoneSq;
    Vector3 separation{0.0f, 0.0f, 0.0f};
    grid.ForEachBucketAround(squad->bucketColumn, squad->bucketRow, GridEdge::kWholeGrid, [&](int c, int r) {
        if (moving)
            if (const std::list<Obstacle>* obstacles = grid.ObstaclesAt(c, r))
                for (const Obstacle& o : *obstacles) {
                    // Passes over what ends below the soldier's height or starts more than 2 units
                    // above it.
                    if (o.z + o.height < own.z || o.z - 2.0f > own.z) continue;
                    const Vector3 at{o.x, o.y, o.z};
                    const Vector3 toO = Sub(at, own);
                    if (!(Dot2(toO, *move) > 0.0f)) continue;
                    const float m = LengthSq2(toO);
                    const float reach = o.radius + 2.0f;
                    if (m > reach * reach || m >= bestObstacle) continue;
                    const Vector3 probe = Sub(Add(own, Scale(*move, o.radius)), at);
                    // For a unit move this is the sideways distance from the centre to the line of
                    // walk. With radius 3, a centre 2 units aside blocks and one 4 units aside
                    // does not.
                    if (std::fabs(Cross2(probe, *move)) >= o.radius + 1.0f) continue;
                    blockObstacle = &o;
                    bestObstacle = m;
                }
        // Once an obstacle is found, this and later buckets add no soldiers and no separation, but
        // are still searched for a nearer obstacle.
        if (blockObstacle) return;
        const std::list<BotSquad*>* listed = grid.SquadsAt(c, r);
        if (!listed) return;
        for (const BotSquad* other : *listed) {
            if (!moving && other->commander != squad->commander) continue;
            for (Soldier* m : other->members) {
                if (m == &soldier || m == target) continue;
                const Vector3 v = Sub(Pos(m), own);
                const float q = LengthSq(v);
                // Each mate within 4 units pushes by one unit vector. At almost the same spot
                // there is no direction to normalise, so the heading is used.
                if (q < kSeparationSq && m->side == soldier.side && squad->leader != &soldier)
                    separation = Sub(separation, q < 0.001f ? soldier.motion.heading : Normalized(v));
                if (Dot(v, *move) > 0.0f && q < bestSoldier &&
                    std::fabs(Dot(Sub(*ahead, Pos(m)), *side)) < 1.0f) {
                    blockSoldier = m;
                    bestSoldier = q;
                }
            }
        }
    });

    std::vector<BotVehicleView> vehicles;
    GatherBotVehicles(soldier.world, &vehicles);
    const BotVehicleView* blockVehicle = nullptr;
    // Starting from the obstacle's distance lets a vehicle win only when it is nearer.
    float bestVehicle = bestObstacle;
    for (const BotVehicleView& v : vehicles) {
        const float q = DistSq(Pos(&soldier), v.position);
        if (q > v.radius * v.radius || q >= bestVehicle) continue;
        const Vector3 probe = Sub(Add(own, Scale(*move, v.radius)), v.position);
        if (std::fabs(Cross2(probe, *move)) >= v.radius + 1.0f) continue;
        blockVehicle = &v;
        bestVehicle = q;
    }
    if (blockVehicle) {
        Vector3 around = Scale(*side, blockVehicle->radius + kSteerMargin);
        // Passes on the side where the soldier already is. Standing left of the centre gives a
        // negative dot with the right-hand side, so the detour flips to the left; with radius 3 it
        // aims 13 units from the centre.
        if (Dot(Sub(*ahead, blockVehicle->position), around) < 0.0f) around = Scale(around, -1.0f);
        *move = Sub(Add(blockVehicle->position, around), own);
    } else if (blockObstacle) {
        const Vector3 at{blockObstacle->x, blockObstacle->y, blockObstacle->z};
        Vector3 around = Scale(*side, blockObstacle->radius + kSteerMargin);
        if (Dot(Sub(*ahead, at), around) < 0.0f) around = Scale(around, -1.0f);
        *move = Sub(Add(at, around), own);
    } else if (blockSoldier && !(blockSoldier == squad->leader && DistSq(Pos(blockSoldier), own) > kLeaderPassSq)) {
        Vector3 around = *side;
        if (Dot(Sub(*ahead, Pos(blockSoldier)), *side) < 0.0f) around = Scale(around, -1.0f);
        *move = Sub(Add(Pos(blockSoldier), around), own);
    }

    // A unit move (1, 0) with a push of (0, -1) becomes (3, -1), a turn of about 18 degrees. The
    // flag makes a standing soldier step aside too.
    if (std::fabs(separation.x) > 0.00001f || std::fabs(separation.y) > 0.00001f) {
        *move = Add(Scale(*move, 3.0f), Normalized(separation));
        moveFlags |= kBotEvading;
    } else if (moveFlags & kBotEvading) {
        // For a flying threat only the pointer goes now; the flag lasts until a later call finds
        // no threat. An attached one keeps its pointer, because ForgetGoneBomb takes a null
        // pointer to mean the bomb is gone.
        if (!threatProjectile || IsAttached(threatProjectile))
            moveFlags &= static_cast<uint8_t>(~kBotEvading);
        else
            threatProjectile = nullptr;
    }
}

void SoldierBot::EvadeProjectiles(Vector3* move) {
    if (stateFlags & kBotBombAttached) return;
    BotDirector* director = DirectorOf(&soldier);
    if (!director) return;
    const Vector3& own = soldier.motion.position;
    const Vector3& heading = soldier.motion.heading;

    if (Projectile* p = threatProjectile) {
        const Vector3 d = Sub(*p->GetPosition(), own);
        const float q = LengthSq(d);
        if (q < kThreatRangeSq && Dot(d, heading) > 0.0f && !IsAttached(p)) {
            const Vector3& flight = p->motion.direction;
            if (Dot(Normalized(d), flight) < kFliesAtDot) {
                // After the step that picked the threat, four steps only count and leave *move
                // alone; the sidestep comes on the fifth.
                if (dodgeWait < kDodgeWaitSteps) {
                    ++dodgeWait;
                    return;
                }
                // Steps away from the line of flight: with flight (-1, 0) and d (10, 1), across is
                // (0, 1) and points to the projectile's side, so the move is (0, -1).
                const Vector3 across{flight.y, -flight.x, 0.0f};
                *move = Dot(across, d) > 0.0f ? Scale(across, -1.0f) : across;
                moveFlags |= kBotEvading;
                return;
            }
            if (q < kThreatCloseSq) {
                *move = Scale(d, -1.0f);
                moveFlags |= kBotEvading;
                return;
            }
        }
    }

    const Vector3 right{heading.y, -heading.x, 0.0f};
    for (Projectile* p : director->threatProjectiles) {
        const Vector3 d = Sub(*p->GetPosition(), own);
        const float q = LengthSq(d);
        const float g = Dot(d, heading);
        // Keeps what lies within 50 units and 45 degrees to either side of the heading: 10 ahead
        // and 12 to the right is skipped.
        if (q > kThreatRangeSq || g < 0.0f || std::fabs(Dot(d, right)) > g) continue;
        if (IsAttached(p)) {
            threatProjectile = p;
            *move = Scale(d, -1.0f);
            moveFlags |= kBotEvading;
            return;
        }
        if (Dot(Normalized(d), p->motion.direction) <= kFliesAtDot) {
            if (squad && !squad->enemyNear && squad->commander && p->owner && p->owner->side != soldier.side)
                squad->commander->ReportThreat(own.x, own.y, own.z, p->motion.direction.x, p->motion.direction.y,
                                               p->motion.direction.z);
            // The search goes on, so the last match in the list is the one remembered, whoever
            // fired it.
            threatProjectile = p;
            dodgeWait = 0;
        }
    }
}
