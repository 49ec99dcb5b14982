/*
 * Draws a gauge as triangles in one batch, ring by ring and segment by segment. Each band takes
 * its two radii and colours from neighbouring array entries, so adjoining bands share an edge.
 */
#include "ui/hud/hud_rings.h"

#include <algorithm>
#include <cmath>

#include "platform/renderer.h"

void DrawRings(float centreX, float centreY, int ringCount, int segmentCount, const uint32_t* ringColours,
               const float* ringRadii, float startAngle, int segmentLimit) {
    if (ringCount <= 0 || segmentCount <= 0 || !ringColours || !ringRadii) return;
    const int segments = segmentLimit > 0 ? std::min(segmentLimit, segmentCount) : segmentCount;
    // The angle comes from the full count, not the limit: with 40 segments and a limit of 10, a
    // quarter turn is drawn rather than a stretched full circle.
    const float step = 6.2831855f / static_cast<float>(segmentCount);
    GfxBegin(kPrimitiveTriangles);
    for (int ring = 0; ring < ringCount; ++ring) {
        const float inner = ringRadii[ring], outer = ringRadii[ring + 1];
        const uint32_t innerColour = ringColours[ring], outerColour = ringColours[ring + 1];
        for (int i = 0; i < segments; ++i) {
            const float a0 = startAngle + static_cast<float>(i) * step, a1 = a0 + step;
            const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
            const auto corner = [&](float c, float s, float radius, uint32_t colour) {
                GfxColorPacked(colour);
                GfxVertex2f(centreX + c * radius, centreY + s * radius);
            };
            // Two triangles per quad, sharing the diagonal from the inner start corner to the
            // outer end corner.
            corner(c0, s0, inner, innerColour);
            corner(c0, s0, outer, outerColour);
            corner(c1, s1, outer, outerColour);
            corner(c0, s0, inner, innerColour);
            corner(c1, s1, outer, outerColour);
            corner(c1, s1, inner, innerColour);
        }
    }
    GfxEnd();
}
