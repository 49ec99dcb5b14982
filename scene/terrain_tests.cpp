// The terrain tests on a Terrain: its segment collision instances.
#include "scene/terrain_tests.h"

#include "physics/collision_tests.h"
#include "scene/terrain.h"

bool IntersectSegmentTerrain(const LineSegment& segment, Terrain& terrain, HitRecord* hit, int mode) {
    return IntersectSegmentTerrain(segment, terrain.segmentCollision, hit, mode);
}

bool IntersectRayTerrain(const Ray& ray, Terrain& terrain, HitRecord* hit, int cullBackFaces) {
    return IntersectRayTerrain(ray, terrain.segmentCollision, hit, cullBackFaces);
}
