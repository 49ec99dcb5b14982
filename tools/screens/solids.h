#pragma once
// Flat-shaded solids for the intro's models: boxes and extruded convex
// outlines, each face with its own normal, every triangle wound so that
// (v1 - v0) x (v2 - v0) points out of the solid (the game culls the
// other side). One texture coordinate per solid picks its colour from an
// atlas, or the faces are mapped flat over x and z.
#include <cmath>
#include <functional>
#include <vector>

#include "tools/models/model_generator.h"

namespace solids {

struct V3 {
    float x, y, z;
};

inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline V3 Unit(V3 a) {
    const float l = std::sqrt(Dot(a, a));
    return l > 0 ? a * (1.0f / l) : a;
}

// Where a face's corners take their texture coordinate from.
using UvOf = std::function<void(const V3& p, float uv[2])>;

inline UvOf FixedUv(float u, float v) {
    return [u, v](const V3&, float uv[2]) {
        uv[0] = u;
        uv[1] = v;
    };
}

inline UvOf PlanarXZ(float scale) {
    return [scale](const V3& p, float uv[2]) {
        uv[0] = 0.5f + p.x * scale;
        uv[1] = 0.5f - p.z * scale;
    };
}

// A convex planar face; outward is the side the solid does not fill.
inline void Face(mbm_gen::Chunk& c, std::vector<V3> corners, V3 outward, const UvOf& uvOf) {
    if (corners.size() < 3) return;
    V3 n = Unit(Cross(corners[1] - corners[0], corners[2] - corners[0]));
    if (Dot(n, outward) < 0) {
        std::vector<V3> reversed(corners.rbegin(), corners.rend());
        corners.swap(reversed);
        n = n * -1.0f;
    }
    const unsigned base = static_cast<unsigned>(c.vertices.size());
    for (const V3& p : corners) {
        mbm_gen::Vertex v{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {0, 0}, {1, 1, 1, 1}};
        uvOf(p, v.uv);
        c.vertices.push_back(v);
    }
    for (unsigned i = 1; i + 1 < corners.size(); ++i) {
        c.indices.push_back(base);
        c.indices.push_back(base + i);
        c.indices.push_back(base + i + 1);
    }
}

// A convex outline (counter-clockwise or clockwise, in the plane of axes u
// and v through origin) extruded by depth along w; place maps the solid's
// points (for turned parts).
inline void Prism(mbm_gen::Chunk& c, const std::vector<V3>& outline, V3 depth, const UvOf& uvOf,
                  const std::function<V3(V3)>& place = nullptr) {
    const size_t n = outline.size();
    if (n < 3) return;
    auto at = [&](V3 p) { return place ? place(p) : p; };
    V3 centre{0, 0, 0};
    for (const V3& p : outline) centre = centre + p;
    centre = centre * (1.0f / static_cast<float>(n)) + depth * 0.5f;
    const V3 mid = at(centre);
    std::vector<V3> bottom, top;
    for (const V3& p : outline) {
        bottom.push_back(at(p));
        top.push_back(at(p + depth));
    }
    Face(c, bottom, bottom[0] - top[0], uvOf);
    Face(c, top, top[0] - bottom[0], uvOf);
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const V3 sideMid = (bottom[i] + bottom[j] + top[i] + top[j]) * 0.25f;
        Face(c, {bottom[i], bottom[j], top[j], top[i]}, sideMid - mid, uvOf);
    }
}

// An axis-aligned box from its lowest to its highest corner.
inline void Box(mbm_gen::Chunk& c, V3 lo, V3 hi, const UvOf& uvOf, const std::function<V3(V3)>& place = nullptr) {
    Prism(c, {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}}, {0, 0, hi.z - lo.z},
          uvOf, place);
}

}  // namespace solids
