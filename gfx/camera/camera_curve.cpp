/*
 * Evaluates a piecewise-linear table by finding the segment that holds x and interpolating between
 * its two end points.
 */
#include "gfx/camera/camera_curve.h"

float CurveValue(const CurvePoint* points, int count, float x) {
    if (count <= 0 || x <= points[0].x) return 0.0f;
    for (int i = 1; i < count; ++i) {
        if (x <= points[i].x) {
            // x lies beyond the previous point here, so the divisor is positive.
            const float t = (x - points[i - 1].x) / (points[i].x - points[i - 1].x);
            return points[i - 1].y + (points[i].y - points[i - 1].y) * t;
        }
    }
    return points[count - 1].y;
}
