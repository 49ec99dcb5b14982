// One blast applied to everything of the world: bodies are pushed away,
// soldiers and destructible objects damaged with a falloff, kills credited
// to whoever caused it, dropped grenades set off in a chain.
#include <cmath>
#include <string>
#include <vector>

#include "audio/synth/synth_sounds.h"
#include "core/math/overlap.h"
#include "core/math/vector.h"
#include "physics/collision_body.h"
#include "physics/collision_tests.h"
#include "physics/force_helpers.h"
#include "physics/vehicle_body.h"
#include "scene/particles/particle_manager.h"
#include "world/collision/blast_math.h"
#include "world/collision/body_part_hits.h"
#include "world/collision/collision_manager.h"
#include "world/generic_object.h"
#include "world/grenade.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

// Applies one blast to the world in a fixed order: soldiers, vehicles, loose parts and
// destructible objects are tested against the caller's full sphere, then that sphere is given the
// item radius and dropped grenades and weapons are tested against this core. Soldiers and objects
// take damage, vehicles get a short push of their own, and the other items receive an impulse.
// Grenades set off are removed first, then Explode calls itself at each old position with the same
// source, so later kills go to the same soldier. The chain ends because each further blast has
// already used up a grenade.
constexpr float kBlastPushScale = 0.2f;
// A vehicle is thrown harder the farther its body is from the centre; the
// push lasts so short that its next sub-step applies it whole.
constexpr float kVehicleBlastStrength = 3.0f;
constexpr float kVehicleBlastDuration = 0.00001f;
// Goes into burnTime. The item pass attracts no ground part while that is above zero, so a blasted
// part is not drawn to a soldier at once.
constexpr float kBlastPickupDelay = 3.0f;
constexpr int kChainExplosionVariant = 0;

void ShowAmount(long amount, const Vector3& where) {
    const std::string text = std::to_string(amount);
    ShowWorldText(text.c_str(), 0, 0, &where);
}

Sphere InstanceSphere(const CollisionInstance* instance) {
    return Sphere{instance->sphereCentre, instance->sphereRadius};
}

// Chained blasts use the damage of type 0, whichever grenade was caught. Without that entry the
// damage is 0, yet vehicles are still thrown, since their push does not depend on damage.
float ChainDamage() {
    const GrenadeType* type = GrenadeTypeTable::Get(0);
    return type ? type->damage : 0.0f;
}

}  // namespace

void CollisionManager::Explode(Sphere* blast, float damage, Soldier* source) {
    if (!world || !blast) return;
    World& w = *world;
    const Sphere whole = *blast;

    for (size_t i = 0; i < w.soldiers.size(); ++i) {
        Soldier* soldier = w.soldiers[i];
        HitRecord hit;
        // Soldiers already dead are passed over, so a chained blast cannot count the same kill
        // again.
        if (!(soldier->health > 0.0f) || !IntersectSphereBody(whole, &soldier->collision, &hit)) continue;
        BlastSoldier(whole, damage, soldier, hit, source);
    }
    for (Vehicle* vehicle : w.vehicles) {
        HitRecord hit;
        OrientedBox hull;
        // The hull box is brought up to date: the visibility thread reads it.
        ScopedLock hold(w.lock);
        if (!IntersectSphereBody(whole, &vehicle->collision, &hit) || !vehicle->GetHullBox(&hull)) continue;
        BlastVehicle(whole.centre, hull.centre, hit.point, &vehicle->body);
    }

    for (LooseBodyPart* part : w.groundParts) {
        if (!part->collision || !TestSphereSphere(InstanceSphere(part->collision), whole)) continue;
        part->burnTime = kBlastPickupDelay;
        BlastImpulse(whole, damage, &part->body, part->body.position, part->collision->sphereCentre);
    }
    for (LooseBodyPart* piece : w.debrisA)
        if (piece->collision && TestSphereSphere(InstanceSphere(piece->collision), whole))
            BlastImpulse(whole, damage, &piece->body, piece->body.position, piece->collision->sphereCentre);
    for (GenericObject* object : w.genericObjects) {
        HitRecord hit;
        if (!object->IsAlive() || !object->IsDestructible()) continue;
        if (!IntersectSphereBody(whole, &object->collision, &hit)) continue;
        BlastGenericObject(whole, damage, object, hit);
    }
    for (LooseBodyPart* piece : w.debrisB)
        if (piece->collision && TestSphereSphere(InstanceSphere(piece->collision), whole))
            BlastImpulse(whole, damage, &piece->body, piece->body.position, piece->collision->sphereCentre);

    // The items only feel the core of the blast. The caller's sphere keeps
    // the small radius: its callers read it back.
    blast->radius = kItemBlastRadius;
    const Sphere core = *blast;

    std::vector<Grenade*> chain;
    for (Grenade* grenade : w.groundGrenades) {
        const Sphere body = grenade->collision.GetSphere();
        if (!TestSphereSphere(body, core)) continue;
        // Both spheres share one centre, so a grenade that touches the core can miss the full
        // sphere only if the caller's radius was below kItemBlastRadius; it is then pushed instead
        // of set off.
        if (TestSphereSphere(body, whole)) chain.push_back(grenade);
        else BlastImpulse(core, damage, &grenade->body, grenade->body.position, body.centre);
    }
    // Every chained grenade leaves the world before any chained blast runs,
    // so none goes off twice.
    std::vector<Vector3> chained;
    for (Grenade* grenade : chain) {
        EmitterParams params;
        params.position = grenade->body.position;
        params.variant = kChainExplosionVariant;
        w.particles.CreateEmitter(kEmitterExplosion, &params);
        // The position is saved before the grenade is deleted; the chained blasts work from these
        // copies alone.
        chained.push_back(grenade->body.position);
        w.DeleteGrenade(grenade);
    }
    // These run to their end, deeper chains included, before this blast pushes the weapons and
    // plays its sound.
    for (const Vector3& at : chained) {
        Sphere next{at, kBlastRadius};
        Explode(&next, ChainDamage(), source);
    }

    for (Weapon* weapon : w.groundWeapons) {
        const Sphere body = weapon->collision.GetSphere();
        if (TestSphereSphere(body, core))
            BlastImpulse(core, damage, &weapon->body, weapon->body.position, body.centre);
    }
    PlayExplosionSound(whole.centre);
}

void CollisionManager::BlastSoldier(const Sphere& blast, float damage, Soldier* soldier, const HitRecord& hit,
                                    Soldier* source) {
    // The soldier takes the exact amount and only the number shown is rounded: 37.5 is dealt as
    // 37.5 and displayed as 38.
    const float amount = damage * BlastFalloff(Vector3Distance(blast.centre, hit.point), blast.radius);
    Attack attack;
    attack.position = hit.point;
    attack.amount = amount;
    soldier->TakeDamage(attack);
    ShowAmount(static_cast<long>(std::floor(amount + 0.5f)), hit.point);
    if (!(soldier->health > 0.0f)) {
        if (source) {
            // Without a source nothing is counted. A source killed by his own blast is on his own
            // side, so it counts as a team kill.
            if (source->side == soldier->side) {
                world->CountTeamKill(soldier->side);
            } else {
                world->CountKill(source->side, source);
                world->CountDeath(soldier->side);
            }
        }
        DetachAllBodyParts(soldier);
    }
}

void CollisionManager::BlastGenericObject(const Sphere& blast, float damage, GenericObject* object,
                                          const HitRecord& hit) {
    const float distance = Vector3Distance(blast.centre, hit.point);
    // Here the rounded number is also the damage dealt: 37.4 becomes 37 for both.
    const long amount = static_cast<long>(std::floor(damage * BlastFalloff(distance, blast.radius) + 0.5f));
    object->ApplyDamage(static_cast<int>(amount));
    ShowAmount(amount, hit.point);
}

void CollisionManager::BlastImpulse(const Sphere& blast, float damage, RigidBody* body, const Vector3& point,
                                    const Vector3& centre) {
    const float strength = BlastFalloff(Vector3Distance(blast.centre, point), blast.radius) * damage;
    // StepFreeBody skips a resting body, so without this the push would not move it.
    body->resting = 0;
    AddForceAtPoint(BlastPush(blast.centre, blast.radius, point), kBlastPushScale * strength, point, centre, body);
}

void CollisionManager::BlastVehicle(const Vector3& blastCentre, const Vector3& bodyCentre, const Vector3& contact,
                                    VehicleBody* body) {
    // The force grows with distance and mass: at distance 2 and mass 1000 it is 3 * 2 * 1000 =
    // 6000. At MathEpsilon or less the vector stays unscaled, which avoids dividing by almost
    // nothing.
    const Vector3 away{bodyCentre.x - blastCentre.x, bodyCentre.y - blastCentre.y, bodyCentre.z - blastCentre.z};
    const float distance = Vector3Length(away);
    const Vector3 direction =
        distance > MathEpsilon ? Vector3{away.x / distance, away.y / distance, away.z / distance} : away;
    AddVehicleTimedForceAtPoint(direction, kVehicleBlastStrength * distance * body->mass, contact, bodyCentre,
                                kVehicleBlastDuration, body);
}
