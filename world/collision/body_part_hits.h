#pragma once
// Turning hits on a soldier into torn-off pieces: a limb without health
// comes off, a dead soldier comes apart into one loose body part per named
// bone it still has. Every piece becomes a free rigid body of the world.
//
// Threads: all of it changes the soldier's node tree and collision parts,
// which the visibility and pool threads walk under the world lock, so each
// operation holds that (re-entrant) lock from start to end.
#include <string>

#include "core/math/types.h"

class Soldier;

// The hit modes of HandleBodyPartHit.
enum BodyPartHitMode { kBodyPartHitOther = 0, kBodyPartHitBullet = 1, kBodyPartHitMelee = 2 };

// Loose parts start with these.
constexpr float kLoosePartMass = 10.0f;
constexpr float kLoosePartRestitution = 0.2f;
constexpr float kLoosePartPickupDelay = 3.0f;

// Tears the named node off with its children (each child first, as a part
// of its own). Returns 0 when the model has no such node (or it came off
// earlier), 1 otherwise. The model's root never comes off: the soldier
// keeps owning it.
int DetachBodyPart(const std::string& name, const Vector3& velocity, Soldier* soldier);
// Every named part, thrown with the soldier's own velocity (blasts, falls,
// vehicles).
void DetachAllBodyParts(Soldier* soldier);
// Every named part, thrown outward from the body centre (flame deaths).
void ScatterBodyPartsFromBody(Soldier* soldier);
// Every named part, thrown away from the hit point (bullet deaths).
void ScatterBodyPartsFromHit(Soldier* soldier, const Vector3& direction, const Vector3& point);
// Every named part, thrown outward from the soldier's position (melee).
void ScatterBodyPartsRadial(Soldier* soldier);
// After TakeDamage has applied a hit: a limb of a living soldier whose
// health ran out comes off (a right arm drops the weapon first, a carried
// spare takes its place); a dead soldier comes apart by the mode. part may
// be null; direction and point are read only in the bullet mode.
void HandleBodyPartHit(Soldier* soldier, const char* part, int mode, const Vector3* direction,
                       const Vector3* point);
