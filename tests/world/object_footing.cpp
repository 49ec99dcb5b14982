#include "object_footing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "collision_parts.h"
#include "core/math/vector.h"
#include "physics/collision_body.h"
#include "scene/terrain.h"
#include "world/generic_object.h"

namespace {

// The collision passes' steep faces: walls stop a soldier, the rest are
// floors (or, facing down, ceilings).
constexpr float kSteepNormalZ = 0.5f;
// Samples along a wall's foot and out from it.
constexpr float kAlongStep = 0.1f;
constexpr float kOutStep = 0.05f;
// A wall faces the open when the ground this far out from it lies under
// no top of the object: a narrower ledge below it does not hide it.
constexpr float kOpenOut = 0.25f;
constexpr int kTopSamples = 10;

struct Face {
    Vector3 p[3];
    Vector3 n;
};

bool IsWall(const Face& f) { return std::fabs(f.n.z) <= kSteepNormalZ; }
bool IsTop(const Face& f) { return f.n.z > kSteepNormalZ; }

// The triangles of every part of the body, where its nodes are now.
std::vector<Face> WorldFaces(CollisionBody& body) {
    std::vector<Face> faces;
    for (CollisionPart* part : PartsOf(body)) {
        if (!part->IsEnabled()) continue;
        part->TransformAll();
        const CollisionMesh& mesh = part->mesh;
        const size_t count = std::min(mesh.indices.size() / 3, mesh.normals.size());
        for (size_t i = 0; i < count; ++i) {
            Face f;
            for (int k = 0; k < 3; ++k) f.p[k] = mesh.vertices[static_cast<size_t>(mesh.indices[3 * i + k])];
            f.n = mesh.normals[i];
            faces.push_back(f);
        }
    }
    return faces;
}

// Whether the face's outline seen from above holds the point.
bool Covers(const Face& f, float x, float y) {
    auto side = [&](const Vector3& a, const Vector3& b) { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); };
    const float d0 = side(f.p[0], f.p[1]), d1 = side(f.p[1], f.p[2]), d2 = side(f.p[2], f.p[0]);
    return (d0 >= 0.0f && d1 >= 0.0f && d2 >= 0.0f) || (d0 <= 0.0f && d1 <= 0.0f && d2 <= 0.0f);
}

float GroundAt(const Terrain& terrain, float x, float y) {
    float z = -1e9f;
    terrain.GetHeightAt(x, y, &z, nullptr, nullptr);
    return z;
}

Vector3 OutOf(const Face& wall) {
    Vector3 out{wall.n.x, wall.n.y, 0.0f};
    Vector3Normalize(&out);
    return out;
}

bool FacesTheOpen(const Face& wall, const std::vector<Face>& faces) {
    const Vector3 out = OutOf(wall);
    const float x = (wall.p[0].x + wall.p[1].x + wall.p[2].x) / 3.0f + out.x * kOpenOut;
    const float y = (wall.p[0].y + wall.p[1].y + wall.p[2].y) / 3.0f + out.y * kOpenOut;
    for (const Face& f : faces)
        if (IsTop(f) && Covers(f, x, y)) return false;
    return true;
}

// Along every edge of the wall, out to reach.
void LookOutside(const Face& wall, const Terrain& terrain, float reach, Footing* f) {
    const Vector3 out = OutOf(wall);
    for (int k = 0; k < 3; ++k) {
        const Vector3& a = wall.p[k];
        const Vector3& b = wall.p[(k + 1) % 3];
        const int steps = 1 + static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / kAlongStep);
        for (int s = 0; s <= steps; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(steps);
            for (float d = kOutStep; d <= reach + 1e-4f; d += kOutStep) {
                const float x = a.x + (b.x - a.x) * u + out.x * d, y = a.y + (b.y - a.y) * u + out.y * d;
                const float z = GroundAt(terrain, x, y);
                if (z < f->lowestAround) {
                    f->lowestAround = z;
                    f->lowestAt = Vector3{x, y, z};
                }
            }
        }
    }
}

void LookUnder(const Face& top, const Terrain& terrain, Footing* f) {
    for (int i = 0; i <= kTopSamples; ++i)
        for (int j = 0; i + j <= kTopSamples; ++j) {
            const float u = static_cast<float>(i) / kTopSamples, v = static_cast<float>(j) / kTopSamples;
            const float w = 1.0f - u - v;
            const float x = top.p[0].x * w + top.p[1].x * u + top.p[2].x * v;
            const float y = top.p[0].y * w + top.p[1].y * u + top.p[2].y * v;
            f->highestUnder = std::max(f->highestUnder, GroundAt(terrain, x, y));
        }
}

}  // namespace

Footing MeasureFooting(GenericObject& object, const Terrain& terrain, float reach) {
    Footing f;
    const std::vector<Face> faces = WorldFaces(object.collision);
    for (const Face& face : faces) {
        if (IsTop(face)) LookUnder(face, terrain, &f);
        if (!IsWall(face)) continue;
        f.hasWalls = true;
        for (const Vector3& p : face.p) f.base = std::min(f.base, p.z);
        if (FacesTheOpen(face, faces))
            for (const Vector3& p : face.p) f.outlineTop = std::max(f.outlineTop, p.z);
        LookOutside(face, terrain, reach, &f);
    }
    return f;
}
