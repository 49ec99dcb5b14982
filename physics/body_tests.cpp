// Tests against collision bodies: the body sphere, then the parts' spheres,
// root boxes and box trees; and the sphere-against-box contact.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/intersect.h"
#include "core/math/overlap.h"
#include "physics/collision_body.h"
#include "physics/collision_tests.h"
#include "physics/shape_test_geometry.h"

namespace {

using shape_tests::Distance2;
using shape_tests::Minus;
using shape_tests::OutwardFrom;
using shape_tests::SegmentSphereHit;

// The parameter t is a distance only when the ray's direction has unit length.
Vector3 Along(const Ray& ray, float t) {
    return Vector3{ray.origin.x + ray.direction.x * t, ray.origin.y + ray.direction.y * t,
                   ray.origin.z + ray.direction.z * t};
}
// A smaller key means nearer, but the unit depends on the test: a squared distance for segments,
// instances and spheres, a ray parameter for rays. Keys compare only within one list.
struct PartCandidate {
    CollisionPart* part;
    float key;
};

// Enabled parts, a part's children before the part, that pass the test;
// sorted by key, equal keys in walking order.
template <class Test>
std::vector<PartCandidate> CollectParts(CollisionPart* root, Test test) {
    std::vector<PartCandidate> found;
    struct Walk {
        static void Run(CollisionPart* part, Test& test, std::vector<PartCandidate>& found) {
            if (!part) return;
            // Children are visited before the part's own enabled check, so a disabled part does
            // not hide its children.
            for (CollisionPart* child : part->children) Run(child, test, found);
            // A test that leaves the key alone gives each part 0, and the stable sort then keeps
            // the walking order. IntersectBodyBody relies on this.
            float key = 0.0f;
            if (part->IsEnabled() && test(part, &key)) found.push_back(PartCandidate{part, key});
        }
    };
    Walk::Run(root, test, found);
    std::stable_sort(found.begin(), found.end(),
                     [](const PartCandidate& a, const PartCandidate& b) { return a.key < b.key; });
    return found;
}

// Names the part that was hit; point and normal are left to the caller.
void SetDetail(HitRecord* hit, const CollisionPart* part) {
    hit->detail = part->node;
    hit->detailKind = kHitModelNode;
}

}  // namespace

// The mode sets how far the test refines: 0 or less stops at the body sphere, 1 at the nearest
// part's sphere, 2 at the root boxes, and higher values go down the box trees. Each level only
// sees parts that passed the one before. From mode 1 on, hit must not be null.
bool IntersectSegmentBody(const LineSegment& segment, CollisionBody* body, HitRecord* hit, int mode, int) {
    if (!body || !body->IsEnabled()) return false;
    const Sphere sphere = body->GetSphere();
    if (mode <= 0) return SegmentSphereHit(segment, sphere, hit);
    // The cheap distance check on the segment's end comes first; the full segment test runs only
    // when the end lies outside the sphere.
    if (Distance2(segment.end, sphere.centre) > sphere.radius * sphere.radius && !TestSegmentSphere(segment, sphere))
        return false;
    // Syncing waits until the body sphere has passed, so a miss does not pay for it, but it has to
    // come before the part spheres are read.
    body->SyncWithNodes();
    const std::vector<PartCandidate> parts = CollectParts(body->root, [&](CollisionPart* part, float* key) {
        const Sphere s = part->GetSphere();
        // A start inside the sphere is accepted at once. Parts are ranked by the squared distance
        // from the start to their sphere centre: centres 3 and 5 away get keys 9 and 25.
        if (Distance2(segment.start, s.centre) > s.radius * s.radius && !TestSegmentSphere(segment, s)) return false;
        *key = Distance2(segment.start, s.centre);
        return true;
    });
    if (parts.empty()) return false;
    if (mode == 1) {
        // The nearest part's sphere.
        if (!SegmentSphereHit(segment, parts.front().part->GetSphere(), hit)) {
            // When no crossing is reported for the accepted sphere, the start stands in as the hit
            // point and the normal points from the sphere's centre towards it.
            hit->point = segment.start;
            hit->normal = OutwardFrom(parts.front().part->sphereCentre, segment.start);
        }
        SetDetail(hit, parts.front().part);
        return true;
    }
    std::vector<CollisionPart*> kept;
    for (const PartCandidate& c : parts) {
        // The box is read right after this call, so the transform must stay ahead of it. The kept
        // parts remain in order of sphere distance, not of where the segment enters their boxes.
        c.part->TransformRootBox();
        const OrientedBox& box = c.part->root->box;
        if (box.ContainsPoint(segment.start) || TestSegmentBox(segment, box)) kept.push_back(c.part);
    }
    if (kept.empty()) return false;
    if (mode == 2) {
        CollisionPart* part = kept.front();
        const OrientedBox& box = part->root->box;
        Vector3 point = segment.end;
        // The end is the hit point if it lies in the box, otherwise the crossing, and the start if
        // no crossing is found.
        if (!box.ContainsPoint(segment.end) && !IntersectSegmentBox(segment, box, &point, nullptr)) point = segment.start;
        hit->point = point;
        OrientedBoxFaceNormal(box, point, &hit->normal);
        SetDetail(hit, part);
        return true;
    }
    // The first part whose tree reports a hit ends the search; later parts are not checked for a
    // nearer point.
    for (CollisionPart* part : kept)
        if (IntersectSegmentBoxTree(segment, *part, part->root, hit)) {
            SetDetail(hit, part);
            return true;
        }
    return false;
}

// Works through the same mode levels as IntersectSegmentBody, but ranks the parts by ray
// parameter, which Along turns back into a point.
bool IntersectRayBody(const Ray& ray, CollisionBody* body, HitRecord* hit, int mode, int frontFacesOnly) {
    if (!body || !body->IsEnabled()) return false;
    const Sphere sphere = body->GetSphere();
    if (mode <= 0) {
        Vector3 point;
        if (!IntersectRaySphere(ray, sphere, &point, nullptr)) return false;
        hit->point = point;
        hit->normal = OutwardFrom(sphere.centre, point);
        return true;
    }
    if (!TestRaySphere(ray, sphere)) return false;
    body->SyncWithNodes();
    const std::vector<PartCandidate> parts = CollectParts(body->root, [&](CollisionPart* part, float* key) {
        Vector3 point;
        // The sphere test writes its ray parameter straight into the sort key.
        return IntersectRaySphere(ray, part->GetSphere(), &point, key);
    });
    if (parts.empty()) return false;
    if (mode == 1) {
        hit->point = Along(ray, parts.front().key);
        hit->normal = OutwardFrom(parts.front().part->sphereCentre, hit->point);
        return true;
    }
    std::vector<PartCandidate> kept;
    for (const PartCandidate& c : parts) {
        c.part->TransformRootBox();
        Vector3 point;
        float t = 0.0f;
        // The key becomes the box's parameter while the order stays that of the spheres. With
        // sphere keys 2 and 3 and box parameters 4 and 3.5, mode 2 takes the first part and puts
        // the point at t = 4.
        if (IntersectRayBox(ray, c.part->root->box, &point, &t)) kept.push_back(PartCandidate{c.part, t});
    }
    if (kept.empty()) return false;
    if (mode == 2) {
        hit->point = Along(ray, kept.front().key);
        OrientedBoxFaceNormal(kept.front().part->root->box, hit->point, &hit->normal);
        return true;
    }
    for (const PartCandidate& c : kept)
        if (IntersectRayBoxTree(ray, *c.part, c.part->root, hit, frontFacesOnly != 0)) return true;
    return false;
}

// Mode 0 or less returns true without touching hit. Higher modes fill only the detail fields, and
// from mode 2 on the test ends at the root boxes.
bool IntersectInstanceBody(CollisionInstance* instance, CollisionBody* body, HitRecord* hit, int mode) {
    if (!instance || !instance->IsEnabled() || !body || !body->IsEnabled()) return false;
    const Sphere sphere = instance->GetSphere();
    if (!TestSphereSphere(sphere, body->GetSphere())) return false;
    if (mode <= 0) return true;
    body->SyncWithNodes();
    const std::vector<PartCandidate> parts = CollectParts(body->root, [&](CollisionPart* part, float* key) {
        if (!TestSphereSphere(sphere, part->GetSphere())) return false;
        *key = Distance2(sphere.centre, part->sphereCentre);
        return true;
    });
    if (parts.empty()) return false;
    if (mode == 1) {
        SetDetail(hit, parts.front().part);
        return true;
    }
    // The instance's box is needed only once some part sphere has passed, and one transform serves
    // the whole loop.
    instance->TransformRootBox();
    for (const PartCandidate& c : parts) {
        c.part->TransformRootBox();
        if (TestBoxBox(instance->root->box, c.part->root->box)) {
            SetDetail(hit, c.part);
            return true;
        }
    }
    return false;
}

// Modes up to 1 answer yes or no and leave hit alone. From mode 2 on, the detail names the part of
// the first body and the object that of the second, so swapping the bodies swaps the two.
bool IntersectBodyBody(CollisionBody* first, CollisionBody* second, HitRecord* hit, int mode) {
    if (!first || !second || !first->IsEnabled() || !second->IsEnabled()) return false;
    if (!TestSphereSphere(first->GetSphere(), second->GetSphere())) return false;
    if (mode <= 0) return true;
    first->SyncWithNodes();
    second->SyncWithNodes();
    struct Pair {
        CollisionPart* a;
        CollisionPart* b;
        float key;
    };
    std::vector<Pair> pairs;
    const std::vector<PartCandidate> firstParts = CollectParts(first->root, [](CollisionPart*, float*) { return true; });
    const std::vector<PartCandidate> secondParts = CollectParts(second->root, [](CollisionPart*, float*) { return true; });
    for (const PartCandidate& a : firstParts)
        for (const PartCandidate& b : secondParts) {
            // Comparing squares avoids a root, and the strict comparison leaves out spheres that
            // just touch: radii 1 and 2 with centres 3 apart give 9 against 9, which is no pair.
            const float reach = a.part->sphereRadius + b.part->sphereRadius;
            const float d = Distance2(a.part->sphereCentre, b.part->sphereCentre);
            if (reach * reach > d) pairs.push_back(Pair{a.part, b.part, d});
        }
    if (pairs.empty()) return false;
    if (mode == 1) return true;
    // Pairs at equal distance keep the order of the loops above, the first body's parts outermost.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    for (const Pair& p : pairs) {
        // Boxes are transformed only when their pair's turn comes, so an early hit spares the
        // rest. A part that occurs in several pairs is transformed again for each.
        p.a->TransformRootBox();
        p.b->TransformRootBox();
        if (TestBoxBox(p.a->root->box, p.b->root->box)) {
            SetDetail(hit, p.a);
            hit->object = p.b->node;
            hit->kind = kHitModelNode;
            return true;
        }
    }
    return false;
}

namespace {

// The parts whose root box the sphere touches, nearest sphere first.
std::vector<CollisionPart*> PartsTouching(const Sphere& sphere, CollisionBody* body) {
    std::vector<CollisionPart*> touching;
    // A null or disabled body gives an empty list, which both callers treat as no hit from this
    // body.
    if (!body || !body->IsEnabled() || !TestSphereSphere(sphere, body->GetSphere())) return touching;
    body->SyncWithNodes();
    const std::vector<PartCandidate> parts = CollectParts(body->root, [&](CollisionPart* part, float* key) {
        if (!TestSphereSphere(sphere, part->GetSphere())) return false;
        *key = Distance2(sphere.centre, part->sphereCentre);
        return true;
    });
    for (const PartCandidate& c : parts) c.part->TransformRootBox();
    for (const PartCandidate& c : parts)
        if (TestBoxSphere(c.part->root->box, sphere)) touching.push_back(c.part);
    return touching;
}

// The point is the centre of the box, not the place of contact; the sphere's centre only serves to
// choose the face normal.
HitRecord BoxHit(const Sphere& sphere, const CollisionPart* part) {
    HitRecord record;
    record.point = part->root->box.centre;
    OrientedBoxFaceNormal(part->root->box, sphere.centre, &record.normal);
    record.detail = part->node;
    record.detailKind = kHitModelNode;
    return record;
}

}  // namespace

bool CollectSphereBodyHits(const Sphere& sphere, CollisionBody* body, std::list<HitRecord>& hits) {
    for (const CollisionPart* part : PartsTouching(sphere, body)) hits.push_back(BoxHit(sphere, part));
    // The result covers the whole list, so entries from earlier calls also make it true. Pass an
    // empty list to learn about this body alone.
    return !hits.empty();
}

bool IntersectSphereBody(const Sphere& sphere, CollisionBody* body, HitRecord* hit) {
    const std::vector<CollisionPart*> parts = PartsTouching(sphere, body);
    if (parts.empty()) return false;
    // Only the nearest part is reported, and only these four fields are written; the rest of hit
    // keeps the caller's values.
    const HitRecord record = BoxHit(sphere, parts.front());
    hit->point = record.point;
    hit->normal = record.normal;
    hit->detail = record.detail;
    hit->detailKind = record.detailKind;
    return true;
}

// Treats the sphere as a point against a box grown by its radius. With half size 1, radius 0.5,
// the centre at x = 1.2 and the reference at x = 3, the ray runs towards -x and meets the grown
// face at 1.5, giving normal +x and depth 0.3. Both outputs are written only on success.
bool SphereBoxContact(const OrientedBox& box, const Sphere& sphere, const Vector3& reference, Vector3* normal,
                      float* depth, float back) {
    OrientedBox grown = box;
    // The grown box keeps square corners, so near an edge or corner the sphere can count as in
    // contact slightly before it touches the real box.
    for (float& h : grown.half) h += sphere.radius;
    if (!grown.ContainsPoint(sphere.centre)) return false;
    // The direction from the reference point to the centre; with the two
    // at one place, from the box's centre, else the box's third axis.
    Vector3 d = Minus(sphere.centre, reference);
    float length = std::sqrt(Distance2(sphere.centre, reference));
    // Written as a negation so that a NaN length takes the fallback too; the limit keeps the
    // division below away from zero.
    if (!(length > 1e-6f)) {
        d = Minus(sphere.centre, box.centre);
        length = std::sqrt(Distance2(sphere.centre, box.centre));
    }
    if (!(length > 1e-6f)) {
        d = box.axis[2];
        length = 1.0f;
    }
    d = Vector3{d.x / length, d.y / length, d.z / length};
    // The ray starts behind the centre, on the side it came from, by at least the radius; a larger
    // back moves the start further out for deep overlaps.
    const float behind = std::max(sphere.radius, back);
    const Ray ray{Vector3{sphere.centre.x - d.x * behind, sphere.centre.y - d.y * behind, sphere.centre.z - d.z * behind},
                  d};
    Vector3 at;
    if (!IntersectRayBox(ray, grown, &at, nullptr)) return false;
    Vector3 n;
    // The depth below is measured along this normal, not along the ray, so a slanted approach
    // still gives the distance from the centre to the face.
    OrientedBoxFaceNormal(grown, at, &n);
    *normal = n;
    *depth = std::fabs((n.x * at.x + n.y * at.y + n.z * at.z) - (n.x * sphere.centre.x + n.y * sphere.centre.y + n.z * sphere.centre.z));
    return true;
}
