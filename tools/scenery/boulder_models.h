#pragma once
// The three boulders the scenery scatter strews: lumpy, flattened rocks,
// boulder 0 the largest (about 3 units across) and boulder 2 the smallest.
// Each stands on z = 0 with a little of it below, so that it sits in the
// ground on a slope. A bare root carries one node with the mesh, as the
// game's generic objects expect. Triangles: (v1 - v0) x (v2 - v0) points
// out of the rock.
#include <cmath>
#include <string>
#include <vector>

#include "tools/common/noise.h"
#include "tools/models/model_generator.h"

namespace scenery_gen {

constexpr float kPi = 3.14159265f;

struct BoulderShape {
    float radius;   // mean radius across
    float squash;   // height over width
    float sink;     // share of the height below z = 0
    uint32_t seed;  // the lumps
};

inline BoulderShape BoulderShapeOf(int k) {
    static const BoulderShape kShapes[3] = {
        {1.55f, 0.62f, 0.18f, 101u}, {1.0f, 0.75f, 0.16f, 202u}, {0.6f, 0.85f, 0.15f, 303u}};
    return kShapes[k < 0 ? 0 : (k > 2 ? 2 : k)];
}

// Radius factor for a direction on the unit sphere: two octaves of lumps
// plus a few flat facets, as if split from bedrock.
inline float Lumps(float x, float y, float z, uint32_t seed) {
    const float a = noise::Value(x * 1.7f + 5.0f, y * 1.7f + z * 1.3f + 5.0f, seed);
    const float b = noise::Value(x * 4.1f + z * 2.3f + 9.0f, y * 4.1f + 9.0f, seed + 7u);
    float r = 0.82f + 0.26f * a + 0.08f * b;
    // Facets: cut the rock by a few planes.
    const float planes[3][3] = {{0.8f, 0.3f, 0.5f}, {-0.5f, 0.7f, 0.4f}, {0.1f, -0.9f, 0.3f}};
    for (const auto& p : planes) {
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        const float d = (x * p[0] + y * p[1] + z * p[2]) / len;
        if (d > 0.0f) r = std::min(r, 0.9f / std::max(d, 0.05f));
    }
    return r;
}

inline mbm_gen::Model Boulder(int k) {
    const BoulderShape shape = BoulderShapeOf(k);
    // The flattened lower half is mostly hidden under the rock's own
    // bulge and in the grass: half the rings of the upper half serve it,
    // and each ring is vertex work for every boulder in view.
    const int upperRings = 6, lowerRings = 3, segments = 20;
    const int rings = upperRings + lowerRings;
    // 0 at the top, a half turn at the bottom.
    auto polarOf = [&](int r) {
        return r <= upperRings ? 0.5f * kPi * float(r) / float(upperRings)
                               : 0.5f * kPi * (1.0f + float(r - upperRings) / float(lowerRings));
    };
    const std::string texture = "boulder" + std::to_string(k) + ".png";
    mbm_gen::Chunk c;
    c.colourTexture = texture;
    const int row = segments + 1;
    std::vector<float> px, py, pz;
    for (int r = 0; r <= rings; ++r) {
        const float polar = polarOf(r);
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * kPi * float(s % segments) / float(segments);
            // A pole's points exactly at one place (not a speck of rounding
            // apart, nor -0 beside 0): the shape welded from them for the
            // shadow volumes is then closed there.
            const bool pole = r == 0 || r == rings;
            const float dx = pole ? 0.0f : std::sin(polar) * std::cos(a);
            const float dy = pole ? 0.0f : std::sin(polar) * std::sin(a);
            const float dz = r == 0 ? 1.0f : (r == rings ? -1.0f : std::cos(polar));
            const float l = Lumps(dx, dy, dz, shape.seed);
            const float height = 2.0f * shape.radius * shape.squash;
            px.push_back(dx * shape.radius * l);
            py.push_back(dy * shape.radius * l);
            // Flatter below, so it rests rather than balances.
            const float below = dz < 0.0f ? 0.55f : 1.0f;
            pz.push_back((dz * 0.5f * below + 0.5f) * height * l - shape.sink * height);
        }
    }
    // Smooth normals: face normals summed per point of the sphere (seam
    // columns and the poles share).
    auto key = [&](int r, int s) {
        if (r == 0) return 0;
        if (r == rings) return 1;
        return 2 + (r - 1) * segments + (s % segments);
    };
    std::vector<float> nx(2 + (rings - 1) * segments, 0.0f), ny(nx), nz(nx);
    std::vector<unsigned> triangles;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int a = r * row + s, b = a + 1, d = a + row, e = d + 1;
            // a (top row) -> d (below) -> b (next around) is outward.
            const int tris[2][3] = {{a, d, b}, {b, d, e}};
            for (const auto& t : tris) {
                const float ux = px[t[1]] - px[t[0]], uy = py[t[1]] - py[t[0]], uz = pz[t[1]] - pz[t[0]];
                const float vx = px[t[2]] - px[t[0]], vy = py[t[2]] - py[t[0]], vz = pz[t[2]] - pz[t[0]];
                const float fx = uy * vz - uz * vy, fy = uz * vx - ux * vz, fz = ux * vy - uy * vx;
                if (fx * fx + fy * fy + fz * fz < 1e-12f) continue;  // at a pole
                for (int v : t) {
                    const int kk = key(v / row, v % row);
                    nx[kk] += fx;
                    ny[kk] += fy;
                    nz[kk] += fz;
                }
                triangles.insert(triangles.end(), {unsigned(t[0]), unsigned(t[1]), unsigned(t[2])});
            }
        }
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            const int i = r * row + s;
            const int kk = key(r, s);
            const float len = std::sqrt(nx[kk] * nx[kk] + ny[kk] * ny[kk] + nz[kk] * nz[kk]);
            const float inv = len > 0.0f ? 1.0f / len : 0.0f;
            // Texture wraps twice around and once over the top.
            c.vertices.push_back(mbm_gen::Vertex{{px[i], py[i], pz[i]},
                                                 {nx[kk] * inv, ny[kk] * inv, nz[kk] * inv},
                                                 {2.0f * float(s) / float(segments), polarOf(r) / kPi},
                                                 {1, 1, 1, 1}});
        }
    c.indices = triangles;
    return mbm_gen::RootOverNode("Root", "Boulder" + std::to_string(k), c, 0.5f);
}

}  // namespace scenery_gen
