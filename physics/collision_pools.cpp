#include "physics/collision_pools.h"

#include "physics/collision_body.h"

void CreateCollisionPools() {
    if (!g_BoxNodePool) g_BoxNodePool = new ObjectPool<BoxNode>();
    if (!g_CollisionPartPool) g_CollisionPartPool = new ObjectPool<CollisionPart>();
}

void DestroyCollisionPools() {
    // Parts first: destroying one releases its instance, which gives its
    // tree back to the node pool and drops its model reference.
    if (g_CollisionPartPool) {
        g_CollisionPartPool->DestroyAll();
        delete g_CollisionPartPool;
        g_CollisionPartPool = nullptr;
    }
    for (CollisionModel& model : g_CollisionModelCache) FreeBoxTree(model.root);
    g_CollisionModelCache.clear();
    g_SphereCache.clear();
    delete g_BoxNodePool;  // destroys the nodes still held by live instances
    g_BoxNodePool = nullptr;
}
