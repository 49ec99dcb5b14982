// Stand-in until the collision subsystem lands: the pools are only marked as
// made, so start-up and shutdown can call them in their places.
#include "physics/collision_pools.h"

namespace {
bool g_poolsCreated = false;
}

void CreateCollisionPools() { g_poolsCreated = true; }

void DestroyCollisionPools() { g_poolsCreated = false; }
