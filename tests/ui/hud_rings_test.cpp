// Ring bands read back from the null back end: how many quads, where their
// corners lie and how they are shaded.
#include <gtest/gtest.h>

#include <cmath>

#include "support/null_renderer_fixture.h"
#include "ui/hud/hud_rings.h"

namespace {

class HudRingsTest : public NullRendererTest {};

const uint32_t kColours[] = {0xFF000011u, 0xFF002200u, 0xFF330000u};
const float kRadii[] = {10.0f, 20.0f, 35.0f};

float Radius(const NullVertex& v, float cx, float cy) { return std::hypot(v.position.x - cx, v.position.y - cy); }

TEST_F(HudRingsTest, BandsAndSegmentsAsAsked) {
    const struct {
        int rings, segments, limit, quads;
    } cases[] = {
        {1, 8, 0, 8},    // no limit: the whole circle
        {2, 8, 0, 16},   // every band
        {2, 8, 3, 6},    // a partly filled gauge
        {1, 6, 50, 6},   // a limit above the count draws the count
        {0, 8, 0, 0},    // nothing to draw
        {2, 0, 0, 0},
    };
    for (const auto& c : cases) {
        NullClearLog();
        DrawRings(100.0f, 50.0f, c.rings, c.segments, kColours, kRadii, 0.0f, c.limit);
        int triangles = 0;
        for (const NullDrawCall& call : NullGetDrawCalls()) {
            EXPECT_EQ(call.primitive, kPrimitiveTriangles);
            EXPECT_EQ(call.vertices.size(), static_cast<size_t>(call.primitiveCount) * 3);
            triangles += call.primitiveCount;
        }
        EXPECT_EQ(triangles, c.quads * 2) << c.rings << " rings, " << c.segments << " segments, limit " << c.limit;
    }
}

TEST_F(HudRingsTest, CornersSitOnTheirRadiiWithTheirColours) {
    const float cx = 200.0f, cy = 120.0f, start = 0.5f;
    DrawRings(cx, cy, 2, 4, kColours, kRadii, start, 0);
    const auto& calls = NullGetDrawCalls();
    ASSERT_EQ(calls.size(), 1u);
    const std::vector<NullVertex>& v = calls[0].vertices;
    ASSERT_EQ(v.size(), 2u * 4u * 6u);
    for (size_t i = 0; i < v.size(); ++i) {
        const int band = static_cast<int>(i / 24);
        const float r = Radius(v[i], cx, cy);
        const bool inner = std::fabs(r - kRadii[band]) < 1e-3f;
        const bool outer = std::fabs(r - kRadii[band + 1]) < 1e-3f;
        ASSERT_TRUE(inner || outer) << "vertex " << i << " at radius " << r;
        EXPECT_EQ(v[i].colour, inner ? kColours[band] : kColours[band + 1]) << i;
    }
    // The first segment starts at the start angle, the next a quarter turn on.
    EXPECT_NEAR(std::atan2(v[0].position.y - cy, v[0].position.x - cx), start, 1e-4f);
    EXPECT_NEAR(std::atan2(v[2].position.y - cy, v[2].position.x - cx), start + 1.5707964f, 1e-4f);
    // Each quad covers its segment: the two triangles share the diagonal.
    EXPECT_FLOAT_EQ(v[3].position.x, v[0].position.x);
    EXPECT_FLOAT_EQ(v[4].position.x, v[2].position.x);
}

}  // namespace
