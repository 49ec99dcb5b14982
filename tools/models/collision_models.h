#pragma once
// Models for the collision code: the unit box and unit sphere its debug
// drawings scale, and collision-ready test models (a four-wheeled buggy and
// a hilly terrain with cliffs). Every triangle is clockwise seen from
// outside: (v1 - v0) x (v2 - v0) points out of the solid (up, for land).
#include <cmath>
#include <string>
#include <utility>

#include "tools/models/model_generator.h"

namespace mbm_gen {

// An axis-aligned box of the given size centred on c, flat-shaded, in one
// vertex colour.
inline Chunk BoxChunk(const float c[3], const float size[3], const float rgba[4]) {
    Chunk chunk;
    chunk.pnc = true;
    // Each face: its normal axis and sign, and two edge axes (u, v) with
    // u x v along the outward normal.
    const struct {
        int axis;
        float sign;
        int u, v;
    } faces[] = {{0, 1, 1, 2}, {0, -1, 2, 1}, {1, 1, 2, 0}, {1, -1, 0, 2}, {2, 1, 0, 1}, {2, -1, 1, 0}};
    for (const auto& f : faces) {
        const unsigned base = static_cast<unsigned>(chunk.vertices.size());
        for (int corner = 0; corner < 4; ++corner) {
            const float su = (corner == 1 || corner == 2) ? 0.5f : -0.5f;
            const float sv = (corner >= 2) ? 0.5f : -0.5f;
            Vertex v{};
            float p[3] = {0, 0, 0};
            p[f.axis] = f.sign * 0.5f;
            p[f.u] = su;
            p[f.v] = sv;
            for (int k = 0; k < 3; ++k) {
                v.p[k] = c[k] + p[k] * size[k];
                v.n[k] = k == f.axis ? f.sign : 0.0f;
                v.rgba[k] = rgba[k];
            }
            v.rgba[3] = rgba[3];
            v.uv[0] = su + 0.5f;
            v.uv[1] = sv + 0.5f;
            chunk.vertices.push_back(v);
        }
        // Corners 0 (-u,-v), 1 (+u,-v), 2 (+u,+v), 3 (-u,+v).
        chunk.indices.insert(chunk.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return chunk;
}

// A sphere of the given radius around the origin, smooth normals.
inline Chunk SphereChunk(float radius, int rings, int segments, const float rgba[4]) {
    Chunk chunk;
    chunk.pnc = true;
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r) {
        const float theta = pi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            const float n[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
            Vertex v{};
            for (int k = 0; k < 3; ++k) {
                v.p[k] = radius * n[k];
                v.n[k] = n[k];
                v.rgba[k] = rgba[k];
            }
            v.rgba[3] = rgba[3];
            chunk.vertices.push_back(v);
        }
    }
    const unsigned row = static_cast<unsigned>(segments + 1);
    for (unsigned r = 0; r < static_cast<unsigned>(rings); ++r)
        for (unsigned s = 0; s < static_cast<unsigned>(segments); ++s) {
            const unsigned a = r * row + s, b = a + 1, d = a + row, e = d + 1;
            // Poles: skip the triangle that would repeat the pole point.
            if (r != 0) chunk.indices.insert(chunk.indices.end(), {a, b, d});
            if (r + 1 != static_cast<unsigned>(rings)) chunk.indices.insert(chunk.indices.end(), {b, e, d});
        }
    // b is further around than a: (b - a) x (d - a) points inward with d
    // below a, so flip every triangle's last two corners.
    for (size_t t = 0; t + 2 < chunk.indices.size(); t += 3) std::swap(chunk.indices[t + 1], chunk.indices[t + 2]);
    return chunk;
}

inline Model OneMeshModel(const std::string& bone, const Chunk& chunk) {
    Model m;
    Mesh mesh;
    mesh.name = bone + "Mesh";
    mesh.chunks.push_back(chunk);
    m.meshes.push_back(mesh);
    Bone b;
    b.name = bone;
    b.mesh = mesh.name;
    m.bones.push_back(b);
    return m;
}

// The debug drawings' unit box (1 x 1 x 1 around the origin) and unit
// sphere (radius 1); their shaders give the colour.
inline Model UnitBox() {
    const float c[3] = {0, 0, 0}, size[3] = {1, 1, 1}, white[4] = {1, 1, 1, 1};
    return OneMeshModel("Box", BoxChunk(c, size, white));
}

inline Model UnitSphere() {
    const float white[4] = {1, 1, 1, 1};
    return OneMeshModel("Sphere", SphereChunk(1.0f, 12, 20, white));
}

// A flat disc of radius 1 in the ground plane, a hair thick.
inline Model UnitDisc() {
    const float white[4] = {1, 1, 1, 1};
    return OneMeshModel("Disc", Cylinder(1.0f, 0.02f, 24, 1, "", "", white));
}

// A buggy: a bare root over "Body" and the four wheels "FLWheel",
// "FRWheel", "BLWheel", "BRWheel" (x forward, y left, z up), and a seat
// marker without a mesh, last among the root's children.
inline Model Buggy() {
    Model m;
    const float sand[4] = {0.76f, 0.66f, 0.42f, 1}, dark[4] = {0.12f, 0.12f, 0.12f, 1}, steel[4] = {0.45f, 0.47f, 0.5f, 1};
    Mesh body;
    body.name = "BodyMesh";
    const float hullCentre[3] = {0, 0, 0}, hull[3] = {3.2f, 1.5f, 0.5f};
    const float cabCentre[3] = {-0.3f, 0, 0.45f}, cab[3] = {1.4f, 1.3f, 0.4f};
    body.chunks.push_back(BoxChunk(hullCentre, hull, sand));
    body.chunks.push_back(BoxChunk(cabCentre, cab, steel));
    m.meshes.push_back(body);
    Mesh wheel;
    wheel.name = "WheelMesh";
    // A cylinder along +z turned to lie along y.
    wheel.chunks.push_back(Cylinder(0.36f, 0.28f, 12, 1, "", "", dark));
    for (Vertex& v : wheel.chunks.back().vertices) v.p[2] -= 0.14f;
    m.meshes.push_back(wheel);

    Bone root;
    root.name = "Buggy";
    root.children = {"Body", "FLWheel", "FRWheel", "BLWheel", "BRWheel", "Seat"};
    m.bones.push_back(root);
    Bone b;
    b.name = "Body";
    b.mesh = "BodyMesh";
    b.position[2] = 0.75f;
    m.bones.push_back(b);
    const struct {
        const char* name;
        float x, y;
    } wheels[] = {{"FLWheel", 1.1f, 0.9f}, {"FRWheel", 1.1f, -0.9f}, {"BLWheel", -1.1f, 0.9f}, {"BRWheel", -1.1f, -0.9f}};
    for (const auto& w : wheels) {
        Bone wb;
        wb.name = w.name;
        wb.mesh = "WheelMesh";
        wb.position[0] = w.x;
        wb.position[1] = w.y;
        wb.position[2] = 0.36f;
        // Rotation about x by -90 degrees: z becomes y.
        const float rot[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
        for (int k = 0; k < 9; ++k) wb.rotation[k] = rot[k];
        m.bones.push_back(wb);
    }
    Bone seat;
    seat.name = "Seat";
    seat.position[0] = -0.3f;
    seat.position[2] = 1.2f;
    m.bones.push_back(seat);
    return m;
}

// Ground height of the test terrain: rolling hills, a plateau to the
// north-east behind a cliff far steeper than 60 degrees, and a dip.
inline float TestTerrainHeight(float x, float y) {
    float h = 1.5f * std::sin(x * 0.11f) * std::cos(y * 0.09f) + 0.8f * std::sin((x + y) * 0.05f);
    // The cliff: 9 units up across 6 units of x + y (about 65 degrees).
    const float d = (x + y - 40.0f) / 6.0f;
    h += 9.0f * (d <= -0.5f ? 0.0f : (d >= 0.5f ? 1.0f : d + 0.5f));
    h -= 4.0f * std::exp(-((x + 25) * (x + 25) + (y - 20) * (y - 20)) / 120.0f);
    return h;
}

// The test terrain: a bare root over "Land", 64 x 64 quads over
// [-64, 64] x [-64, 64] (8192 triangles, 2 square units each).
inline Model TestTerrain() {
    Chunk land;
    const int n = 64;
    const float size = 128.0f, start = -64.0f, step = size / n;
    auto height = [](float x, float y) { return TestTerrainHeight(x, y); };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = start + step * static_cast<float>(i), y = start + step * static_cast<float>(j);
            const float dx = height(x + 0.5f, y) - height(x - 0.5f, y), dy = height(x, y + 0.5f) - height(x, y - 0.5f);
            const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
            Vertex v{};
            v.p[0] = x;
            v.p[1] = y;
            v.p[2] = height(x, y);
            v.n[0] = -dx / len;
            v.n[1] = -dy / len;
            v.n[2] = 1.0f / len;
            v.uv[0] = static_cast<float>(i) / 8.0f;
            v.uv[1] = static_cast<float>(j) / 8.0f;
            land.vertices.push_back(v);
        }
    const unsigned row = n + 1;
    for (unsigned j = 0; j < static_cast<unsigned>(n); ++j)
        for (unsigned i = 0; i < static_cast<unsigned>(n); ++i) {
            // Split along the cliff's direction, so its band shades evenly.
            const unsigned a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            land.indices.insert(land.indices.end(), {a, b, c, b, d, c});
        }
    Model m;
    Mesh mesh;
    mesh.name = "LandMesh";
    mesh.chunks.push_back(land);
    m.meshes.push_back(mesh);
    Bone root;
    root.name = "Terrain";
    root.children = {"Land"};
    m.bones.push_back(root);
    Bone b;
    b.name = "Land";
    b.mesh = "LandMesh";
    m.bones.push_back(b);
    return m;
}

}  // namespace mbm_gen
