// The handlers of the projectile hit table: damage, kills and limb loss on
// soldiers, blasts for rockets, sticking shells, bouncing grenades and
// pushes on loose items.
#include <string>

#include "audio/synth/synth_sounds.h"
#include "core/math/reflect.h"
#include "core/math/random.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "core/math/vector.h"
#include "world/collision/blast_math.h"
#include "world/collision/body_part_hits.h"
#include "physics/collision_body.h"
#include "world/collision/collision_manager.h"
#include "world/collision/projectile_hit_table.h"
#include "world/collision/projectile_hits.h"
#include "scene/trees/tree.h"
#include "scene/visibility_updater.h"
#include "world/generic_object.h"
#include "world/grenade.h"
#include "world/projectile.h"
#include "world/soldier.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

// One bullet in ten shakes the tree it passes.
constexpr int kShakeOdds = 10;
// Has to stay below kShakeOdds, or no remainder could match it and no tree would sway.
constexpr int kShakeDraw = 2;

// Without a visibility updater every point counts as in view, so impacts still happen.
bool InView(World& w, const Vector3& point) { return !w.visibility || !w.visibility->IsPointCulled(point); }

// The text belongs to the node, so it is good only while that node lives. The cast holds only for
// kHitModelNode; for other details the result is null and has to be checked before use as text.
const char* PartName(const HitRecord& hit) {
    const ModelNode* node = hit.detailKind == kHitModelNode ? static_cast<const ModelNode*>(hit.detail) : nullptr;
    return node ? node->name.c_str() : nullptr;
}

ModelNode* PartNode(const HitRecord& hit) {
    return hit.detailKind == kHitModelNode ? static_cast<ModelNode*>(hit.detail) : nullptr;
}

Vector3 FlightVelocity(const Projectile& p) {
    const ProjectileMotion& m = p.motion;
    return Vector3{m.direction.x * m.speed, m.direction.y * m.speed, m.direction.z * m.speed};
}

// The killer's side is credited, or charged with a team kill.
void CountKillOf(World& w, Soldier* killer, Soldier* victim) {
    // A projectile without an owner changes no score, not even the deaths of the victim's side.
    if (!killer) return;
    // A team kill replaces both the death and the kill. A soldier killed by his own shot ends up
    // here too.
    if (killer->side == victim->side) {
        w.CountTeamKill(killer->side);
    } else {
        w.CountDeath(victim->side);
        w.CountKill(killer->side, killer);
    }
}

void MoveTo(Projectile* p, const Vector3& point) {
    p->SetPosition(&point);
    // The effect keeps a position of its own and would stay behind if only the projectile were
    // moved.
    if (p->effect) p->effect->position = point;
}

// True only on the first contact, so a caller can tie one-time work to the result; a shell already
// stuck is not moved again.
bool Stick(Projectile* p, const Vector3& point) {
    if (p->stuck) return false;
    p->stuck = true;
    MoveTo(p, point);
    return true;
}

ModelNode* RootOf(Model& model) { return model.GetRootNode(); }

}  // namespace

// --- Dispatch -----------------------------------------------------------------------

void CollisionManager::DispatchProjectileHit(Projectile* p, const HitRecord& hit) {
    // The pointer carries no type. The casts below rely on hit.kind, which also picks the table
    // row, to tell what it points to, so a handler placed in the wrong row would receive the wrong
    // class.
    void* object = hit.object;
    using H = ProjectileHitHandler;
    // A flame on a soldier selects None here; OnFlameHitSoldier deals that damage, as it needs the
    // list of contacts rather than a single hit.
    switch (SelectProjectileHitHandler(hit.kind, ProjectileKindOf(*p))) {
    case H::None: break;
    case H::BulletHitSoldier: OnBulletHitSoldier(p, static_cast<Soldier*>(object), hit); break;
    case H::BulletHitVehicle: OnBulletHitVehicle(p, static_cast<Vehicle*>(object), hit); break;
    case H::BulletHitObject: OnBulletHitObject(p, static_cast<GenericObject*>(object), hit); break;
    case H::BulletHitGrenade: OnBulletHitGrenade(p, static_cast<Grenade*>(object), hit); break;
    case H::BulletHitWeapon: OnBulletHitWeapon(p, static_cast<Weapon*>(object), hit); break;
    case H::BulletHitTree: OnBulletHitTree(p, static_cast<Tree*>(object), hit); break;
    case H::BulletHitLoosePart: OnBulletHitLoosePart(p, static_cast<LooseBodyPart*>(object), hit); break;
    case H::RocketHitSoldier: OnRocketHitSoldier(p, static_cast<Soldier*>(object), hit); break;
    case H::RocketHit: OnRocketHit(p, object, hit); break;
    case H::ShakeTree: ShakeTree(p, static_cast<Tree*>(object), hit); break;
    case H::StickyHitSoldier: OnStickyHitSoldier(p, static_cast<Soldier*>(object), hit); break;
    case H::StickyHitVehicle: OnStickyHitVehicle(p, static_cast<Vehicle*>(object), hit); break;
    case H::StickyHitGrenade: OnStickyHitGrenade(p, static_cast<Grenade*>(object), hit); break;
    case H::StickyHitWeapon: OnStickyHitWeapon(p, static_cast<Weapon*>(object), hit); break;
    case H::StickyHitLoosePart: OnStickyHitLoosePart(p, static_cast<LooseBodyPart*>(object), hit); break;
    case H::StickProjectile: StickProjectile(p, object, hit); break;
    case H::BounceProjectile: BounceProjectile(p, object, hit); break;
    case H::BounceOffGrenade: BounceOffGrenade(p, static_cast<Grenade*>(object), hit); break;
    case H::BounceOffWeapon: BounceOffWeapon(p, static_cast<Weapon*>(object), hit); break;
    case H::BounceOffLoosePart: BounceOffLoosePart(p, static_cast<LooseBodyPart*>(object), hit); break;
    }
}

// --- Bullets --------------------------------------------------------------------------

void CollisionManager::OnBulletHitSoldier(Projectile* p, Soldier* soldier, const HitRecord& hit) {
    World& w = *world;
    const char* part = PartName(hit);
    p->alive = false;
    // Read before the damage, so that a bullet into a dead body credits no further kill.
    const bool wasAlive = soldier->health > 0.0f;
    Attack attack;
    attack.position = hit.point;
    attack.amount = p->damage;
    attack.source = p;
    if (part) attack.bodyPart = part;
    soldier->TakeDamage(attack);
    if (wasAlive && !(soldier->health > 0.0f)) CountKillOf(w, p->owner, soldier);
    if (p->owner && p->owner == w.GetLocalPlayer() && part) ShowWorldText(part, 0, 0, &hit.point);
    // Runs for soldiers already dead as well, and part is null when the hit has no model node.
    HandleBodyPartHit(soldier, part, kBodyPartHitBullet, &p->motion.direction, &hit.point);
    // Only the impact depends on the view; damage, score and sound do not.
    if (InView(w, hit.point)) ProjectileImpact(p, &w, hit, soldier, nullptr);
    PlayBulletHitSound(hit.point, hit.normal, p->motion.direction);
}

// A null node only drops the label, but part->collision must be set, since the push reads its
// centre.
void CollisionManager::OnBulletHitLoosePart(Projectile* p, LooseBodyPart* part, const HitRecord& hit) {
    World& w = *world;
    p->alive = false;
    if (p->owner && p->owner == w.GetLocalPlayer() && part->node)
        ShowWorldText(part->node->name.c_str(), 0, 0, &hit.point);
    if (InView(w, hit.point)) ProjectileImpact(p, &w, hit, part, nullptr);
    PlayBulletHitSound(hit.point, hit.normal, p->motion.direction);
    PushItemFromHit(*p, &part->body, part->collision->sphereCentre, hit);
}

void CollisionManager::OnBulletHitGrenade(Projectile* p, Grenade* grenade, const HitRecord& hit) {
    if (InView(*world, hit.point)) ProjectileImpact(p, world, hit, grenade, nullptr);
    p->alive = false;
    PushItemFromHit(*p, &grenade->body, grenade->collision.sphereCentre, hit);
}

void CollisionManager::OnBulletHitWeapon(Projectile* p, Weapon* weapon, const HitRecord& hit) {
    if (InView(*world, hit.point)) ProjectileImpact(p, world, hit, weapon, nullptr);
    p->alive = false;
    PushItemFromHit(*p, &weapon->body, weapon->collision.sphereCentre, hit);
}

// Bullets do not damage objects or vehicles.
void CollisionManager::OnBulletHitObject(Projectile* p, GenericObject* object, const HitRecord& hit) {
    if (InView(*world, hit.point)) ProjectileImpact(p, world, hit, object, nullptr);
    p->alive = false;
}

void CollisionManager::OnBulletHitVehicle(Projectile* p, Vehicle* vehicle, const HitRecord& hit) {
    if (InView(*world, hit.point)) ProjectileImpact(p, world, hit, vehicle, nullptr);
    p->alive = false;
}

// The bullet ends here and leaves the tree's swaying flag alone; ShakeTree sets that for flames.
void CollisionManager::OnBulletHitTree(Projectile* p, Tree* tree, const HitRecord& hit) {
    if (InView(*world, hit.point)) ProjectileImpact(p, world, hit, tree, nullptr);
    p->alive = false;
    PlayBulletObjectHitSound(hit.point, hit.normal, p->motion.direction);
}

// --- Rockets and flames -------------------------------------------------------------

void CollisionManager::OnRocketHitSoldier(Projectile* p, Soldier* soldier, const HitRecord& hit) {
    // Unlike the bullet handlers, the rocket handlers make no InView test, so the impact also
    // takes place out of sight.
    ProjectileImpact(p, world, hit, soldier, nullptr);
    p->alive = false;
}

void CollisionManager::OnRocketHit(Projectile* p, void* object, const HitRecord& hit) {
    ProjectileImpact(p, world, hit, object, nullptr);
    p->alive = false;
}

void CollisionManager::OnFlameHitSoldier(Projectile* p, Soldier* soldier, const std::list<HitRecord>& contacts) {
    // Also keeps the division by the contact count below from dividing by zero.
    if (contacts.empty()) return;
    const bool wasAlive = soldier->health > 0.0f;
    // The contacts split the damage of one step: with damage 30, dt 0.02 and 3 contacts each deals
    // 30 * 0.02 / 3 = 0.2, and the total stays 0.6 however many parts are touched.
    const float share = p->damage * dt / static_cast<float>(contacts.size());
    for (const HitRecord& contact : contacts) {
        Attack attack;
        attack.position = contact.point;
        attack.amount = share;
        attack.source = p;
        if (const char* part = PartName(contact)) attack.bodyPart = part;
        soldier->TakeDamage(attack);
    }
    // Checked once after every contact: a soldier dies (and is counted) once.
    if (wasAlive && !(soldier->health > 0.0f)) {
        ScatterBodyPartsFromBody(soldier);
        CountKillOf(*world, p->owner, soldier);
    }
}

void CollisionManager::ShakeTree(Projectile*, Tree* tree, const HitRecord&) {
    // The hit table sends flames here. The flag is only ever set in this handler, so a draw that
    // fails leaves a swaying tree swaying.
    if (RandomInt() % kShakeOdds == kShakeDraw) tree->swaying = 1;
}

// --- Sticking shells ------------------------------------------------------------------

void CollisionManager::OnStickyHitSoldier(Projectile* p, Soldier* soldier, const HitRecord& hit) {
    // Comes before the stuck test, so the bots are told at every contact handled here, also for a
    // shell that is already stuck.
    if (soldier->world && soldier->world->bots) soldier->world->bots->BombAttached(soldier, p);
    if (p->stuck) return;
    // Not moved: once stuck it follows its fire on the hit body part.
    p->stuck = true;
    ProjectileImpact(p, world, hit, soldier, PartNode(hit));
}

void CollisionManager::OnStickyHitVehicle(Projectile* p, Vehicle* vehicle, const HitRecord& hit) {
    // Stick moves the shell to the contact and turns away repeats, so the impact happens once per
    // shell.
    if (Stick(p, hit.point)) ProjectileImpact(p, world, hit, vehicle, PartNode(hit));
}

void CollisionManager::OnStickyHitLoosePart(Projectile* p, LooseBodyPart* part, const HitRecord& hit) {
    if (p->stuck) return;
    // Set at the first contact, so later ones add neither an impact nor a second push to the part.
    // The shell itself is not moved to the hit point, unlike on a vehicle.
    p->stuck = true;
    ProjectileImpact(p, world, hit, part, part->node);
    PushItemFromHit(*p, &part->body, part->collision->sphereCentre, hit);
}

void CollisionManager::OnStickyHitGrenade(Projectile* p, Grenade* grenade, const HitRecord& hit) {
    if (p->stuck) return;
    p->stuck = true;
    // The impact is given the root node of the grenade's model, not the node named by the hit.
    ProjectileImpact(p, world, hit, grenade, RootOf(grenade->model));
    PushItemFromHit(*p, &grenade->body, grenade->collision.sphereCentre, hit);
}

void CollisionManager::OnStickyHitWeapon(Projectile* p, Weapon* weapon, const HitRecord& hit) {
    if (p->stuck) return;
    p->stuck = true;
    ProjectileImpact(p, world, hit, weapon, RootOf(weapon->model));
    PushItemFromHit(*p, &weapon->body, weapon->collision.sphereCentre, hit);
}

// Makes no impact: the shell just stays at the contact point, and repeated contacts change
// nothing.
void StickProjectile(Projectile* p, void*, const HitRecord& hit) { Stick(p, hit.point); }

// --- Bounces ----------------------------------------------------------------------------

void CollisionManager::BounceProjectileOnTerrain(Projectile* p, const HitRecord& hit) {
    ProjectileMotion& m = p->motion;
    m.position = Vector3{hit.point.x, hit.point.y, hit.point.z + 0.0001f};
    m.previousPosition = hit.point;
    // One step of gravity is the limit. With dt 0.02 it is 0.196, so at restitution 0.5 a speed of
    // 10 bounces (5 > 0.196) and a speed of 0.3 freezes (0.15). The whole speed counts, not just
    // the part along the normal.
    if (m.restitution * m.speed > 9.8f * dt) {
        Vector3 v;
    Vector3Reflect(&v, FlightVelocity(*p), hit.normal);
        v = Vector3{v.x * m.restitution, v.y * m.restitution, v.z * m.restitution};
        // Motion is stored as a unit direction and a speed, so the reflected velocity is split
        // again. A zero speed has no direction and falls through to the freeze.
        const float speed = Vector3Length(v);
        if (speed > 0.0f) {
            m.speed = speed;
            m.direction = Vector3{v.x / speed, v.y / speed, v.z / speed};
            return;
        }
    }
    m.frozen = true;
    m.speed = 0.0f;
}
