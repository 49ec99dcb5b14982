/*
 * Measures, moves, turns and stretches a four-corner quad in place. Moving and turning work on
 * corner offsets from the average of the corners, while side lengths, yaw and resizing rely on the
 * corner order, with c0-c1 and c0-c3 as the edges that meet at c0.
 */
#include "core/math/quad.h"

#include <cmath>

#include "core/math/math_internal.h"
#include "core/math/vector.h"

Vector3* QuadCenter(const Quad& quad, Vector3* out) {
    const Vector3* c = quad.corners;
    *out = Mul3(Add3(Add3(Add3(c[0], c[1]), c[2]), c[3]), 0.25f);
    return out;
}

void QuadMoveTo(Quad* quad, const Vector3& p) {
    Vector3 centre;
    QuadCenter(*quad, &centre);
    for (Vector3& c : quad->corners) {
        c = Add3(Sub3(c, centre), p);
        // Replaces the height the offset gave, which is what flattens a sloping quad.
        c.z = p.z;
    }
}

void QuadGetSideLengths(const Quad& quad, float* a, float* b) {
    if (a) *a = Length3(Sub3(quad.corners[0], quad.corners[1]));
    if (b) *b = Length3(Sub3(quad.corners[0], quad.corners[3]));
}

float QuadGetYaw(const Quad& quad) {
    const Vector3 d = Sub3(quad.corners[0], quad.corners[1]);
    const float a = Vector3AngleBetween(d, Vector3{1.0f, 0.0f, 0.0f});
    if (a <= 0.001f) return 0.0f;
    // The angle between two vectors has no sign, so d.y supplies it: d = (0, -2, 0) gives +pi/2,
    // and d = (0, 2, 0) gives -pi/2.
    return d.y > 0.0f ? -a : a;
}

// Rows (c, s, 0), (-s, c, 0), (0, 0, 1) applied to v.
static Vector3 RotateXY(const Vector3& v, float c, float s) {
    return Vector3{c * v.x + s * v.y, -s * v.x + c * v.y, v.z};
}

void QuadSetYaw(Quad* quad, float yaw) {
    Vector3 centre;
    QuadCenter(*quad, &centre);
    // Centre and yaw are read before the loop, since the corners they come from change inside it.
    const float current = QuadGetYaw(*quad);
    const float ca = std::cos(current), sa = std::sin(current);
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    for (Vector3& c : quad->corners) {
        Vector3 o = Sub3(c, centre);
        o = RotateXY(o, ca, -sa);  // undoes the current yaw
        o = RotateXY(o, cy, sy);
        c = Add3(centre, o);
    }
}

// The offset of p from m projected on e: e * ((p - m) . e / (e . e)).
static Vector3 ProjectOnEdge(const Vector3& p, const Vector3& m, const Vector3& e) {
    return Mul3(e, Dot3(Sub3(p, m), e) / Dot3(e, e));
}

void QuadResizeToPoint(Quad* quad, const Vector3& p) {
    Vector3* c = quad->corners;
    // Along the edge c0-c1.
    {
        const Vector3 m = Mul3(Add3(c[0], c[1]), 0.5f);
        const Vector3 u = ProjectOnEdge(p, m, Sub3(c[0], m));
        // Statement order matters, as c1 and c2 average with a neighbour that has already moved.
        // On one axis with c0 = 2, c1 = -2 and p = 4, u is 4, c0 becomes 4 and c1 becomes (-2 + 4)
        // / 2 - 4 = -3. With p at c0 nothing moves.
        c[0] = Add3(m, u);
        c[1] = Sub3(Mul3(Add3(c[1], c[0]), 0.5f), u);
        c[3] = Add3(Mul3(Add3(c[2], c[3]), 0.5f), u);
        c[2] = Sub3(Mul3(Add3(c[2], c[3]), 0.5f), u);
    }
    // Along the edge c0-c3, with the corners from the first pass.
    {
        const Vector3 m = Mul3(Add3(c[3], c[0]), 0.5f);
        const Vector3 u = ProjectOnEdge(p, m, Sub3(c[0], m));
        c[0] = Add3(m, u);
        c[1] = Add3(Mul3(Add3(c[1], c[2]), 0.5f), u);
        c[3] = Sub3(Mul3(Add3(c[3], c[0]), 0.5f), u);
        c[2] = Sub3(Mul3(Add3(c[2], c[1]), 0.5f), u);
    }
}
