// Impact effects of projectiles, and the bounces and pushes of the hit
// table that need nothing of the collision manager.
#include "world/collision/projectile_hits.h"

#include "core/math/reflect.h"
#include "core/math/vector.h"
#include "gfx/models/model.h"
#include "physics/collision_body.h"
#include "physics/force_helpers.h"
#include "scene/lighting_manager.h"
#include "scene/particles/particle_manager.h"
#include "world/collision/blast_math.h"
#include "world/collision/collision_manager.h"
#include "world/collision/projectile_hit_table.h"
#include "world/grenade.h"
#include "world/projectile.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

const Vector3 kBulletLightColour{0.2f, 0.2f, 0.0f};
constexpr float kBulletLightLife = 0.1f;
const Vector3 kRocketLightColour{3.0f, 0.0f, 0.0f};
constexpr float kRocketLightLife = 0.6f;
constexpr int kRocketExplosionVariant = 2;
// A shot item is first lifted a little, then struck.
const Vector3 kItemLift{0.0f, 0.0f, 1.0f};
constexpr float kItemLiftScale = 10.0f;

Vector3 Plus(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }

// Computed from the current motion at each call, so after a bounce it gives the rebound velocity,
// not the incoming one.
Vector3 FlightVelocity(const Projectile& p) {
    const ProjectileMotion& m = p.motion;
    return Vector3{m.direction.x * m.speed, m.direction.y * m.speed, m.direction.z * m.speed};
}

// A world without a lighting manager simply gets no flash.
void AddLight(World* world, const Vector3& at, const Vector3& colour, float life) {
    if (LightingManager* lights = world->GetLightingManager()) lights->AddPointLight(at, colour, life);
}

}  // namespace

// Relies on the numbering of the types: whatever is numbered from kProjectileHandGrenade up counts
// as a grenade, so a type that is not one must be numbered below it.
int ProjectileKindOf(const Projectile& projectile) {
    return projectile.type >= kProjectileHandGrenade ? kProjectileHandGrenade : projectile.type;
}

// Only bullets, rockets and shells have an effect here; other kinds fall through to default. The
// projectile itself is not ended: the caller clears alive, as the projectile pass does after a
// terrain hit.
void ProjectileImpact(Projectile* p, World* world, const HitRecord& hit, void*, ModelNode* attachTo) {
    switch (ProjectileKindOf(*p)) {
    case kProjectileBullet: {
        EmitterParams sparks;
        sparks.position = hit.point;
        sparks.velocity = p->motion.direction;
        sparks.normal = hit.normal;
        world->particles.CreateEmitter(kEmitterRicochet, &sparks);
        // The pointer is dropped with the expired effect, so nothing later reaches it through the
        // projectile.
        if (p->effect) {
            p->effect->Expire();
            p->effect = nullptr;
        }
        // The light stands off the surface by the length of the normal: a hit at z 5 on level
        // ground with normal (0, 0, 1) puts it at z 6.
        AddLight(world, Plus(hit.point, hit.normal), kBulletLightColour, kBulletLightLife);
        break;
    }
    case kProjectileRocket: {
        EmitterParams blast;
        blast.position = hit.point;
        blast.normal = hit.normal;
        blast.variant = kRocketExplosionVariant;
        world->particles.CreateEmitter(kEmitterExplosion, &blast);
        Sphere sphere{hit.point, kBlastRadius};
        world->collision.Explode(&sphere, p->damage, p->owner);
        AddLight(world, Plus(p->motion.position, hit.normal), kRocketLightColour, kRocketLightLife);
        break;
    }
    case kProjectileShell:
        if (attachTo && p->effect) p->effect->AttachToNode(attachTo, hit.point);
        break;
    default: break;
    }
}

// With direction (0.6, 0, -0.8), speed 10, an upward normal and restitution 0.5, the velocity (6,
// 0, -8) reflects to (6, 0, 8) and slows to (3, 0, 4), giving speed 5 and direction (0.6, 0, 0.8).
void BounceProjectile(Projectile* p, void*, const HitRecord& hit) {
    ProjectileMotion& m = p->motion;
    Vector3 v;
    Vector3Reflect(&v, FlightVelocity(*p), hit.normal);
    v = Vector3{v.x * m.restitution, v.y * m.restitution, v.z * m.restitution};
    m.speed = Vector3Length(v);
    // Dividing by a zero speed would fill the direction with NaN.
    if (m.speed > 0.0f) m.direction = Vector3{v.x / m.speed, v.y / m.speed, v.z / m.speed};
    // The flag does not stop collision tests for a bouncing projectile: the pass skips only shells
    // that have it set.
    p->stuck = true;
}

// Needs part->collision to be set; the pass offers no loose part without one. The bounce comes
// first, so the push works with the velocity it leaves, and swapping the two calls would change
// the impulse.
void BounceOffLoosePart(Projectile* p, LooseBodyPart* part, const HitRecord& hit) {
    BounceProjectile(p, part, hit);
    PushItemFromHit(*p, &part->body, part->collision->sphereCentre, hit);
}

void BounceOffGrenade(Projectile* p, Grenade* grenade, const HitRecord& hit) {
    BounceProjectile(p, grenade, hit);
    PushItemFromHit(*p, &grenade->body, grenade->collision.sphereCentre, hit);
}

void BounceOffWeapon(Projectile* p, Weapon* weapon, const HitRecord& hit) {
    BounceProjectile(p, weapon, hit);
    PushItemFromHit(*p, &weapon->body, weapon->collision.sphereCentre, hit);
}

void PushItemFromHit(const Projectile& p, RigidBody* body, const Vector3& centre, const HitRecord& hit) {
    body->resting = 0;
    // The lift is the same for every item and projectile, as neither mass nor speed enters it
    // here.
    AddForce(kItemLift, kItemLiftScale, body);
    ApplyContactImpulse(hit.point, hit.normal, FlightVelocity(p), p.motion.mass, p.motion.restitution, centre, body);
}
