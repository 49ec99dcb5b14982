/*
 * Forwards the particle system's questions to the world, so that emitters need no knowledge of its
 * terrain or managers and no null checks of their own.
 */
#include "scene/particles/particle_world.h"

#include "physics/collision_tests.h"
#include "scene/lighting_manager.h"
#include "scene/scene_world.h"
#include "scene/terrain.h"

LightingManager* GetWorldLighting(SceneWorld* world) { return world ? world->GetLightingManager() : nullptr; }

VisibilityUpdater* GetWorldVisibility(SceneWorld* world) { return world ? world->GetVisibilityUpdater() : nullptr; }

bool IntersectWorldTerrain(SceneWorld* world, const LineSegment& segment, HitRecord* hit) {
    Terrain* terrain = world ? world->GetTerrain() : nullptr;
    if (!terrain) return false;
    return IntersectSegmentTerrain(segment, terrain->segmentCollision, hit, 0);
}

bool GetShooterMuzzlePoint(SceneWorld* world, Soldier* shooter, Vector3* out) {
    // The && chain stops at a null world or shooter, and out is then left unwritten.
    return world && shooter && world->GetShooterMuzzlePoint(shooter, out);
}
