/*
 * Picks, moves, reshapes and removes the editor's areas through an EditorArea: an untyped record
 * pointer plus the kind that says what to cast it to. PickEditorArea makes such a pair, and
 * EditorAreaCorners then gives the three quad kinds one common corner array. Moving, turning and
 * resizing copy those corners into a Quad, change it and copy it back, while a goal is edited
 * through its position and radius. The edits write straight into the world's records without
 * looking the pointer up, so a caller that keeps an area over time has to ask EditorAreaListed
 * first; removal asks by itself.
 */
#include "ui/screens/level_editor_areas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/side_goals.h"
#include "core/math/intersect.h"
#include "core/math/quad.h"
#include "world/world.h"

namespace {

// The pointer is compared, not dereferenced, so a record that was already freed can still be asked
// about.
template <typename Record>
bool Listed(const std::vector<Record*>& list, const void* record) {
    return std::find(list.begin(), list.end(), static_cast<const Record*>(record)) != list.end();
}

// Goals lie by value in their side's vector, so the address is compared with that of each element.
// A goal pointer therefore holds only until that vector grows or shrinks, as either may move its
// elements.
bool GoalListed(World& world, const void* record) {
    for (int side = 0; side < world.GetSideCount(); ++side) {
        std::vector<SideObjective>* list = SideObjectivesOf(world, side);
        if (!list) continue;
        for (const SideObjective& o : *list)
            if (&o == record) return true;
    }
    return false;
}

Quad ToQuad(const Vector3 corners[4]) {
    Quad quad;
    std::copy(corners, corners + 4, quad.corners);
    return quad;
}

void FromQuad(const Quad& quad, Vector3 corners[4]) { std::copy(quad.corners, quad.corners + 4, corners); }

// The nearer hit of the quad's two triangles.
bool RayQuad(const Ray& ray, const Vector3 c[4], float* t, Vector3* point) {
    float best = 0.0f;
    bool hit = false;
    // The triangles share the diagonal from corner 0 to corner 2; a quad that is not flat is
    // picked as if folded along it.
    const Vector3* triangles[2][3] = {{&c[0], &c[1], &c[2]}, {&c[0], &c[2], &c[3]}};
    for (const auto& tri : triangles) {
        Vector3 p;
        float d = 0.0f;
        // Hits behind the ray's origin are refused. The !hit test lets the first hit in, since
        // best starts at 0 and no distance would be below it.
        if (IntersectRayTriangle(ray, *tri[0], *tri[1], *tri[2], &p, &d) && d >= 0.0f && (!hit || d < best)) {
            best = d;
            *point = p;
            hit = true;
        }
    }
    // On a miss neither output is written.
    if (hit) *t = best;
    return hit;
}

}  // namespace

bool EditorAreaListed(World& world, const EditorArea& area) {
    switch (area.kind) {
        case kAreaGoal: return GoalListed(world, area.record);
        case kAreaWater: return Listed(world.waterQuads, area.record);
        case kAreaGrass: return Listed(world.grassAreas, area.record);
        case kAreaTree: return Listed(world.treeAreas, area.record);
        default: return false;
    }
}

bool PickEditorArea(World& world, const Ray& ray, EditorArea* out, float* distance, Vector3* point) {
    bool found = false;
    float best = 0.0f;
    // On equal distances the earlier offer stays, so goals win over water, water over grass and
    // grass over trees.
    auto offer = [&](void* record, int kind, float t, const Vector3& p) {
        if (found && t >= best) return;
        found = true;
        best = t;
        *out = EditorArea{record, kind};
        *point = p;
    };
    for (int side = 0; side < world.GetSideCount(); ++side) {
        std::vector<SideObjective>* list = SideObjectivesOf(world, side);
        // A ray almost level with the goal's plane would divide by a z near 0 below.
        if (!list || std::fabs(ray.direction.z) < 1e-6f) continue;
        for (SideObjective& goal : *list) {
            // Objectives of another kind, or with a target of 0 or more, are not areas and cannot
            // be picked.
            if (goal.kind != ObjectiveKind::HoldArea || goal.target >= 0) continue;
            // From z 10 with direction z -0.5, a goal at z 2 gives t = (2 - 10) / -0.5 = 16. That
            // counts lengths of ray.direction, so it is a distance when the direction has unit
            // length.
            const float t = (goal.position.z - ray.origin.z) / ray.direction.z;
            if (t < 0.0f) continue;
            const Vector3 p{ray.origin.x + t * ray.direction.x, ray.origin.y + t * ray.direction.y, goal.position.z};
            const float dx = p.x - goal.position.x, dy = p.y - goal.position.y;
            if (dx * dx + dy * dy <= goal.radius * goal.radius) offer(&goal, kAreaGoal, t, p);
        }
    }
    auto quads = [&](auto& list, int kind) {
        for (auto* record : list) {
            float t = 0.0f;
            Vector3 p;
            if (RayQuad(ray, record->corners, &t, &p)) offer(record, kind, t, p);
        }
    };
    quads(world.waterQuads, kAreaWater);
    quads(world.grassAreas, kAreaGrass);
    quads(world.treeAreas, kAreaTree);
    if (found) *distance = best;
    return found;
}

Vector3* EditorAreaCorners(const EditorArea& area) {
    switch (area.kind) {
        case kAreaWater: return static_cast<WaterQuad*>(area.record)->corners;
        case kAreaGrass: return static_cast<GrassArea*>(area.record)->corners;
        case kAreaTree: return static_cast<TreeArea*>(area.record)->corners;
        default: return nullptr;
    }
}

Vector3 EditorAreaPosition(const EditorArea& area) {
    if (area.kind == kAreaGoal) return static_cast<SideObjective*>(area.record)->position;
    // Stays at the origin for an area of no known kind.
    Vector3 centre{0.0f, 0.0f, 0.0f};
    if (const Vector3* corners = EditorAreaCorners(area)) QuadCenter(ToQuad(corners), &centre);
    return centre;
}

void MoveEditorArea(const EditorArea& area, const Vector3& point) {
    if (area.kind == kAreaGoal) {
        static_cast<SideObjective*>(area.record)->position = point;
        return;
    }
    Vector3* corners = EditorAreaCorners(area);
    if (!corners) return;
    Quad quad = ToQuad(corners);
    QuadMoveTo(&quad, point);
    FromQuad(quad, corners);
}

void RaiseEditorArea(const EditorArea& area, float dz) {
    // A goal has no corners, so raising and turning leave it as it is.
    Vector3* corners = EditorAreaCorners(area);
    if (!corners) return;
    for (int i = 0; i < 4; ++i) corners[i].z += dz;
}

void TurnEditorArea(const EditorArea& area, float da) {
    Vector3* corners = EditorAreaCorners(area);
    if (!corners) return;
    Quad quad = ToQuad(corners);
    QuadSetYaw(&quad, QuadGetYaw(quad) + da);
    FromQuad(quad, corners);
}

void ResizeEditorArea(const EditorArea& area, const Vector3& point) {
    if (area.kind == kAreaGoal) {
        SideObjective* goal = static_cast<SideObjective*>(area.record);
        const float dx = point.x - goal->position.x, dy = point.y - goal->position.y;
        // Height is left out: a goal at (0, 0) and a point at (3, 4) give a radius of 5.
        goal->radius = std::sqrt(dx * dx + dy * dy);
        return;
    }
    Vector3* corners = EditorAreaCorners(area);
    if (!corners) return;
    Quad quad = ToQuad(corners);
    QuadResizeToPoint(&quad, point);
    FromQuad(quad, corners);
}

void RemoveEditorArea(World& world, const EditorArea& area) {
    // Must come before the casts are used: the record may be gone already. The caller's EditorArea
    // still holds the old pointer afterwards and has to be cleared.
    if (!EditorAreaListed(world, area)) return;
    switch (area.kind) {
        case kAreaGoal: RemoveObjective(world, static_cast<SideObjective*>(area.record)); break;
        case kAreaWater: world.RemoveWaterQuad(static_cast<WaterQuad*>(area.record)); break;
        case kAreaGrass: world.RemoveGrassArea(static_cast<GrassArea*>(area.record)); break;
        case kAreaTree: world.RemoveTreeArea(static_cast<TreeArea*>(area.record)); break;
        default: break;
    }
}
