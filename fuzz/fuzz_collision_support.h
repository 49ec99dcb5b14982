#pragma once
// What the collision-cache fuzz targets share: the pools made once, and a
// check that an input left no box node behind.
#include <cstdio>
#include <cstdlib>

#include "physics/box_node.h"
#include "physics/collision_pools.h"

inline void FuzzCollisionSetUp() {
    static const bool made = [] {
        CreateCollisionPools();
        return true;
    }();
    (void)made;
}

[[noreturn]] inline void FuzzCollisionFail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void FuzzCheckNodesBack(int nodesBefore) {
    if (g_BoxNodePool->InUse() != nodesBefore) FuzzCollisionFail("box nodes left behind");
}
