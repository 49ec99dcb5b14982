// Stand-in until the collision subsystem lands: there are no pools to make
// yet; start-up and shutdown call these in their places.
#include "physics/collision_pools.h"

void CreateCollisionPools() {}

void DestroyCollisionPools() {}
