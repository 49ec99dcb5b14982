// Which collision body stands for each kind of world object in a query.
#include "world/collision/world_query_lists.h"

#include "scene/trees/tree.h"
#include "world/generic_object.h"
#include "world/grenade.h"
#include "world/soldier.h"
#include "world/vehicle.h"
#include "world/weapon.h"

// The result points into the object, so it is valid only as long as the object lives and must not
// be deleted. The null test comes first because a member's address may not be formed through a
// null pointer.
CollisionBody* QueryBodyOf(GenericObject* object) { return object ? &object->collision : nullptr; }
CollisionBody* QueryBodyOf(Tree* tree) { return tree ? &tree->collision : nullptr; }
CollisionBody* QueryBodyOf(Soldier* soldier) { return soldier ? &soldier->collision : nullptr; }
CollisionBody* QueryBodyOf(Grenade* grenade) { return grenade ? &grenade->collision : nullptr; }
CollisionBody* QueryBodyOf(Weapon* weapon) { return weapon ? &weapon->collision : nullptr; }
CollisionBody* QueryBodyOf(Vehicle* vehicle) { return vehicle ? &vehicle->collision : nullptr; }
