#pragma once
// The block pools of the collision subsystem (box-tree nodes and collision
// parts), made once at start-up and destroyed at shutdown.

// Creates both pools; a second call does nothing.
void CreateCollisionPools();
// Destroys both pools; does nothing for a pool that was never created.
void DestroyCollisionPools();
