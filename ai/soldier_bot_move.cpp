// Where a bot goes: its stand against the target (bands, cover, fleeing),
// its way back to the leader, the bomb carrier's walk and the collector's.
#include <algorithm>

#include "ai/bot_director.h"
#include "ai/bot_soldier.h"
#include "core/math/random.h"
#include "gfx/models/model_node.h"
#include "world/weapon.h"
#include "world/world.h"
#include "world/world_records.h"

using namespace bot;

namespace {

constexpr float kFleeRangeSq = 10000.0f;
constexpr float kHurtRecovered = 60.0f;
constexpr float kFlankLevel = 0.3f;
constexpr float kVehicleHideDistance = 6.0f;
constexpr float kHideMargin = 2.0f;
constexpr float kPeekMargin = 3.0f;
constexpr float kArrivedHideSq = 5.0f;
constexpr float kArrivedPeekSq = 4.0f;
// A closing bot has arrived within 2 units of its goal, or within 0.4 of its
// preferred distance where that is shorter: a sword's whole band is narrower
// than 2 units, and its strike reaches only about a metre.
constexpr float kClosingArrived = 2.0f;
constexpr float kClosingArrivedShare = 0.4f;
constexpr int kCoverCountdownBase = 15;
constexpr int kCoverCountdownSpread = 25;
constexpr float kBombTargetRangeSq = 10000.0f;
constexpr float kBombStopSq = 3.0f;
constexpr float kPartPickupDelay = 0.1f;
constexpr float kPartSeekRangeSq = 2500.0f;
constexpr float kPartSightLevel = 0.3f;

uint8_t NewCoverCountdown() { return static_cast<uint8_t>(kCoverCountdownBase + RandomInt() % kCoverCountdownSpread); }

// The target as the bot sizes it up: how far it is (squared), the way to
// it (up when both stand on one spot) and the band of distances to fight
// it from.
struct Engagement {
    Soldier* target;
    float distSq;
    Vector3 dir;
    EngagementBand band;
};

// Where the bot's cover stands and how wide it is.
struct CoverPlace {
    Vector3 position{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    bool vehicle = false;
};

Engagement SizeUp(const Soldier* s, Soldier* t) {
    const Vector3 v = Sub(Pos(t), Pos(s));
    const float distSq = LengthSq(v);
    const Vector3 dir = distSq <= 0.001f ? Vector3{0.0f, 0.0f, 1.0f} : Scale(v, 1.0f / std::sqrt(distSq));
    const int theirKind = WeaponKind(t);
    const bool close = theirKind == BotWeaponKind::kFlameThrower || theirKind == BotWeaponKind::kSword;
    return {t, distSq, dir, EngagementBandFor(WeaponKind(s), close)};
}

// Hurt and in the open: run from the target until healed. True while the
// bot still runs.
bool FleeWhileHurt(Soldier* s, const Engagement& e, Vector3* move) {
    if (!(s->ai->stateFlags & kBotHurt) || s->ai->cover) return false;
    if (e.distSq < kFleeRangeSq) {
        *move = Scale(e.dir, -1.0f);
        s->ai->moveFlags |= kBotMoving;
    } else {
        Stop(s);
    }
    if (!(s->health > kHurtRecovered)) return true;
    s->ai->stateFlags &= static_cast<uint8_t>(~kBotHurt);
    return false;
}

// Cover too far from the target is no cover.
void DropCoverOutOfBand(Soldier* s, const Engagement& e, CoverPlace* place) {
    if (s->ai->cover && (!CoverShape(s, &place->position, &place->radius, &place->vehicle) ||
                     DistSq(Pos(e.target), place->position) > e.band.maxSq)) {
        s->ai->cover = nullptr;
        s->ai->moveFlags &= static_cast<uint8_t>(~(kBotToHideSpot | kBotVehicleCover));
    }
}

// A squad holding an area fights from inside it: a goal outside sends the
// bot to the area's edge toward the target. False when the goal lies
// inside, or the squad holds no area.
bool KeepToHeldArea(Soldier* s, const Soldier* t, const Vector3& goal, Vector3* move) {
    const SideObjective* hold = HeldObjective(s->ai->squad);
    if (!hold || !(DistSq2(goal, hold->position) > hold->radius * hold->radius)) return false;
    const Vector3& own = Pos(s);
    const Vector3 edge = Add(hold->position, Scale(Normalized(Sub(Pos(t), hold->position)), hold->radius));
    const float near = (s->ai->moveFlags & kBotEvading) ? 9.0f : 1.0f;
    if (DistSq2(edge, own) <= near) {
        Stop(s);
    } else {
        s->ai->waypoint = Flat(edge);
        *move = Flat(Sub(edge, own));
        s->ai->moveFlags |= kBotMoving;
    }
    return true;
}

// Once closing, the bot walks on until it has arrived at its goal.
void KeepClosing(Soldier* s, const EngagementBand& band, const Vector3& goal, Vector3* move) {
    const float arrived = std::min(kClosingArrived, kClosingArrivedShare * band.preferred);
    if (DistSq(Pos(s), goal) >= arrived * arrived) {
        *move = Sub(goal, Pos(s));
        s->ai->moveFlags |= kBotMoving;
    } else {
        s->ai->stateFlags &= static_cast<uint8_t>(~kBotClosing);
        Stop(s);
    }
}

// A target hiding behind cover, with the bot on the far side of it, is
// flanked: sideways toward the target's side. False when there is nothing
// to flank.
bool FlankHidingTarget(Soldier* s, const BotDirector* director, const Soldier* t, Vector3* move) {
    Vector3 tk;
    float tr = 0.0f;
    bool tv = false;
    if (!CoverShape(t, &tk, &tr, &tv) || !(director->level >= kFlankLevel)) return false;
    const Vector3& own = Pos(s);
    const Vector3 fromCover = Sub(own, tk);
    const Vector3 targetFromCover = Sub(Pos(t), tk);
    if (!(Dot(fromCover, targetFromCover) < 0.0f)) return false;
    const Vector3 q = Sub(tk, own);
    const Vector3 side{q.y, -q.x, 0.0f};
    *move = Dot(side, targetFromCover) > 0.0f ? side : Scale(side, -1.0f);
    s->ai->moveFlags |= kBotMoving;
    return true;
}

// In the open the bot keeps to its band of distances: out of it, it closes
// in (to the held area's edge at most); in it, it flanks a hiding target or
// holds.
void FightInTheOpen(Soldier* s, const BotDirector* director, const Engagement& e, Vector3* move) {
    const Soldier* t = e.target;
    const Vector3 goal = Sub(Pos(t), Scale(e.dir, e.band.preferred));
    const bool outOfBand = e.distSq < e.band.minSq || e.distSq > e.band.maxSq;
    if (outOfBand) {
        if (KeepToHeldArea(s, t, goal, move)) return;
        s->ai->stateFlags |= kBotClosing;
        *move = Sub(goal, Pos(s));
        s->ai->moveFlags |= kBotMoving;
        return;
    }
    if (s->ai->stateFlags & kBotClosing) {
        KeepClosing(s, e.band, goal, move);
        return;
    }
    if (!FlankHidingTarget(s, director, t, move)) Stop(s);
}

// At the hiding spot the bot reloads a half-empty clip and, unless hurt,
// waits out its countdown before it picks a side to peek out to.
void WaitAtHideSpot(Soldier* s) {
    if (Weapon* weapon = s->GetCurrentWeapon())
        if (weapon->GetClipAmmo(true) * 2 < weapon->GetClipSize(true)) weapon->Reload();
    Stop(s);
    if (s->ai->stateFlags & kBotHurt) return;
    if (s->ai->countdown > 0) --s->ai->countdown;
    if (s->ai->countdown >= 1) return;
    if (RandomInt() & 1)
        s->ai->stateFlags |= kBotPeekSide;
    else
        s->ai->stateFlags &= static_cast<uint8_t>(~kBotPeekSide);
    s->ai->countdown = NewCoverCountdown();
    s->ai->moveFlags &= static_cast<uint8_t>(~kBotToHideSpot);
}

void HideBehindCover(Soldier* s, const Vector3& hide, Vector3* move) {
    if (DistSq2(Pos(s), hide) < kArrivedHideSq) {
        WaitAtHideSpot(s);
        return;
    }
    *move = Sub(hide, Pos(s));
    s->ai->moveFlags |= kBotMoving;
}

// At the peeking spot the bot waits out its countdown, then hides again.
void PeekFromCover(Soldier* s, const Vector3& peek, Vector3* move) {
    s->ai->waypoint = Flat(peek);
    if (DistSq2(Pos(s), peek) < kArrivedPeekSq) {
        Stop(s);
        if (s->ai->countdown > 0) --s->ai->countdown;
        if (s->ai->countdown == 0) {
            s->ai->moveFlags |= kBotToHideSpot;
            s->ai->countdown = NewCoverCountdown();
        }
    } else {
        *move = Sub(peek, Pos(s));
        s->ai->moveFlags |= kBotMoving;
    }
}

// Behind cover: hide on its far side from the target, then peek out to one
// side for a while.
void FightFromCover(Soldier* s, const Soldier* t, const CoverPlace& place, Vector3* move) {
    const Vector3& own = Pos(s);
    const Vector3& k = place.position;
    const float w = place.vehicle ? kVehicleHideDistance : place.radius + kHideMargin;
    const Vector3 u = Normalized2(Sub(k, Pos(t)), Normalized2(Sub(own, Pos(t)), Vector3{1.0f, 0.0f, 0.0f}));
    if (s->ai->moveFlags & kBotToHideSpot) {
        HideBehindCover(s, Add(k, Scale(u, w)), move);
        return;
    }
    const Vector3 p{u.y, -u.x, 0.0f};
    const Vector3 sideways = Scale(p, (s->ai->stateFlags & kBotPeekSide) ? w + kPeekMargin : -(w + kPeekMargin));
    PeekFromCover(s, Add(Add(k, Scale(u, w)), sideways), move);
}

}  // namespace

void SoldierBot::CombatMovement(Vector3* move) {
    if (!target) return;
    BotDirector* director = DirectorOf(&soldier);
    if (!director) return;
    const Engagement e = SizeUp(&soldier, target);
    if (FleeWhileHurt(&soldier, e, move)) return;
    CoverPlace place;
    DropCoverOutOfBand(&soldier, e, &place);
    // Cover counts only against a target that has &soldier bot for its target,
    // or against the player.
    const bool useCover = cover && (e.target->ai->target == &soldier || IsLocalPlayer(e.target));
    if (useCover)
        FightFromCover(&soldier, e.target, place, move);
    else
        FightInTheOpen(&soldier, director, e, move);
}

void SoldierBot::Regroup() {
    BotDirector* director = DirectorOf(&soldier);
    if (!squad || !director) return;
    const NavGrid& nav = director->navGrid;
    if (!squad->path.empty()) {
        int start = squad->leader ? squad->PathIndexOf(squad->leader->ai->pathNode) : -1;
        if (start < 0) start = static_cast<int>(squad->path.size()) - 1;
        for (int i = start; i > 0; --i) {
            const BotPathCell& cell = squad->path[static_cast<size_t>(i)];
            if (!nav.IndexInGrid(cell.cell)) break;
            const Vector3 point = nav.CellPoint(cell.cell);
            if (!nav.IsWalkable(&soldier.motion.position, &point, false)) continue;
            waypoint = point;
            moveFlags |= kBotHasWaypoint | kBotOnSquadPath;
            pathNode = cell.id;
        }
    }
    if (!(moveFlags & kBotHasWaypoint)) {
        squad->PlanPath(&soldier);
        moveFlags |= kBotHasWaypoint;
    }
}

void SoldierBot::MoveWithAttachedBomb(Vector3* move) {
    if (!squad || !squad->commander) return;
    if (squad->MemberCount() < 2) {
        const SideCommander* commander = squad->commander;
        const SpottedRecord* nearest = nullptr;
        float best = kBombTargetRangeSq;
        for (const SpottedRecord& r : commander->spotted) {
            if (!(r.soldier->ai->seenMask & commander->SeenBit())) continue;
            // Records lie at z 0: measured on the ground plane.
            const float d = DistSq2(r.position, soldier.motion.position);
            if (d < best) {
                best = d;
                nearest = &r;
            }
        }
        if (!nearest) return;
        if (best < kBombStopSq) {
            Stop(&soldier);
        } else {
            *move = Sub(Pos(nearest->soldier), soldier.motion.position);
            moveFlags |= kBotMoving;
        }
        return;
    }
    *move = Sub(soldier.motion.position, squad->centre);
    moveFlags |= kBotMoving;
    for (Soldier* m : squad->members)
        if (!m->ai->threatProjectile) m->ai->threatProjectile = threatProjectile;
}

bool SoldierBot::SeekBodyPart(Vector3* move) {
    BotDirector* director = DirectorOf(&soldier);
    if (!soldier.world || !director || soldier.world->groundParts.empty()) return false;
    const LooseBodyPart* nearest = nullptr;
    float best = kPartSeekRangeSq;
    for (const LooseBodyPart* part : soldier.world->groundParts) {
        if (part->burnTime > kPartPickupDelay || !part->node) continue;
        const Vector3& at = part->body.position;
        if (director->level < kPartSightLevel && !CanSee(&at)) continue;
        if (soldier.CanPickUpBodyPart(part->node->name) == 0) continue;
        if (!director->navGrid.IsWalkable(&soldier.motion.position, &at, true)) continue;
        const float d = DistSq(at, soldier.motion.position);
        if (d < best) {
            best = d;
            nearest = part;
        }
    }
    if (!nearest) return false;
    *move = Sub(nearest->body.position, soldier.motion.position);
    waypoint = nearest->body.position;
    moveFlags |= kBotMoving;
    return true;
}

void SoldierBot::ApproachFromBehind(Vector3* out) {
    if (!target) return;
    if (Dot(target->motion.heading, soldier.motion.heading) > 0.0f)
        *out = Flat(Sub(Pos(target), soldier.motion.position));
}
