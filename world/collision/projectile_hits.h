#pragma once
// The impact effects of a projectile and the handlers of the hit table
// that need nothing of the collision manager: bounces off bodies and items
// and sticking to objects. The manager's own handlers are declared with
// CollisionManager; all of them run inside the projectile pass.
#include "physics/hit_record.h"

class Grenade;
class ModelNode;
class Projectile;
class Weapon;
class World;
struct LooseBodyPart;
struct RigidBody;

// The projectile kinds the pass tells apart: a thrown grenade of any
// grenade type is kind 7, everything else is its own type.
int ProjectileKindOf(const Projectile& projectile);

// Sparks and a flash for a bullet, the blast for a rocket, the fire of a
// sticking shell riding on attachTo (may be null). object is not read.
void ProjectileImpact(Projectile* projectile, World* world, const HitRecord& hit, void* object,
                      ModelNode* attachTo);

// Reflects the flight about the hit normal, slowed by the restitution, and
// arms the fuse. The projectile stays where it is. A bounce that leaves no
// speed keeps the old direction (gravity takes it from there).
void BounceProjectile(Projectile* projectile, void* object, const HitRecord& hit);
void BounceOffLoosePart(Projectile* projectile, LooseBodyPart* part, const HitRecord& hit);
void BounceOffGrenade(Projectile* projectile, Grenade* grenade, const HitRecord& hit);
void BounceOffWeapon(Projectile* projectile, Weapon* weapon, const HitRecord& hit);
// Sticks a shell where it hit, its fire with it.
void StickProjectile(Projectile* projectile, void* object, const HitRecord& hit);

// A projectile's push on a loose item: lifted, then struck at the hit point
// with the projectile's momentum. centre is the item's sphere centre.
void PushItemFromHit(const Projectile& projectile, RigidBody* body, const Vector3& centre, const HitRecord& hit);
