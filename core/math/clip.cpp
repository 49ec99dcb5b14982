#include "core/math/clip.h"

#include <cmath>
#include <utility>

#include "core/math/math_internal.h"

// cut(a, b): where the segment a -> b crosses the plane, computed as
// IntersectSegmentPlane does. The parameter is clamped to the segment, so a
// cut is always a point of the edge, also when rounding puts the crossing
// just outside it or the edge is nearly parallel to the plane.
static Vector3 CutEdge(const Vector3& a, const Vector3& b, const Plane& plane) {
    const Vector3 n{plane.a, plane.b, plane.c};
    const Vector3 w = Sub3(b, a);
    const float den = Dot3(n, w);
    const float sa = Dot3(n, a) + plane.d;
    float t;
    if (std::fabs(den) > MathEpsilon) {
        t = -sa / den;
    } else {
        const float sb = Dot3(n, b) + plane.d;
        t = (sa - sb) != 0.0f ? sa / (sa - sb) : 0.0f;
    }
    if (!(t >= 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    return Add3(a, Mul3(w, t));
}

static Triangle MakeFragment(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal) {
    Triangle t;
    t.p0 = a;
    t.p1 = b;
    t.p2 = c;
    t.normal = normal;
    return t;
}

int ClipTriangleByPlane(const Triangle& triangle, const Plane& plane, Triangle out[2]) {
    const Vector3 n{plane.a, plane.b, plane.c};
    const bool s0 = Dot3(n, triangle.p0) + plane.d > 0.0f;
    const bool s1 = Dot3(n, triangle.p1) + plane.d > 0.0f;
    const bool s2 = Dot3(n, triangle.p2) + plane.d > 0.0f;
    const int positive = s0 + s1 + s2;
    if (positive == 0) return 0;
    if (positive == 3) {
        out[0] = triangle;
        return 1;
    }
    // Rotate the corners (keeping the winding) so that P is positive and
    // either Q is positive and R not, or neither Q nor R is.
    const Triangle src = triangle;  // out may alias the input
    Vector3 p, q, r;
    if (s0 && !s1 && s2) {
        p = src.p2, q = src.p0, r = src.p1;
    } else if (s0) {
        p = src.p0, q = src.p1, r = src.p2;
    } else if (s1) {
        p = src.p1, q = src.p2, r = src.p0;
    } else {
        p = src.p2, q = src.p0, r = src.p1;
    }
    if (positive == 1) {
        out[0] = MakeFragment(p, CutEdge(p, q, plane), CutEdge(r, p, plane), src.normal);
        return 1;
    }
    const Vector3 rp = CutEdge(r, p, plane);
    const Vector3 qr = CutEdge(q, r, plane);
    out[0] = MakeFragment(p, q, rp, src.normal);
    out[1] = MakeFragment(rp, q, qr, src.normal);
    return 2;
}

static bool PointInBox(const Vector3& p, const AxisBox& box) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
           p.z <= box.max.z;
}

bool ClipTriangleToBox(const Triangle& triangle, const AxisBox& box, std::vector<Triangle>* out) {
    if (out) out->clear();
    const bool in0 = PointInBox(triangle.p0, box);
    const bool in1 = PointInBox(triangle.p1, box);
    const bool in2 = PointInBox(triangle.p2, box);
    if (in0 && in1 && in2) return true;

    if (!out) {
        if (in0 || in1 || in2) return true;
        const Vector3& lo = box.min;
        const Vector3& hi = box.max;
        const Vector3 corners[8] = {{lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z},
                                    {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}};
        for (const Vector3& c : corners)
            if (triangle.ContainsProjection(c)) return true;
        return false;
    }

    const Plane planes[6] = {{1.0f, 0.0f, 0.0f, -box.min.x}, {-1.0f, 0.0f, 0.0f, box.max.x},
                             {0.0f, 1.0f, 0.0f, -box.min.y}, {0.0f, -1.0f, 0.0f, box.max.y},
                             {0.0f, 0.0f, 1.0f, -box.min.z}, {0.0f, 0.0f, -1.0f, box.max.z}};
    // The fragments alternate between the scratch list and the output list,
    // starting in the scratch list, so the sixth plane fills the output.
    std::vector<Triangle> scratch;
    std::vector<Triangle>* to = &scratch;
    std::vector<Triangle>* from = out;
    out->push_back(triangle);
    for (const Plane& plane : planes) {
        to->clear();
        for (const Triangle& fragment : *from) {
            Triangle cut[2];
            const int count = ClipTriangleByPlane(fragment, plane, cut);
            for (int k = 0; k < count; ++k) to->push_back(cut[k]);
        }
        if (to->empty()) {
            out->clear();
            return false;
        }
        std::swap(from, to);
    }
    return true;
}
