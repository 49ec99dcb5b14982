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

}  // namespace

using namespace bot;

void Soldier::CombatMovement(Vector3* move) {
    if (!target) return;
    BotDirector* director = DirectorOf(this);
    if (!director) return;
    Soldier* t = target;
    const Vector3& own = motion.position;
    Vector3 v = Sub(Pos(t), own);
    const float s = LengthSq(v);
    Vector3 dir;
    if (s <= 0.001f) {
        v = dir = Vector3{0.0f, 0.0f, 1.0f};
    } else {
        dir = Scale(v, 1.0f / std::sqrt(s));
    }
    const int theirKind = WeaponKind(t);
    const bool close = theirKind == BotWeaponKind::kFlameThrower || theirKind == BotWeaponKind::kSword;
    const EngagementBand band = EngagementBandFor(WeaponKind(this), close);

    // 1. Hurt and in the open: run.
    if ((stateFlags & kBotHurt) && !cover) {
        if (s < kFleeRangeSq) {
            *move = Scale(dir, -1.0f);
            moveFlags |= kBotMoving;
        } else {
            Stop(this);
        }
        if (!(health > kHurtRecovered)) return;
        stateFlags &= static_cast<uint8_t>(~kBotHurt);
    }

    // 2. Cover too far from the target is no cover.
    Vector3 k;
    float radius = 0.0f;
    bool vehicle = false;
    if (cover && (!CoverShape(this, &k, &radius, &vehicle) || DistSq(Pos(t), k) > band.maxSq)) {
        cover = nullptr;
        moveFlags &= static_cast<uint8_t>(~(kBotToHideSpot | kBotVehicleCover));
    }

    const bool useCover = cover && (t->target == this || IsLocalPlayer(t));
    if (!useCover) {
        const Vector3 goal = Sub(Pos(t), Scale(dir, band.preferred));
        const bool outOfBand = s < band.minSq || s > band.maxSq;
        if (outOfBand) {
            const SideObjective* hold = nullptr;
            if (squad && squad->order == SquadOrder::HoldArea && squad->commander && squad->objectiveIndex >= 0 &&
                squad->objectiveIndex < static_cast<int>(squad->commander->objectives.size()))
                hold = &squad->commander->objectives[static_cast<size_t>(squad->objectiveIndex)];
            if (hold && DistSq2(goal, hold->position) > hold->radius * hold->radius) {
                const Vector3 edge =
                    Add(hold->position, Scale(Normalized(Sub(Pos(t), hold->position)), hold->radius));
                const float near = (moveFlags & kBotEvading) ? 9.0f : 1.0f;
                if (DistSq2(edge, own) <= near) {
                    Stop(this);
                } else {
                    waypoint = Flat(edge);
                    *move = Flat(Sub(edge, own));
                    moveFlags |= kBotMoving;
                }
                return;
            }
            stateFlags |= kBotClosing;
            *move = Sub(goal, own);
            moveFlags |= kBotMoving;
            return;
        }
        if (stateFlags & kBotClosing) {
            const float arrived = std::min(kClosingArrived, kClosingArrivedShare * band.preferred);
            if (DistSq(own, goal) >= arrived * arrived) {
                *move = Sub(goal, own);
                moveFlags |= kBotMoving;
            } else {
                stateFlags &= static_cast<uint8_t>(~kBotClosing);
                Stop(this);
            }
            return;
        }
        // In band: flank a target that hides, else hold.
        Vector3 tk;
        float tr = 0.0f;
        bool tv = false;
        if (CoverShape(t, &tk, &tr, &tv) && director->level >= kFlankLevel) {
            const Vector3 fromCover = Sub(own, tk);
            const Vector3 targetFromCover = Sub(Pos(t), tk);
            if (Dot(fromCover, targetFromCover) < 0.0f) {
                const Vector3 q = Sub(tk, own);
                const Vector3 side{q.y, -q.x, 0.0f};
                *move = Dot(side, targetFromCover) > 0.0f ? side : Scale(side, -1.0f);
                moveFlags |= kBotMoving;
                return;
            }
        }
        Stop(this);
        return;
    }

    // 4. Behind cover: hide, then peek out to one side for a while.
    const float w = vehicle ? kVehicleHideDistance : radius + kHideMargin;
    const Vector3 u = Normalized2(Sub(k, Pos(t)), Normalized2(Sub(own, Pos(t)), Vector3{1.0f, 0.0f, 0.0f}));
    const Vector3 p{u.y, -u.x, 0.0f};
    if (moveFlags & kBotToHideSpot) {
        const Vector3 hide = Add(k, Scale(u, w));
        if (DistSq2(own, hide) < kArrivedHideSq) {
            if (Weapon* weapon = GetCurrentWeapon())
                if (weapon->GetClipAmmo(true) * 2 < weapon->GetClipSize(true)) weapon->Reload();
            Stop(this);
            if (stateFlags & kBotHurt) return;
            if (countdown > 0) --countdown;
            if (countdown >= 1) return;
            if (RandomInt() & 1)
                stateFlags |= kBotPeekSide;
            else
                stateFlags &= static_cast<uint8_t>(~kBotPeekSide);
            countdown = NewCoverCountdown();
            moveFlags &= static_cast<uint8_t>(~kBotToHideSpot);
        } else {
            *move = Sub(hide, own);
            moveFlags |= kBotMoving;
        }
        return;
    }
    const Vector3 sideways = Scale(p, (stateFlags & kBotPeekSide) ? w + kPeekMargin : -(w + kPeekMargin));
    const Vector3 peek = Add(Add(k, Scale(u, w)), sideways);
    waypoint = Flat(peek);
    if (DistSq2(own, peek) < kArrivedPeekSq) {
        Stop(this);
        if (countdown > 0) --countdown;
        if (countdown == 0) {
            moveFlags |= kBotToHideSpot;
            countdown = NewCoverCountdown();
        }
    } else {
        *move = Sub(peek, own);
        moveFlags |= kBotMoving;
    }
}

void Soldier::Regroup() {
    BotDirector* director = DirectorOf(this);
    if (!squad || !director) return;
    const NavGrid& nav = director->navGrid;
    if (!squad->path.empty()) {
        int start = squad->leader ? squad->PathIndexOf(squad->leader->pathNode) : -1;
        if (start < 0) start = static_cast<int>(squad->path.size()) - 1;
        for (int i = start; i > 0; --i) {
            const BotPathCell& cell = squad->path[static_cast<size_t>(i)];
            if (!nav.IndexInGrid(cell.cell)) break;
            const Vector3 point = nav.CellPoint(cell.cell);
            if (!nav.IsWalkable(&motion.position, &point, false)) continue;
            waypoint = point;
            moveFlags |= kBotHasWaypoint | kBotOnSquadPath;
            pathNode = cell.id;
        }
    }
    if (!(moveFlags & kBotHasWaypoint)) {
        squad->PlanPath(this);
        moveFlags |= kBotHasWaypoint;
    }
}

void Soldier::MoveWithAttachedBomb(Vector3* move) {
    if (!squad || !squad->commander) return;
    if (squad->MemberCount() < 2) {
        const SideCommander* commander = squad->commander;
        const SpottedRecord* nearest = nullptr;
        float best = kBombTargetRangeSq;
        for (const SpottedRecord& r : commander->spotted) {
            if (!(r.soldier->seenMask & commander->SeenBit())) continue;
            // Records lie at z 0: measured on the ground plane.
            const float d = DistSq2(r.position, motion.position);
            if (d < best) {
                best = d;
                nearest = &r;
            }
        }
        if (!nearest) return;
        if (best < kBombStopSq) {
            Stop(this);
        } else {
            *move = Sub(Pos(nearest->soldier), motion.position);
            moveFlags |= kBotMoving;
        }
        return;
    }
    *move = Sub(motion.position, squad->centre);
    moveFlags |= kBotMoving;
    for (Soldier* m : squad->members)
        if (!m->threatProjectile) m->threatProjectile = threatProjectile;
}

bool Soldier::SeekBodyPart(Vector3* move) {
    BotDirector* director = DirectorOf(this);
    if (!world || !director || world->groundParts.empty()) return false;
    const LooseBodyPart* nearest = nullptr;
    float best = kPartSeekRangeSq;
    for (const LooseBodyPart* part : world->groundParts) {
        if (part->burnTime > kPartPickupDelay || !part->node) continue;
        const Vector3& at = part->body.position;
        if (director->level < kPartSightLevel && !CanSee(&at)) continue;
        if (CanPickUpBodyPart(part->node->name) == 0) continue;
        if (!director->navGrid.IsWalkable(&motion.position, &at, true)) continue;
        const float d = DistSq(at, motion.position);
        if (d < best) {
            best = d;
            nearest = part;
        }
    }
    if (!nearest) return false;
    *move = Sub(nearest->body.position, motion.position);
    waypoint = nearest->body.position;
    moveFlags |= kBotMoving;
    return true;
}

void Soldier::ApproachFromBehind(Vector3* out) {
    if (!target) return;
    if (Dot(target->motion.heading, motion.heading) > 0.0f) *out = Flat(Sub(Pos(target), motion.position));
}
