// Sphere, box and plane overlap tests.
#include <cmath>

#include "core/math/math_internal.h"
#include "core/math/overlap.h"

bool TestSphereSphere(const Sphere& a, const Sphere& b) {
    const Vector3 d = Sub3(a.centre, b.centre);
    const float r = a.radius + b.radius;
    // Squared lengths avoid a root. Radii 1 and 2 with centres 3 apart give 9 > 9, which is false,
    // so touching spheres overlap.
    return !(Dot3(d, d) > r * r);
}

namespace {
// The sphere centre in the box's frame, axis by axis.
struct BoxSphereAxes {
    float l[3];  // signed coordinate along the axis
    float a[3];  // |l|
    float e[3];  // a - half (positive outside the slab)
    // Indices of the axes whose slab the centre lies outside; only the first outsideCount entries
    // are set.
    int outside[3];
    int outsideCount;
};
}  // namespace

// Both box-sphere functions classify the centre through this, so they choose between the same
// cases. The box axes must be unit length for l, a and e to be distances.
static BoxSphereAxes MeasureBoxSphere(const OrientedBox& box, const Sphere& sphere) {
    BoxSphereAxes s;
    s.outsideCount = 0;
    const Vector3 d = Sub3(sphere.centre, box.centre);
    for (int i = 0; i < 3; ++i) {
        s.l[i] = Dot3(box.axis[i], d);
        s.a[i] = std::fabs(s.l[i]);
        s.e[i] = s.a[i] - box.half[i];
        // A centre exactly on a face counts as inside. The negated form sends NaN to the outside
        // list.
        if (!(s.a[i] <= box.half[i])) s.outside[s.outsideCount++] = i;
    }
    return s;
}

bool TestBoxSphere(const OrientedBox& box, const Sphere& sphere) {
    const BoxSphereAxes s = MeasureBoxSphere(box, sphere);
    if (s.outsideCount == 0) return true;
    // With one axis outside, e is the whole distance to the box, so no squares are needed.
    if (s.outsideCount == 1) return s.e[s.outside[0]] <= sphere.radius;
    // Sums the squared gaps to the nearest edge or corner. Gaps of 3 and 4 give 25, so a sphere of
    // radius 5 just touches.
    float q = 0.0f;
    for (int k = 0; k < s.outsideCount; ++k) q += s.e[s.outside[k]] * s.e[s.outside[k]];
    return q <= sphere.radius * sphere.radius;
}

bool IntersectBoxSphere(const OrientedBox& box, const Sphere& sphere, Vector3* normal, float* distance,
                        float* depth) {
    const BoxSphereAxes s = MeasureBoxSphere(box, sphere);
    const float r = sphere.radius;
    // Zero counts as positive, so the normal keeps a direction when the centre lies on a
    // mid-plane.
    auto sign = [&](int i) { return s.l[i] < 0.0f ? -1.0f : 1.0f; };
    Vector3 n;
    float dist, dep;
    bool hit;
    if (s.outsideCount == 0) {
        // The face whose e is smallest, the first on ties.
        int k = 0;
        for (int i = 1; i < 3; ++i)
            if (s.e[i] < s.e[k]) k = i;
        n = Mul3(box.axis[k], sign(k));
        dist = box.half[k];
        dep = r - s.a[k];
        hit = true;
    } else if (s.outsideCount == 1) {
        const int k = s.outside[0];
        n = Mul3(box.axis[k], sign(k));
        dist = box.half[k];
        dep = r - s.e[k] - box.half[k];
        hit = s.e[k] <= r;
    } else {
        Vector3 m{0.0f, 0.0f, 0.0f};
        float q = 0.0f;
        // At least two perpendicular axes are added here, so m cannot be zero when it is
        // normalised below.
        for (int j = 0; j < s.outsideCount; ++j) {
            const int i = s.outside[j];
            m = Add3(m, Mul3(box.axis[i], sign(i)));
            q += s.e[i] * s.e[i];
        }
        const float len = Length3(m);
        dist = len;
        n = Mul3(m, 1.0f / len);
        dep = std::sqrt(r * r - q) - len;  // NaN when there is no contact
        hit = q <= r * r;
    }
    if (normal) *normal = n;
    if (distance) *distance = dist;
    if (depth) *depth = dep;
    return hit;
}

bool TestBoxBox(const OrientedBox& a, const OrientedBox& b) {
    const Vector3 t = Sub3(b.centre, a.centre);
    float r[3][3], ar[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Cosines between the axes of the two boxes. All the later projections are built from
            // this table, so no corner is ever transformed.
            r[i][j] = Dot3(a.axis[i], b.axis[j]);
            ar[i][j] = std::fabs(r[i][j]);
        }
    }
    float ta[3];  // T in a's frame
    for (int i = 0; i < 3; ++i) {
        ta[i] = Dot3(t, a.axis[i]);
        // Half the width of b as seen along a's axis i. Half-lengths 1 and 1 turned by 45 degrees
        // reach about 1.414.
        const float rb = ar[i][0] * b.half[0] + ar[i][1] * b.half[1] + ar[i][2] * b.half[2];
        if (std::fabs(ta[i]) > rb + a.half[i]) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = a.half[0] * ar[0][j] + a.half[1] * ar[1][j] + a.half[2] * ar[2][j];
        if (std::fabs(Dot3(t, b.axis[j])) > ra + b.half[j]) return false;
    }
    // The cross product of nearly parallel axes shrinks towards zero, where rounding could fake a
    // separation. All six face axes have already passed by this point.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (ar[i][j] > 0.99999f) return true;  // a parallel pair: the face axes decide
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is a.axis[i] x b.axis[j], written in a's frame, where its component i is
            // zero; that is why only i1 and i2 appear. It is not normalised, but dist and reach
            // scale alike, so the comparison holds.
            const float dist = std::fabs(ta[i2] * r[i1][j] - ta[i1] * r[i2][j]);
            const float reach = a.half[i1] * ar[i2][j] + a.half[i2] * ar[i1][j] + b.half[j1] * ar[i][j2] +
                                b.half[j2] * ar[i][j1];
            if (dist > reach) return false;
        }
    }
    return true;
}

bool TestPlaneOrientedBox(const OrientedBox& box, const Plane& plane) {
    const Vector3 n{plane.a, plane.b, plane.c};
    // The box spans its centre's plane value plus or minus reach. Both sides of the test scale
    // with n, so the normal need not be unit length.
    const float reach = std::fabs(Dot3(n, box.axis[0])) * box.half[0] +
                        std::fabs(Dot3(n, box.axis[1])) * box.half[1] +
                        std::fabs(Dot3(n, box.axis[2])) * box.half[2];
    return std::fabs(Dot3(n, box.centre) + plane.d) <= reach;
}

// The box corners nearest to and farthest along n, for the box centred at
// the origin on the coordinate axes.
static void PlaneExtremeCorners(const Vector3& n, const float half[3], Vector3* vmin, Vector3* vmax) {
    float lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        // Picks each coordinate by the sign of n: for n = (1, -2, 0) the far corner is (h0, -h1,
        // h2). Where n is zero either sign gives the same dot product.
        if (Component3(n, i) >= 0.0f) {
            lo[i] = -half[i];
            hi[i] = half[i];
        } else {
            lo[i] = half[i];
            hi[i] = -half[i];
        }
    }
    *vmin = Vector3{lo[0], lo[1], lo[2]};
    *vmax = Vector3{hi[0], hi[1], hi[2]};
}

bool TestPlaneBoxLocal(const OrientedBox& box, const Plane& plane) {
    const Vector3 n{plane.a, plane.b, plane.c};
    Vector3 vmin, vmax;
    PlaneExtremeCorners(n, box.half, &vmin, &vmax);
    // If even the lowest corner is in front, the whole box is; the next test is the mirror case
    // for behind. A value of exactly 0 passes both, so touching counts.
    if (Dot3(n, vmin) + plane.d > 0.0f) return false;
    if (Dot3(n, vmax) + plane.d < 0.0f) return false;
    return true;
}

bool TestTrianglePlane(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Plane& plane, bool* side) {
    const Vector3 n{plane.a, plane.b, plane.c};
    const int positive = (Dot3(n, p0) + plane.d > 0.0f) + (Dot3(n, p1) + plane.d > 0.0f) +
                         (Dot3(n, p2) + plane.d > 0.0f);
    // Two corners in front and one on the plane count 2 and straddle; two behind and one on the
    // plane count 0 and do not. side is written only when the result is false.
    if (positive != 0 && positive != 3) return true;
    if (side) *side = positive == 3;
    return false;
}

bool IntersectSpherePlane(const Sphere& sphere, const Plane& plane, Vector3* centre, float* radius, float* depth) {
    const Vector3 n{plane.a, plane.b, plane.c};
    // Signed distance from the plane, also used to slide the centre back onto it. Radius 5 at
    // distance 3 gives depth 2 and circle radius 4; a tangent sphere gives radius 0.
    const float b = Dot3(n, sphere.centre) + plane.d;
    const float r2 = sphere.radius * sphere.radius;
    if (b * b > r2) return false;
    if (depth) *depth = sphere.radius - std::fabs(b);
    *centre = Sub3(sphere.centre, Mul3(n, b));
    *radius = std::sqrt(r2 - b * b);
    return true;
}
