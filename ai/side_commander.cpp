// The commander's squad list and spotted list, and its spotting pass.
#include "ai/side_commander.h"

#include <algorithm>

#include "ai/bot_director.h"
#include "ai/bot_soldier.h"
#include "core/math/random.h"
#include "world/world.h"

namespace {

// Keeps a side's squads in step with what they meet. Spot ties it together: it tests this side's
// squads against living enemies in neighbouring buckets, records those seen, hands soldiers who
// strayed from their leader back to the director, then merges small squads standing close
// together. Squads live in a std::list, so pointers held by buckets and objectives stay good while
// others are added. Removal has two stages: RemoveSquad unlinks and marks, and SweepRemovedSquads
// frees once no loop is walking the list.
constexpr float kStragglerDistanceSq = 900.0f;
// Squared like the limit above: stragglers are more than 30 units from their leader, and squads
// with centres up to 20 units apart may merge.
constexpr float kMergeDistanceSq = 400.0f;
constexpr int kMergeMaxMembers = 4;

}  // namespace

using namespace bot;

// A side owns two neighbouring bits of a seenMask: side 1 gets 1 << 2 = 4 for seen and 8 for
// listed. The & 15 keeps the shift within 32 bits, so sides 0 to 15 have bits of their own.
SideCommander::SideCommander(int sideIndex, World* owner)
    : thinkTimer(static_cast<float>(RandomInt() % 1000) * 0.001f),
      sideBit(1u << (2 * (sideIndex & 15))),
      side(static_cast<uint8_t>(sideIndex)),
      world(owner) {}

BotDirector* SideCommander::Director() const { return BotsOf(world); }

BotSquad* SideCommander::AddSquad(const BotSquad& squad) {
    squads.push_back(squad);
    BotSquad* stored = &squads.back();
    stored->commander = this;
    return stored;
}

void SideCommander::RemoveSquad(BotSquad* squad) {
    if (squad->removed) return;
    if (squad->objectiveIndex >= 0 && squad->objectiveIndex < static_cast<int>(objectives.size()))
        objectives[static_cast<size_t>(squad->objectiveIndex)].squads.remove(squad);
    // The bucket fields must name the bucket that lists the squad, or the grid keeps a pointer to
    // it after the sweep.
    if (BotDirector* director = Director())
        if (std::list<BotSquad*>* bucket = director->obstacleGrid.SquadsAt(squad->bucketColumn, squad->bucketRow))
            bucket->remove(squad);
    // Join targets are cleared whichever squad they name, so none can point at this one once it is
    // freed.
    for (BotSquad& other : squads)
        if (other.joinTarget) other.joinTarget = nullptr;
    // Freed by the next sweep: the pass that emptied it may still be
    // walking the list or the squad itself.
    squad->removed = true;
    squad->members.clear();
    squad->leader = nullptr;
}

void SideCommander::SweepRemovedSquads() {
    squads.remove_if([](const BotSquad& s) { return s.removed; });
}

SpottedRecord* SideCommander::FindSpotted(const Soldier* soldier) {
    for (SpottedRecord& r : spotted)
        if (r.soldier == soldier) return &r;
    return nullptr;
}

void SideCommander::RecordSighting(Soldier* soldier, const Vector3& position) {
    // A clear listed bit spares the scan on a first sighting. If the bit is set but the record has
    // gone, a new one is added below.
    if (soldier->ai->seenMask & ListedBit()) {
        if (SpottedRecord* r = FindSpotted(soldier)) {
            r->position = Flat(position);
            return;
        }
    }
    spotted.push_back(SpottedRecord{soldier, Flat(position)});
    soldier->ai->seenMask |= ListedBit();
}

// --- Spotting ------------------------------------------------------------------

void SideCommander::Spot() {
    BotDirector* director = Director();
    if (!world || !director) return;
    for (int s = 0; s < world->GetSideCount(); ++s) {
        if (s == side) continue;
        for (Soldier* enemy : *world->GetSideSoldiers(static_cast<unsigned>(s))) {
            if (!(enemy->health > 0.0f) || !enemy->ai->squad) continue;
            if (!IsLocalPlayer(enemy) && !enemy->controllable) continue;
            // Seen is worked out afresh on each pass, while the listed bit and the record outlast
            // it.
            enemy->ai->seenMask &= ~SeenBit();
            const BotSquad* theirs = enemy->ai->squad;
            for (BotSquad& ours : squads) {
                if (enemy->ai->seenMask & SeenBit()) break;
                if (ours.removed) continue;
                if (std::abs(ours.bucketColumn - theirs->bucketColumn) > 1 ||
                    std::abs(ours.bucketRow - theirs->bucketRow) > 1)
                    continue;
                for (Soldier* looker : ours.members) {
                    if (enemy->ai->seenMask & SeenBit()) break;
                    if (!looker->ai->CanSee(&Pos(enemy))) continue;
                    Vector3 eye, direction;
                    EyeRay(looker, enemy, &eye, &direction);
                    bool seen = true;
                    // With eye and target almost on one point there is no direction to normalise,
                    // so the enemy counts as seen without a ray.
                    if (LengthSq(direction) > 0.00001f)
                        seen = RayHitsSoldier(looker, enemy, eye, Normalized(direction));
                    if (!seen) continue;
                    enemy->ai->seenMask |= SeenBit();
                    RecordSighting(enemy, Pos(enemy));
                }
            }
        }
    }
    DropStragglers();
    bool merged = false;
    for (BotSquad& squad : squads) {
        if (squad.removed || squad.members.empty() || squad.MemberCount() > kMergeMaxMembers) continue;
        if (MergeNearbySquads(&squad)) merged = true;
    }
    if (merged)
        for (BotSquad& squad : squads)
            if (!squad.removed && squad.members.empty()) RemoveSquad(&squad);
}

void SideCommander::DropStragglers() {
    BotDirector* director = Director();
    if (!director) return;
    for (BotSquad& squad : squads) {
        if (squad.removed || !squad.leader) continue;
        std::vector<Soldier*> stragglers;
        for (Soldier* m : squad.members)
            if (m != squad.leader && DistSq(Pos(m), Pos(squad.leader)) > kStragglerDistanceSq) stragglers.push_back(m);
        // Collected beforehand because RemoveMember changes the list the loop above walks.
        for (Soldier* m : stragglers) {
            squad.RemoveMember(m);  // not the leader: the squad stays
            director->AddSoldier(m);
        }
    }
}

bool SideCommander::MergeNearbySquads(BotSquad* d) {
    BotDirector* director = Director();
    if (!director) return false;
    bool grew = false;
    for (BotSquad& q : squads) {
        // Tested before each merge, not after: a squad of 4 can still take in one of 3 and reach
        // 7, and then it stops.
        if (d->MemberCount() > kMergeMaxMembers) break;
        if (&q == d || q.removed || q.members.empty() || !q.leader || IsLocalPlayer(q.leader)) continue;
        if (q.objectiveIndex != d->objectiveIndex || RawWeaponKind(q.leader) == BotWeaponKind::kFlag) continue;
        if (DistSq(q.centre, d->centre) > kMergeDistanceSq) continue;
        bool pair = false;
        for (Soldier* a : d->members) {
            for (Soldier* b : q.members)
                if (a->ai->HasLineOfSight(b) && director->navGrid.IsWalkable(&Pos(a), &Pos(b), true)) {
                    pair = true;
                    break;
                }
            if (pair) break;
        }
        if (!pair) continue;
        // Q keeps its objective link, emptied; the pass removes it.
        for (Soldier* m : q.ReleaseMembers(-1)) d->AddMember(m);
        grew = true;
        // MergeIntoNearbySquad only moves squads of one or two, so a third member ends the order
        // to join.
        if (d->order == SquadOrder::JoinSquad && d->MemberCount() > 2) d->order = IdleOrderOfSide(side);
    }
    return grew;
}
