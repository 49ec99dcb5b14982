#pragma once
// The level editor's areas: bot goals (a point and a radius) and the
// four-cornered water, grass and tree quads. Picking along a ray, moving,
// raising, turning and resizing, and removing, each checked against what
// the world still holds so a stale selection does nothing.
#include "core/math/primitives.h"

class World;
struct SideObjective;

enum EditorAreaKind { kAreaNone = 0, kAreaGoal = 6, kAreaWater = 7, kAreaGrass = 8, kAreaTree = 9 };

struct EditorArea {
    void* record = nullptr;  // SideObjective, WaterQuad, GrassArea or TreeArea
    int kind = kAreaNone;

    bool IsSet() const { return record != nullptr; }
};

// Whether the world still holds the area's record.
bool EditorAreaListed(World& world, const EditorArea& area);
// The nearest area the ray crosses (a goal: its plane z = goal z within the
// radius; a quad: either of its two triangles). distance: along the ray.
bool PickEditorArea(World& world, const Ray& ray, EditorArea* out, float* distance, Vector3* point);
// A goal's point or a quad's centre.
Vector3 EditorAreaPosition(const EditorArea& area);
// The corners of a quad area, null for a goal or none.
Vector3* EditorAreaCorners(const EditorArea& area);
// Places a goal at the point, or a quad's centre there (flattened at its
// height).
void MoveEditorArea(const EditorArea& area, const Vector3& point);
// A quad raised by dz, keeping its shape.
void RaiseEditorArea(const EditorArea& area, float dz);
// A quad turned about its centre by da radians.
void TurnEditorArea(const EditorArea& area, float da);
// A goal's radius becomes the horizontal distance to the point; a quad's
// first corner is dragged toward it.
void ResizeEditorArea(const EditorArea& area, const Vector3& point);
// Off the world's list and freed; nothing for a record the world lacks.
void RemoveEditorArea(World& world, const EditorArea& area);
