#pragma once
// What the particle system asks of the world its manager belongs to, in one
// place. Each answers "nothing" for a null world.
#include "core/math/primitives.h"

class SceneWorld;
class LightingManager;
class VisibilityUpdater;
struct HitRecord;
class Soldier;

LightingManager* GetWorldLighting(SceneWorld* world);
VisibilityUpdater* GetWorldVisibility(SceneWorld* world);
// The first terrain hit along the segment (mode 0): point and normal.
bool IntersectWorldTerrain(SceneWorld* world, const LineSegment& segment, HitRecord* hit);
// Where the shooter's current weapon fires from; false when it has none.
bool GetShooterMuzzlePoint(SceneWorld* world, Soldier* shooter, Vector3* out);
