#pragma once
// The two block pools of the collision subsystem (box-tree nodes and
// collision parts), made once at start-up and destroyed at shutdown.
//
// Who owns what: a CollisionModel in g_CollisionModelCache owns its model
// tree; a CollisionInstance owns its copy of that tree; a CollisionBody owns
// its part tree, except a part it detached, which belongs to whoever took
// it until FreeCollisionPartTree. At exit the worlds are gone first; then
// DestroyCollisionPools destroys the parts still alive (their instances
// give back their trees and model references), empties both caches, and
// frees the blocks. Releasing anything after that only forgets it.

// Creates each pool that does not exist yet.
void CreateCollisionPools();
// Destroys both pools as above and nulls them; does nothing for a pool that
// was never created.
void DestroyCollisionPools();
