#pragma once
// How a generic object stands in the ground, measured on its collision body
// where its nodes are now: the foot of its walls (the faces steep enough to
// stop a soldier), the ground outside them within a soldier's reach, and
// the ground under the object.
#include "core/math/primitives.h"

class GenericObject;
class Terrain;

struct Footing {
    bool hasWalls = false;
    float base = 1e9f;                   // the lowest point of its walls
    float outlineTop = -1e9f;            // the top of the walls that face the open
    float lowestAround = 1e9f;           // the ground outside its walls, within reach
    Vector3 lowestAt{0.0f, 0.0f, 0.0f};  // where that is
    float highestUnder = -1e9f;          // the ground under its tops
};

// reach: how far out from a wall the ground is looked at (the feet of a
// soldier whose body touches the wall stand that far out).
Footing MeasureFooting(GenericObject& object, const Terrain& terrain, float reach);
