/*
 * Turns a ring of colour points into cubic Bezier pieces and reads colours from them. Build must
 * run again after points changes, because Evaluate reads only segments and segmentWidth. Each
 * piece covers an equal share 1 / N of the parameter, so Evaluate finds its piece by scaling t.
 */
#include "scene/colour_spline.h"

#include <algorithm>
#include <cmath>

namespace {

Vector3 Combine(const Vector3& a, float s, const Vector3& b, const Vector3& c) {
    // a + s * (b - c)
    return Vector3{a.x + s * (b.x - c.x), a.y + s * (b.y - c.y), a.z + s * (b.z - c.z)};
}

}  // namespace

void ColourSpline::Build() {
    segments.clear();
    const size_t n = points.size();
    segmentWidth = n ? 1.0f / static_cast<float>(n) : 0.0f;
    for (size_t i = 0; i < n; ++i) {
        // Adding n first keeps i - 1 from wrapping below zero at i = 0.
        const Vector3& before = points[(i + n - 1) % n];
        const Vector3& from = points[i];
        const Vector3& to = points[(i + 1) % n];
        const Vector3& after = points[(i + 2) % n];
        ColourSplineSegment s;
        s.p[0] = from;
        // The inner control points give the curve the slope 1.5 * (next - previous) on both sides
        // of a shared point, so the pieces join without a kink.
        s.p[1] = Combine(from, 0.5f, to, before);
        s.p[2] = Combine(to, -0.5f, after, from);
        s.p[3] = to;
        segments.push_back(s);
    }
}

Vector3* ColourSpline::Evaluate(Vector3* out, float t) const {
    if (segments.empty() || !(segmentWidth > 0.0f)) {
        *out = Vector3{0.0f, 0.0f, 0.0f};
        return out;
    }
    // Also turns NaN into 0.
    t = t > 0.0f ? std::min(t, 0.9999999f) : 0.0f;
    const float perSegment = 1.0f / segmentWidth;
    const size_t index = std::min(static_cast<size_t>(t * perSegment), segments.size() - 1);
    // With 8 points, t = 0.3 scales to 2.4: index 2, u = 0.4.
    const float u = std::fmod(t, segmentWidth) * perSegment;
    const float v = 1.0f - u;
    const float b0 = v * v * v, b1 = 3.0f * u * v * v, b2 = 3.0f * u * u * v, b3 = u * u * u;
    const Vector3* p = segments[index].p;
    *out = Vector3{b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x,
                   b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y,
                   b0 * p[0].z + b1 * p[1].z + b2 * p[2].z + b3 * p[3].z};
    return out;
}
