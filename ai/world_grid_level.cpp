/*
 * Reads terrain, objects and trees straight from the attached World at each call and, while none
 * is attached, reports zero heights and bounds and gathers nothing.
 */
#include "ai/world_grid_level.h"

#include "physics/box_node.h"
#include "physics/collision_body.h"
#include "physics/collision_instance.h"
#include "scene/trees/tree.h"
#include "world/generic_object.h"
#include "world/world.h"

float WorldGridLevel::SampleHeight(float x, float y) const {
    return world ? world->terrain.SampleHeight(x, y) : 0.0f;
}

void WorldGridLevel::GetTerrainBounds(float* minX, float* maxX, float* minY, float* maxY) const {
    *minX = *maxX = *minY = *maxY = 0.0f;
    if (!world) return;
    *minX = world->terrain.minX;
    *maxX = world->terrain.maxX;
    *minY = world->terrain.minY;
    *maxY = world->terrain.maxY;
}

void WorldGridLevel::GatherObjectBoxes(std::vector<ObjectBox>* out) const {
    if (!world) return;
    for (GenericObject* object : world->genericObjects) {
        const CollisionPart* part = object->collision.root;
        // Objects lacking any link of this chain are left out, so boxes cannot be matched to
        // genericObjects by index.
        if (!part || !part->model || !part->model->root) continue;
        const OrientedBox& box = part->model->root->box;
        // Half extents, not full sizes: a half[0] of 2 means 4 units across.
        out->push_back({*object->GetPosition(), Vector3{box.half[0], box.half[1], box.half[2]}});
    }
}

void WorldGridLevel::GatherTreePositions(std::vector<Vector3>* out) const {
    if (!world) return;
    for (const Tree* tree : world->trees) out->push_back(tree->position);
}
