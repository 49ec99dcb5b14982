#pragma once
// The terrain tests of physics/collision_tests.h against a terrain's own
// segments. The segment test's mode is that of the list form's trailing
// flag.
#include "core/math/primitives.h"
#include "physics/hit_record.h"

class Terrain;
bool IntersectSegmentTerrain(const LineSegment& segment, Terrain& terrain, HitRecord* hit, int mode);
bool IntersectRayTerrain(const Ray& ray, Terrain& terrain, HitRecord* hit, int cullBackFaces);
