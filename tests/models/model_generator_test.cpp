// The generated models' geometry: the triangles face outward, so the default
// back-face culling shows the outside of every limb and prop.
#include <gtest/gtest.h>

#include "tools/models/model_generator.h"

namespace {

struct P {
    float x, y, z;
};

P At(const mbm_gen::Chunk& c, unsigned i) { return {c.vertices[i].p[0], c.vertices[i].p[1], c.vertices[i].p[2]}; }
P Sub(const P& a, const P& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P Cross(const P& a, const P& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(const P& a, const P& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Triangles of a convex solid around inside whose (v1 - v0) x (v2 - v0)
// points toward inside (wound the wrong way round).
int InwardTriangles(const mbm_gen::Chunk& c, const P& inside) {
    int inward = 0;
    for (size_t t = 0; t + 2 < c.indices.size(); t += 3) {
        const P a = At(c, c.indices[t]), b = At(c, c.indices[t + 1]), d = At(c, c.indices[t + 2]);
        const P normal = Cross(Sub(b, a), Sub(d, a));
        const P centre = {(a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3, (a.z + b.z + d.z) / 3};
        if (!(Dot(normal, Sub(centre, inside)) > 0.0f)) ++inward;
    }
    return inward;
}

TEST(ModelGenerator, CylinderTrianglesAreClockwiseSeenFromOutside) {
    struct Case {
        const char* what;
        float radius, length;
        int segments, rings;
    } cases[] = {
        {"crate", 0.5f, 0.8f, 4, 1},
        {"beacon", 0.15f, 1.2f, 16, 4},
        {"limb", 0.06f, 0.3f, 24, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const mbm_gen::Chunk chunk = mbm_gen::Cylinder(c.radius, c.length, c.segments, c.rings, "t.png", "");
        ASSERT_EQ(chunk.indices.size(), static_cast<size_t>(6 * c.segments * c.rings + 6 * c.segments));
        EXPECT_EQ(InwardTriangles(chunk, {0, 0, c.length / 2}), 0);
    }
}

TEST(ModelGenerator, StoredNormalsPointOutward) {
    const mbm_gen::Chunk chunk = mbm_gen::Cylinder(0.5f, 0.8f, 8, 2, "t.png", "");
    for (size_t i = 0; i < chunk.vertices.size(); ++i) {
        const mbm_gen::Vertex& v = chunk.vertices[i];
        const P away = Sub(At(chunk, static_cast<unsigned>(i)), {0, 0, 0.4f});
        EXPECT_GT(Dot({v.n[0], v.n[1], v.n[2]}, away), 0.0f) << "vertex " << i;
    }
}

}  // namespace
