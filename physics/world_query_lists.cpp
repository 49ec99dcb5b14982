// Which collision body stands for each kind of world object in a query.
#include "physics/world_query_lists.h"

#include "scene/trees/tree.h"
#include "world/generic_object.h"

CollisionBody* QueryBodyOf(GenericObject* object) { return object ? &object->collision : nullptr; }
CollisionBody* QueryBodyOf(Tree* tree) { return tree ? &tree->collision : nullptr; }
// Soldiers, dropped weapons and grenades join with their classes; vehicles
// have no body in this build.
CollisionBody* QueryBodyOf(Soldier*) { return nullptr; }
CollisionBody* QueryBodyOf(Vehicle*) { return nullptr; }
CollisionBody* QueryBodyOf(Grenade*) { return nullptr; }
CollisionBody* QueryBodyOf(Weapon*) { return nullptr; }
