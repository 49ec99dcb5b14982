// Segment, ray and line tests down an instance's box tree, and the
// instance tests that stage them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/intersect.h"
#include "core/math/overlap.h"
#include "physics/collision_instance.h"
#include "physics/collision_tests.h"
#include "physics/shape_test_geometry.h"

namespace {

using shape_tests::Distance2;
using shape_tests::OutwardFrom;

// Answers whether and where a segment, ray or line meets a collision instance, in stages of rising
// cost: bounding sphere, root box, then the box tree down to leaf triangles. The mode argument
// picks the last stage: 0 or less stops at the sphere, 1 at the root box, and higher values go on
// to triangles. Root, child and leaf geometry is transformed just before it is read, so queries
// need a mutable instance. Small shape adapters let one recursive template walk the tree for all
// three primitives, sorting the child boxes met as Candidates by squared distance from the start.
struct Candidate {
    BoxNode* node;
    float key;
};

// What the descent needs of a shape: its start, how it meets a child box
// (and the entry point for the key), and the leaf's triangle test.
struct SegmentShape {
    // Held by reference, so the adapter must not outlive the caller's segment; it is built as a
    // temporary for a single descent.
    const LineSegment& s;
    const Vector3& Start() const { return s.start; }
    bool MeetsBox(const OrientedBox& box, float* key) const {
        // A start inside the box gets key 0, so the box sorts ahead of those the segment enters
        // later. This also avoids measuring to whatever surface point the intersection would
        // report.
        if (box.ContainsPoint(s.start)) {
            *key = 0.0f;
            return true;
        }
        Vector3 p;
        if (!IntersectSegmentBox(s, box, &p, nullptr)) return false;
        *key = Distance2(p, s.start);
        return true;
    }
    bool HitsTriangles(const CollisionMesh& mesh, const TriangleList& list, Vector3* p, unsigned* tri) const {
        return IntersectSegmentTriangleSet(s, mesh, p, list, tri, true);
    }
};

struct RayShape {
    const Ray& r;
    bool frontFacesOnly;
    const Vector3& Start() const { return r.origin; }
    // The key is the squared distance from the origin to the reported box point. Squares order the
    // same way as distances, so no root is taken.
    bool MeetsBox(const OrientedBox& box, float* key) const {
        Vector3 p;
        if (!IntersectRayBox(r, box, &p, nullptr)) return false;
        *key = Distance2(p, r.origin);
        return true;
    }
    bool HitsTriangles(const CollisionMesh& mesh, const TriangleList& list, Vector3* p, unsigned* tri) const {
        return IntersectRayTriangleSet(r, mesh, p, list, tri, frontFacesOnly);
    }
};

// A line runs both ways from its origin, and a squared distance carries no sign. A box met 3 units
// behind the origin has key 9 and is visited before one met 5 units ahead, with key 25.
struct LineShape {
    const Ray& l;
    const Vector3& Start() const { return l.origin; }
    bool MeetsBox(const OrientedBox& box, float* key) const {
        Vector3 p;
        if (!IntersectLineBox(l, box, &p, nullptr)) return false;
        *key = Distance2(p, l.origin);
        return true;
    }
    bool HitsTriangles(const CollisionMesh& mesh, const TriangleList& list, Vector3* p, unsigned* tri) const {
        return IntersectLineTriangleSet(l, mesh, p, list, tri);
    }
};

// Depth-first search that ends at the first leaf reporting a triangle. Nodes are visited in the
// order their boxes are met, and siblings are not compared once one has succeeded. On a miss hit
// stays as it was.
template <class Shape>
bool Descend(const Shape& shape, CollisionInstance& instance, BoxNode* node, HitRecord* hit) {
    if (!node) return false;
    if (node->children.empty()) {
        // The triangle test reads instance.mesh, so this leaf's geometry has to be transformed
        // first.
        instance.TransformLeafGeometry(node);
        Vector3 point;
        unsigned triangle = 0;
        if (!shape.HitsTriangles(instance.mesh, node->Triangles(), &point, &triangle)) return false;
        hit->point = point;
        // Each triangle takes its normal from the mesh by index; an index past the end of the
        // normals falls back to straight up instead of reading outside the array.
        hit->normal = triangle < instance.mesh.normals.size() ? instance.mesh.normals[triangle] : Vector3{0, 0, 1};
        return true;
    }
    // The boxes tested in the loop below belong to the children, so they must be transformed
    // before the first MeetsBox.
    instance.TransformChildBoxes(node);
    // Trees have at most eight children a node; more go to the heap.
    Candidate local[8];
    // Declared outside the branch because met may point into it until the function returns.
    std::vector<Candidate> spill;
    const size_t count = node->children.size();
    Candidate* met = local;
    if (count > 8) {
        spill.resize(count);
        met = spill.data();
    }
    // Counts only the children that were met, so it never exceeds count and both buffers are large
    // enough.
    size_t n = 0;
    for (BoxNode* child : node->children) {
        float key = 0.0f;
        if (!shape.MeetsBox(child->box, &key)) continue;
        // Insertion keeps equal keys in child order.
        size_t at = n++;
        // Shifts larger keys up one place. Keys arriving as 4, 1, 4 become 4, then 1 4, then 1 4 4
        // with the later 4 last, because the comparison is strict.
        while (at > 0 && met[at - 1].key > key) {
            met[at] = met[at - 1];
            --at;
        }
        met[at] = Candidate{child, key};
    }
    // Each recursion level has its own candidate array, so visiting a child's subtree leaves the
    // order of the remaining siblings intact.
    for (size_t i = 0; i < n; ++i)
        if (Descend(shape, instance, met[i].node, hit)) return true;
    return false;
}

}  // namespace

// Can start at any node, but that node's own box is not tested here; the instance test below does
// that for the root before calling.
bool IntersectSegmentBoxTree(const LineSegment& segment, CollisionInstance& instance, BoxNode* node, HitRecord* hit) {
    return Descend(SegmentShape{segment}, instance, node, hit);
}

bool IntersectRayBoxTree(const Ray& ray, CollisionInstance& instance, BoxNode* node, HitRecord* hit,
                         bool frontFacesOnly) {
    return Descend(RayShape{ray, frontFacesOnly}, instance, node, hit);
}

bool IntersectLineBoxTree(const Ray& line, CollisionInstance& instance, BoxNode* node, HitRecord* hit) {
    return Descend(LineShape{line}, instance, node, hit);
}

bool IntersectSegmentCollisionInstance(const LineSegment& segment, CollisionInstance* instance, HitRecord* hit,
                                       int mode, int) {
    if (!instance || !instance->IsEnabled()) return false;
    const Sphere sphere = instance->GetSphere();
    if (mode <= 0) return shape_tests::SegmentSphereHit(segment, sphere, hit);
    // An end point inside or exactly on the sphere already proves contact, so the segment test is
    // needed only for the other cases.
    const bool endInSphere = Distance2(segment.end, sphere.centre) <= sphere.radius * sphere.radius;
    if (!endInSphere && !TestSegmentSphere(segment, sphere)) return false;
    instance->TransformRootBox();
    const OrientedBox& box = instance->root->box;
    if (mode == 1) {
        Vector3 point;
        // With the end inside, the hit is the entry point, or the start if that is inside too. For
        // a box spanning x -1 to 1, a segment from -3 to 0 hits at -1, while one from -0.5 to 0.5
        // hits at its start, -0.5.
        if (box.ContainsPoint(segment.end)) {
            if (box.ContainsPoint(segment.start) || !IntersectSegmentBox(segment, box, &point, nullptr))
                point = segment.start;
        } else if (!IntersectSegmentBox(segment, box, &point, nullptr)) {
            return false;
        }
        hit->point = point;
        OrientedBoxFaceNormal(box, point, &hit->normal);
        return true;
    }
    // A start inside the box goes straight to the tree; only an outside start has to show that the
    // segment reaches the box.
    if (!box.ContainsPoint(segment.start) && !TestSegmentBox(segment, box)) return false;
    return IntersectSegmentBoxTree(segment, *instance, instance->root, hit);
}

namespace {

// The ray and line instance tests: the same stages on their own primitives.
struct RayPrimitives {
    // The type is written ::Sphere because the static function of the same name hides it inside
    // this struct.
    static bool Sphere(const Ray& r, const ::Sphere& s, Vector3* p) { return IntersectRaySphere(r, s, p, nullptr); }
    static bool TouchesSphere(const Ray& r, const ::Sphere& s) { return TestRaySphere(r, s); }
    static bool Box(const Ray& r, const OrientedBox& b, Vector3* p) { return IntersectRayBox(r, b, p, nullptr); }
    static bool TouchesBox(const Ray& r, const OrientedBox& b) { return TestRayBox(r, b); }
};

// The function names and signatures must match those of RayPrimitives, since the template below
// calls either set by name.
struct LinePrimitives {
    static bool Sphere(const Ray& l, const ::Sphere& s, Vector3* p) { return IntersectLineSphere(l, s, p, nullptr); }
    static bool TouchesSphere(const Ray& l, const ::Sphere& s) { return TestLineSphere(l, s); }
    static bool Box(const Ray& l, const OrientedBox& b, Vector3* p) { return IntersectLineBox(l, b, p, nullptr); }
    static bool TouchesBox(const Ray& l, const OrientedBox& b) { return TestLineBox(l, b); }
};

// The descent comes in as a callable because only it differs in arguments between ray and line. It
// runs after the null check, the sphere and the root box have passed, so it may use the instance
// freely.
template <class Primitives, class Descent>
bool StagedInstanceTest(const Ray& shape, CollisionInstance* instance, HitRecord* hit, int mode, Descent descend) {
    if (!instance || !instance->IsEnabled()) return false;
    const Sphere sphere = instance->GetSphere();
    Vector3 point;
    if (mode <= 0) {
        if (!Primitives::Sphere(shape, sphere, &point)) return false;
        hit->point = point;
        hit->normal = OutwardFrom(sphere.centre, point);
        return true;
    }
    if (!Primitives::TouchesSphere(shape, sphere)) return false;
    instance->TransformRootBox();
    const OrientedBox& box = instance->root->box;
    if (mode == 1) {
        if (!Primitives::Box(shape, box, &point)) return false;
        hit->point = point;
        OrientedBoxFaceNormal(box, point, &hit->normal);
        return true;
    }
    // The short circuit keeps the costly descent from running when the root box is missed.
    return Primitives::TouchesBox(shape, box) && descend();
}

}  // namespace

bool IntersectRayCollisionInstance(const Ray& ray, CollisionInstance* instance, HitRecord* hit, int mode,
                                   int frontFacesOnly) {
    // Capturing by reference is fine here because the lambda is called, if at all, before this
    // function returns. The face flag matters only at the triangle stage.
    return StagedInstanceTest<RayPrimitives>(ray, instance, hit, mode, [&] {
        return IntersectRayBoxTree(ray, *instance, instance->root, hit, frontFacesOnly != 0);
    });
}

bool IntersectLineCollisionInstance(const Ray& line, CollisionInstance* instance, HitRecord* hit, int mode) {
    return StagedInstanceTest<LinePrimitives>(
        line, instance, hit, mode, [&] { return IntersectLineBoxTree(line, *instance, instance->root, hit); });
}

// Returns the first hit in list order, which need not be the nearest. Null and disabled entries
// count as misses.
bool IntersectLineInstanceList(const Ray& line, const std::list<CollisionInstance*>& instances, HitRecord* hit) {
    for (CollisionInstance* instance : instances)
        if (IntersectLineCollisionInstance(line, instance, hit, 2)) return true;
    return false;
}

// Reports the box centre as the point, not a contact on the surface; the normal is taken for the
// sphere's centre.
bool IntersectSphereInstance(const Sphere& sphere, CollisionInstance* instance, HitRecord* hit) {
    if (!instance || !instance->IsEnabled() || !TestSphereSphere(sphere, instance->GetSphere())) return false;
    instance->TransformRootBox();
    const OrientedBox& box = instance->root->box;
    if (!TestBoxSphere(box, sphere)) return false;
    hit->point = box.centre;
    OrientedBoxFaceNormal(box, sphere.centre, &hit->normal);
    return true;
}

bool TestInstanceInstance(CollisionInstance* a, CollisionInstance* b, bool boxes) {
    if (!a || !b || !a->IsEnabled() || !b->IsEnabled() || !TestSphereSphere(a->GetSphere(), b->GetSphere()))
        return false;
    // Without boxes, overlapping bounding spheres are enough for true, and neither root box is
    // transformed.
    if (!boxes) return true;
    a->TransformRootBox();
    b->TransformRootBox();
    return TestBoxBox(a->root->box, b->root->box);
}

bool IntersectSegmentTerrain(const LineSegment& segment, std::vector<CollisionInstance>& terrainSegments,
                             HitRecord* hit, int frontFacesOnly) {
    for (CollisionInstance& instance : terrainSegments)
        if (IntersectSegmentCollisionInstance(segment, &instance, hit, 2, frontFacesOnly)) return true;
    return false;
}

// Unlike the segment version, this tries every enabled terrain segment and keeps the hit nearest
// to the ray origin.
bool IntersectRayTerrain(const Ray& ray, std::vector<CollisionInstance>& terrainSegments, HitRecord* hit,
                         int cullBackFaces) {
    bool found = false;
    float nearest = 0.0f;
    for (CollisionInstance& instance : terrainSegments) {
        // Each hit goes to a local record first, so a farther one cannot overwrite the best
        // already stored in hit.
        HitRecord candidate;
        if (!instance.IsEnabled() || !IntersectRayCollisionInstance(ray, &instance, &candidate, 2, cullBackFaces))
            continue;
        const float d = Distance2(candidate.point, ray.origin);
        // The first hit is taken whatever its distance, as nearest has no meaning until then. On
        // equal distances the earlier terrain segment wins.
        if (!found || d < nearest) {
            found = true;
            nearest = d;
            hit->point = candidate.point;
            hit->normal = candidate.normal;
        }
    }
    return found;
}
