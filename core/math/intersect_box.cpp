// Line, ray and segment against boxes.
#include <cmath>

#include "core/math/intersect.h"
#include "core/math/math_internal.h"

// Intersects lines, rays and segments with oriented boxes, and finds the faces of an axis-aligned
// box that a segment crosses. The line and ray forms share one slab routine, which narrows an
// interval of the line parameter axis by axis. The oriented segment form runs as a ray and then
// checks the hit against the segment's length. The face query works separately, plane by plane,
// with a parameter running 0..1 along the segment.
static constexpr float kLargestFloat = 3.4028235e38f;
// A line parallel to a face meets the box this much beyond it: two boxes
// built on one face of a mesh can each end a rounding short of it, and a
// shot running along that face must still meet one of them.
static constexpr float kFaceSkin = 0.0001f;

// On success tOut is the entry if that lies ahead of the origin, otherwise the exit: an interval
// of 4..6 gives 4, -2..3 gives 3. For a line with the box behind it, -6..-4 gives -4.
static bool SlabCore(const Ray& line, const OrientedBox& box, bool rayOnly, float* tOut) {
    float tmin = -kLargestFloat;
    float tmax = kLargestFloat;
    const Vector3 toCentre = Sub3(box.centre, line.origin);
    for (int i = 0; i < 3; ++i) {
        const float e = Dot3(box.axis[i], line.direction);
        const float f = Dot3(box.axis[i], toCentre);
        const float h = box.half[i];
        if (std::fabs(e) > MathEpsilon) {
            float t1 = (f + h) / e;
            float t2 = (f - h) / e;
            // With f = 5, h = 1 and e = 1 the values are 6 and 4, so they are swapped to make t1
            // the entry; a negative e already yields them in order.
            if (t1 > t2) {
                const float s = t1;
                t1 = t2;
                t2 = s;
            }
            if (t1 > tmin) tmin = t1;
            if (t2 < tmax) tmax = t2;
            // An empty interval means the line leaves one slab before it enters another.
            if (tmin > tmax) return false;
            if (rayOnly && tmax < 0.0f) return false;
        } else if (f < -h - kFaceSkin || f > h + kFaceSkin) {
            return false;  // parallel and outside the slab (its boundary counts as inside)
        }
    }
    *tOut = tmin > 0.0f ? tmin : tmax;
    return true;
}

bool IntersectLineBox(const Ray& line, const OrientedBox& box, Vector3* point, float* t) {
    float tt;
    if (!SlabCore(line, box, false, &tt)) return false;
    *point = Add3(line.origin, Mul3(line.direction, tt));
    if (t) *t = tt;
    return true;
}

bool TestLineBox(const Ray& line, const OrientedBox& box) {
    float tt;
    return SlabCore(line, box, false, &tt);
}

bool IntersectRayBox(const Ray& ray, const OrientedBox& box, Vector3* point, float* t) {
    float tt;
    if (!SlabCore(ray, box, true, &tt)) return false;
    *point = Add3(ray.origin, Mul3(ray.direction, tt));
    if (t) *t = tt;
    return true;
}

bool TestRayBox(const Ray& ray, const OrientedBox& box) {
    float tt;
    return SlabCore(ray, box, true, &tt);
}

bool IntersectSegmentBox(const LineSegment& segment, const OrientedBox& box, Vector3* point, float* t) {
    Ray ray;
    ray.SetFromSegment(segment);
    float tt;
    if (!IntersectRayBox(ray, box, point, &tt)) return false;
    const Vector3 w = Sub3(segment.end, segment.start);
    // Treats t as a distance, which relies on SetFromSegment giving a unit direction. A segment
    // that ends inside the box before reaching the exit is no hit, yet point has already been
    // written by then.
    if (Dot3(w, w) < tt * tt) return false;
    if (t) *t = tt;
    return true;
}

bool TestSegmentBox(const LineSegment& segment, const OrientedBox& box) {
    Vector3 point;
    return IntersectSegmentBox(segment, box, &point, nullptr);
}

int IntersectSegmentAxisBoxFaces(const LineSegment& segment, const AxisBox& box, Vector3 points[2],
                                 Plane planes[2]) {
    Vector3 scratchPoints[2];
    Plane scratchPlanes[2];
    if (!points) points = scratchPoints;
    if (!planes) planes = scratchPlanes;
    const Vector3 w = Sub3(segment.end, segment.start);
    int count = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // Skipping a parallel axis keeps the division by Dot3(n, w) below away from zero.
        if (std::fabs(Component3(w, axis)) < MathEpsilon) continue;
        for (int side = 0; side < 2; ++side) {
            // min face: normal -axis, d = min; max face: normal +axis, d = -max
            const float sign = side == 0 ? -1.0f : 1.0f;
            Plane plane{0.0f, 0.0f, 0.0f, side == 0 ? Component3(box.min, axis) : -Component3(box.max, axis)};
            (axis == 0 ? plane.a : axis == 1 ? plane.b : plane.c) = sign;
            PlaneNormalize(&plane);
            // Written before the tests, so a rejected face can leave data in this slot; only the
            // first count entries are valid on return.
            planes[count] = plane;
            const Vector3 n{plane.a, plane.b, plane.c};
            // For x running 0 to 10 and a min face at 2, this is -(0 + 2) / -10 = 0.2.
            const float t = -(Dot3(n, segment.start) + plane.d) / Dot3(n, w);
            if (t < 0.0f || t > 1.0f) continue;
            const Vector3 p = Add3(segment.start, Mul3(w, t));
            points[count] = p;
            bool inside = true;
            for (int other = 0; other < 3; ++other) {
                if (other == axis) continue;
                const float v = Component3(p, other);
                if (v < Component3(box.min, other) || v > Component3(box.max, other)) inside = false;
            }
            if (!inside) continue;
            // Points come in axis and side order, not along the segment. The bounds are inclusive,
            // so crossing an edge can report one point for two faces.
            if (count == 1) return 2;
            count = 1;
        }
    }
    return count;
}
