#pragma once
// The piecewise-linear tables the cameras take their glide and spring
// speeds from.

struct CurvePoint {
    float x, y;
};

// Linear between the points (x increasing); 0 at or before the first
// point's x, the last value beyond the last.
float CurveValue(const CurvePoint* points, int count, float x);

template <int N>
float CurveValue(const CurvePoint (&points)[N], float x) {
    return CurveValue(points, N, x);
}
