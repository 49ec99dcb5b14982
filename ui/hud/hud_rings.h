#pragma once
// Concentric ring bands for radial HUD gauges, drawn in screen pixels with
// whatever projection and texture the caller has set.
#include <cstdint>

// ringCount bands; band i runs from radii[i] to radii[i + 1], shaded from
// colours[i] at its inner edge to colours[i + 1] at its outer edge, so both
// arrays hold ringCount + 1 entries (packed colours in the back end's byte
// order). Each band is segmentCount quads, segment i starting at
// startAngle + i * 2 pi / segmentCount radians; a segmentLimit above 0
// draws at most that many of them (a partly filled gauge).
void DrawRings(float centreX, float centreY, int ringCount, int segmentCount, const uint32_t* ringColours,
               const float* ringRadii, float startAngle, int segmentLimit);
