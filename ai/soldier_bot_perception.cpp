// What a bot sees and whom it fights: the view cone, line of sight, its
// own look around, target choice and the reaction to being hit.
#include "ai/bot_director.h"
#include "ai/bot_soldier.h"
#include "core/math/random.h"
#include "world/projectile.h"
#include "world/world.h"

namespace {

// Tangent of 60 degrees: a point passes while its sideways offset stays under 1.73 times its
// forward distance. At 10 ahead, 17 to the side is inside and 18 is outside.
constexpr float kConeSlope = 1.73205f;
constexpr float kHurtHealth = 25.0f;
constexpr float kCurrentTargetBonus = 1.15f;
// Cosine of about 41 degrees, measured from the body's heading and not from the look direction.
constexpr float kAlertedConeDot = 0.75f;
constexpr int kUnarmedOwnThreat = 5;
constexpr int kUnarmedEnemyThreat = 10;

}  // namespace

using namespace bot;

void SoldierBot::GetLookDirection(Vector3* out) const {
    const Vector3 d = Sub(soldier.lookPoint, soldier.motion.position);
    // A look point within about 0.7 units gives no dependable direction, so the heading stands in
    // for it.
    if (LengthSq(d) < 0.5f) {
        *out = soldier.motion.heading;
        return;
    }
    *out = Normalized(d, soldier.motion.heading);
}

// Tests only range and view cone; what stands between is left to HasLineOfSight. Without a
// director nothing is seen.
bool SoldierBot::CanSee(const Vector3* point) const {
    const BotDirector* director = DirectorOf(&soldier);
    if (!director) return false;
    Vector3 look;
    GetLookDirection(&look);
    const Vector3 d = Sub(*point, soldier.motion.position);
    return ViewConeContains(d.x, d.y, d.z, look.x, look.y, look.z, director->viewRangeSq);
}

bool SoldierBot::HasLineOfSight(Soldier* other) {
    Vector3 eye, d;
    EyeRay(&soldier, other, &eye, &d);
    // Both on one spot leave no direction to normalize, so an arbitrary level one is used.
    if (LengthSq(d) < 0.1f) d = Vector3{1.0f, 0.0f, 0.0f};
    Vector3 look;
    GetLookDirection(&look);
    const float along = Dot(d, look);
    const float lateral = std::fabs(d.x * look.y - d.y * look.x);
    // A point behind gives a negative forward part and fails here, before the ray is cast. Range
    // is not tested, so LookAround calls CanSee first.
    if (!(along * kConeSlope > lateral)) return false;
    return RayHitsSoldier(&soldier, other, eye, Normalized(d));
}

// Scores the enemies its side has marked as seen and keeps the highest. If none scores, a target
// still in range stays.
void SoldierBot::ChooseTarget() {
    BotDirector* director = DirectorOf(&soldier);
    if (!squad || !squad->commander || !director || RawWeaponKind(&soldier) == BotWeaponKind::kFlag) return;
    const SideCommander* commander = squad->commander;
    if (target && DistSq(Pos(target), soldier.motion.position) > director->viewRangeSq) target = nullptr;

    const ObstacleGrid& grid = director->obstacleGrid;
    int32_t column = 0, row = 0;
    grid.BucketOf(soldier.motion.position.x, soldier.motion.position.y, &column, &row);
    const int ownKind = RawWeaponKind(&soldier);
    float best = 0.0f;
    grid.ForEachBucketAround(column, row, GridEdge::kWholeGrid, [&](int c, int r) {
        const std::list<BotSquad*>* listed = grid.SquadsAt(c, r);
        if (!listed) return;
        for (const BotSquad* other : *listed) {
            if (other->commander == commander) continue;
            for (Soldier* b : other->members) {
                // The mark belongs to the commander, so a bot may pick an enemy that only another
                // squad of its side has spotted.
                if (!(b->ai->seenMask & commander->SeenBit())) continue;
                const Vector3 toB = Sub(Pos(b), soldier.motion.position);
                const float d = LengthSq(toB);
                if (d > director->viewRangeSq) continue;
                const int band = ThreatDistanceBand(d);
                int threat = ownKind < 0 ? kUnarmedOwnThreat : director->threats.Value(ownKind, band);
                const int theirKind = RawWeaponKind(b);
                threat += theirKind < 0 ? kUnarmedEnemyThreat : director->threats.Value(theirKind, band);
                // Wounded enemies score higher. With both unarmed the threat is 5 + 10, so an
                // enemy at health 50 gets 10 - 5 + 15 = 20; targeting this bot makes it 40, an
                // attached bomb 10.
                float score = 10.0f - b->health * 0.1f + static_cast<float>(threat);
                if (b == target) score *= kCurrentTargetBonus;
                if (b->ai->target == &soldier) score *= 2.0f;
                if ((moveFlags & kBotAlerted) && Dot(soldier.motion.heading, Normalized(toB)) > kAlertedConeDot)
                    score *= 2.0f;
                if (b->ai->stateFlags & kBotBombAttached) score *= 0.25f;
                if (score > best) {
                    best = score;
                    target = b;
                }
            }
            if ((moveFlags & kBotAlerted) && target && target->ai->target == &soldier)
                moveFlags &= static_cast<uint8_t>(~kBotAlerted);
        }
    });

    if (target) return;
    // Must run before cover is cleared below, since only a leader who was in cover plans the
    // squad's path anew here.
    if (squad->leader == &soldier && cover) {
        waypoint = Flat(soldier.motion.position);
        squad->PlanPath();
    }
    cover = nullptr;
    moveFlags &= static_cast<uint8_t>(~(kBotToHideSpot | kBotVehicleCover));
}

void SoldierBot::LookAround() {
    BotDirector* director = DirectorOf(&soldier);
    if (!squad || !squad->commander || !director) return;
    SideCommander* commander = squad->commander;
    const ObstacleGrid& grid = director->obstacleGrid;
    int32_t column = 0, row = 0;
    grid.BucketOf(soldier.motion.position.x, soldier.motion.position.y, &column, &row);
    grid.ForEachBucketAround(column, row, GridEdge::kSkipLastRowAndColumn, [&](int c, int r) {
        const std::list<BotSquad*>* listed = grid.SquadsAt(c, r);
        if (!listed) return;
        for (const BotSquad* other : *listed) {
            if (other->commander == commander) continue;
            for (Soldier* e : other->members) {
                if ((e->ai->seenMask & commander->SeenBit()) || !(e->health > 0.0f)) continue;
                if (!CanSee(&Pos(e)) || !HasLineOfSight(e)) continue;
                // Listed and seen are separate marks: an enemy already listed but not marked seen
                // is marked again without a second record.
                if (!(e->ai->seenMask & commander->ListedBit())) {
                    commander->spotted.push_back(SpottedRecord{e, Flat(Pos(e))});
                    e->ai->seenMask |= commander->ListedBit();
                }
                e->ai->seenMask |= commander->SeenBit();
            }
        }
    });

    // Comes after the marking, so an enemy spotted in this pass can be chosen at once, and before
    // the alert is cleared, since scoring reads it.
    ChooseTarget();
    if (!target && squad && !squad->enemyNear && squad->underFire) {
        // In percent: level 0 gives 10, level 0.5 gives 60, and from about 0.9 the report is
        // certain. A failed roll leaves underFire set, so a later look tries again.
        const float chance = director->level * 100.0f + 10.0f;
        if (static_cast<float>(RandomInt() % 100) < chance) {
            // alertDir points back toward the shot's origin; negated, it is the way the shot
            // travelled.
            squad->commander->ReportThreat(soldier.motion.position.x, soldier.motion.position.y,
                                           soldier.motion.position.z, -alertDir.x, -alertDir.y, -alertDir.z);
            squad->underFire = 0;
        }
    }
    moveFlags &= static_cast<uint8_t>(~kBotAlerted);
}

void SoldierBot::ReactToAttack(PositionedObject* source) {
    if (!squad) return;
    // Set even when the source is null. FleeWhileHurt clears it only above health 60, so a bot
    // healed from 20 to 40 still counts as hurt.
    if (soldier.health < kHurtHealth) stateFlags |= kBotHurt;
    const Projectile* shot = dynamic_cast<const Projectile*>(source);
    Soldier* shooter = shot ? shot->owner : nullptr;
    if (shooter && IsLocalPlayer(shooter) && shooter->health > 0.0f && shooter->side != soldier.side)
        shooter->ai->target = &soldier;
    // An alert already running keeps its first direction, and a bot in a mutual fight is not
    // distracted.
    if ((moveFlags & kBotAlerted) || (target && target->ai->target == &soldier)) return;
    if (!shot) return;
    // Where the projectile came from: its start, not back along its last
    // step, which a bounce may have turned.
    Vector3 d = Flat(Sub(shot->start, shot->motion.position));
    if (d.x == 0.0f && d.y == 0.0f) return;
    d = Normalized(d);
    // With an enemy near, only the bot that was hit turns alert, whoever fired. Otherwise an
    // enemy's shot alerts the whole squad and sets underFire, which LookAround turns into a threat
    // report.
    if (squad->enemyNear) {
        moveFlags |= kBotAlerted;
        alertDir = d;
        return;
    }
    if (!shooter || shooter->side == soldier.side) return;
    squad->underFire = 1;
    for (Soldier* m : squad->members) {
        m->ai->moveFlags |= kBotAlerted;
        m->ai->alertDir = d;
    }
}
