#pragma once
// A closed curve through colour control points: cubic Bezier segments, one
// from each point to the next, the last back to the first.
#include <vector>

#include "core/math/types.h"

struct ColourSplineSegment {
    Vector3 p[4];
};

class ColourSpline {
public:
    // The segments from points (taken cyclically).
    void Build();
    // The colour at t in 0..1 (clamped below 1); the curve passes through
    // point k at k / N. Black while the curve has no segment.
    Vector3* Evaluate(Vector3* out, float t) const;

    std::vector<Vector3> points;
    std::vector<ColourSplineSegment> segments;
    float segmentWidth = 0.0f;
};
