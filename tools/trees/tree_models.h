#pragma once
// The tree parts the game grows its trees from: two trunks, the branch
// and the leaf clusters that every branch node carries. Each file has an
// empty root bone and one child bone with the mesh (the game takes the
// root's first child). Units: the trunk stands on z = 0 and reaches past
// z = 9, where the game hangs the first branches; a branch runs up its own
// z axis about 4.8 units (the next level starts at 4.5). Triangles wind
// clockwise seen from outside.
#include <cmath>
#include <string>
#include <vector>

#include "tools/models/model_generator.h"

namespace tree_gen {

constexpr float kPi = 3.14159265f;
constexpr float kTrunkHeight = 9.8f;
constexpr float kBranchStart = -0.3f;  // a little inside its parent
constexpr float kBranchLength = 5.1f;

struct Point {
    float x, y, z;
};

// Radius and centre of a tube at height t (0 bottom .. 1 top), angle a.
struct TubeShape {
    float (*radius)(float t, float a, int variant);
    Point (*centre)(float t, int variant);
};

// A closed tube along z from z0 to z1: rings of segments around the centre
// line, caps at both ends; u wraps uRepeat times around, v runs vPerUnit
// per unit of height.
inline mbm_gen::Chunk Tube(const TubeShape& shape, int variant, float z0, float z1, int segments, int rings,
                           float uRepeat, float vPerUnit, const std::string& texture) {
    mbm_gen::Chunk c;
    c.colourTexture = texture;
    auto add = [&](const Point& p, const Point& n, float u, float v) {
        c.vertices.push_back(mbm_gen::Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {u, v}, {1, 1, 1, 1}});
        return unsigned(c.vertices.size() - 1);
    };
    auto ringPoint = [&](float t, int s, Point* normal) {
        const float a = 2.0f * kPi * float(s) / float(segments);
        const Point centre = shape.centre(t, variant);
        const float r = shape.radius(t, a, variant);
        // The normal leans with the taper: dr/dz over the ring's height.
        const float dt = 0.01f;
        const float slope = (shape.radius(std::max(0.0f, t - dt), a, variant) -
                             shape.radius(std::min(1.0f, t + dt), a, variant)) /
                            ((std::min(1.0f, t + dt) - std::max(0.0f, t - dt)) * (z1 - z0));
        const float len = std::sqrt(1.0f + slope * slope);
        *normal = Point{std::cos(a) / len, std::sin(a) / len, slope / len};
        return Point{centre.x + r * std::cos(a), centre.y + r * std::sin(a), z0 + (z1 - z0) * t};
    };
    for (int ring = 0; ring <= rings; ++ring) {
        const float t = float(ring) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            Point n;
            const Point p = ringPoint(t, s % segments, &n);
            add(p, n, uRepeat * float(s) / float(segments), p.z * vPerUnit);
        }
    }
    const unsigned row = unsigned(segments + 1);
    for (unsigned r = 0; r < unsigned(rings); ++r)
        for (unsigned s = 0; s < unsigned(segments); ++s) {
            const unsigned a = r * row + s, b = a + 1, d = a + row, e = d + 1;
            c.indices.insert(c.indices.end(), {a, b, d, b, e, d});
        }
    for (int cap = 0; cap < 2; ++cap) {
        const float t = float(cap);
        const Point centre = shape.centre(t, variant);
        const float nz = cap == 0 ? -1.0f : 1.0f;
        const unsigned middle = add(Point{centre.x, centre.y, cap == 0 ? z0 : z1}, Point{0, 0, nz}, 0.5f, 0.5f);
        const unsigned first = unsigned(c.vertices.size());
        for (int s = 0; s < segments; ++s) {
            Point n;
            const Point p = ringPoint(t, s, &n);
            const float a = 2.0f * kPi * float(s) / float(segments);
            add(p, Point{0, 0, nz}, 0.5f + 0.4f * std::cos(a), 0.5f + 0.4f * std::sin(a));
        }
        for (unsigned s = 0; s < unsigned(segments); ++s) {
            const unsigned a = first + s, b = first + (s + 1) % unsigned(segments);
            if (cap == 0) c.indices.insert(c.indices.end(), {middle, b, a});
            else c.indices.insert(c.indices.end(), {middle, a, b});
        }
    }
    return c;
}

// Trunks: a flared foot, a taper, a gentle bend that is back on the axis
// at z = 9, and a bark surface that is not quite round.
inline float TrunkRadius(float t, float a, int variant) {
    const float taper = 0.46f - 0.26f * t;
    const float flare = 0.32f * std::exp(-t * 14.0f);
    const float lobes = variant == 0 ? 0.05f * std::sin(3.0f * a + 4.0f * t) : 0.06f * std::sin(4.0f * a - 3.0f * t);
    return (taper + flare) * (1.0f + lobes);
}

inline Point TrunkCentre(float t, int variant) {
    const float z = t * kTrunkHeight;
    const float bend = std::sin(kPi * z / 9.0f);
    if (variant == 0) return Point{0.22f * bend, 0.05f * bend, 0};
    return Point{-0.12f * bend, 0.26f * std::sin(2.0f * kPi * z / 9.0f) * 0.6f, 0};
}

inline float BranchRadius(float t, float a, int) { return (0.19f - 0.13f * t) * (1.0f + 0.04f * std::sin(2.0f * a)); }

inline Point BranchCentre(float t, int) { return Point{0.0f, 0.12f * t * t, 0}; }

inline mbm_gen::Model OnRoot(const std::string& bone, const mbm_gen::Chunk& chunk) {
    mbm_gen::Model m;
    mbm_gen::Mesh mesh;
    mesh.name = bone + "Mesh";
    mesh.chunks.push_back(chunk);
    m.meshes.push_back(mesh);
    mbm_gen::Bone root;
    root.name = "Root";
    root.children.push_back(bone);
    mbm_gen::Bone child;
    child.name = bone;
    child.mesh = mesh.name;
    m.bones.push_back(root);
    m.bones.push_back(child);
    return m;
}

// Same tessellation for both trunks: the game names both meshes "trunk",
// so they share one collision model.
inline mbm_gen::Model Trunk(int variant) {
    const TubeShape shape{TrunkRadius, TrunkCentre};
    return OnRoot("Trunk", Tube(shape, variant, 0.0f, kTrunkHeight, 12, 16, 2.0f, 1.0f / 3.0f, "bark.png"));
}

inline mbm_gen::Model Branch() {
    const TubeShape shape{BranchRadius, BranchCentre};
    return OnRoot("Branch", Tube(shape, 0, kBranchStart, kBranchStart + kBranchLength, 8, 6, 1.0f, 1.0f / 3.0f,
                                 "bark.png"));
}

// One leaf cluster: planes through its centre at three turns about the
// branch axis plus one across it, each drawn from both sides; normals point
// away from the cluster's centre so the clump is shaded as a whole.
inline void AddCluster(mbm_gen::Chunk& c, Point centre, float half, float turn) {
    auto quad = [&](const Point corners[4]) {
        for (int side = 0; side < 2; ++side) {
            const unsigned base = unsigned(c.vertices.size());
            static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k) {
                const Point& p = corners[k];
                float nx = p.x - centre.x, ny = p.y - centre.y, nz = p.z - centre.z + 0.6f * half;
                const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
                nx /= len;
                ny /= len;
                nz /= len;
                c.vertices.push_back(mbm_gen::Vertex{{p.x, p.y, p.z}, {nx, ny, nz}, {kUv[k][0], kUv[k][1]}, {1, 1, 1, 1}});
            }
            if (side == 0) c.indices.insert(c.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            else c.indices.insert(c.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    };
    for (int k = 0; k < 3; ++k) {
        const float a = turn + kPi * float(k) / 3.0f;
        const float dx = std::cos(a) * half, dy = std::sin(a) * half;
        const Point corners[4] = {{centre.x - dx, centre.y - dy, centre.z + half},
                                  {centre.x + dx, centre.y + dy, centre.z + half},
                                  {centre.x + dx, centre.y + dy, centre.z - half},
                                  {centre.x - dx, centre.y - dy, centre.z - half}};
        quad(corners);
    }
    const float c0 = std::cos(turn) * half, s0 = std::sin(turn) * half;
    const Point flat[4] = {{centre.x - c0 + s0, centre.y - s0 - c0, centre.z},
                           {centre.x + c0 + s0, centre.y + s0 - c0, centre.z},
                           {centre.x + c0 - s0, centre.y + s0 + c0, centre.z},
                           {centre.x - c0 - s0, centre.y - s0 + c0, centre.z}};
    quad(flat);
}

struct ClusterPlace {
    Point centre;
    float half;
    float turn;
};

// The clusters along a branch, densest towards its end.
inline std::vector<ClusterPlace> LeafClusters() {
    return {{{0.25f, 0.0f, 2.0f}, 1.1f, 0.3f},
            {{-0.2f, 0.35f, 3.0f}, 1.3f, 1.1f},
            {{0.1f, 0.3f, 4.0f}, 1.45f, 2.0f},
            {{0.0f, 0.45f, 4.7f}, 1.15f, 0.7f}};
}

inline mbm_gen::Model Leaves() {
    mbm_gen::Chunk c;
    c.colourTexture = "leaves.png";
    for (const ClusterPlace& place : LeafClusters()) AddCluster(c, place.centre, place.half, place.turn);
    return OnRoot("Leaves", c);
}

}  // namespace tree_gen
