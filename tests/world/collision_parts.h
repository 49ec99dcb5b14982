/*
 * Walks the part tree from the body's root with an explicit stack, so parts come out parent first
 * and later siblings before earlier ones.
 */
#pragma once
// Every part of a collision body, whatever the order.
#include <vector>

#include "physics/collision_body.h"

inline std::vector<CollisionPart*> PartsOf(const CollisionBody& body) {
    std::vector<CollisionPart*> all;
    std::vector<CollisionPart*> pending{body.root};
    while (!pending.empty()) {
        CollisionPart* part = pending.back();
        pending.pop_back();
        // A null root or child adds nothing; a body without a root gives an empty list.
        if (!part) continue;
        all.push_back(part);
        pending.insert(pending.end(), part->children.begin(), part->children.end());
    }
    return all;
}
