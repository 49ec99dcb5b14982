// Contact collection of the vehicle pass: wheels and hull against the
// gathered terrain triangles, then against trees and generic objects.
#include <cmath>

#include "core/math/overlap.h"
#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "scene/trees/tree.h"
#include "world/collision/vehicle_pass.h"
#include "world/generic_object.h"
#include "world/vehicle.h"
#include "world/world.h"

namespace {

// The world box of a body's first part (a tree's trunk), brought up to
// date; false when it has none.
bool FirstPartBox(CollisionBody& body, OrientedBox* out) {
    CollisionPart* part = body.FirstSolidPart();
    if (!part || !part->root) return false;
    // The box is refreshed before it is copied out, so the caller holds a snapshot that does not
    // follow later movement of the part.
    body.SyncWithNodes();
    body.TransformRootBoxes();
    *out = part->root->box;
    return true;
}

// Appends the contact when the point moves into the surface.
bool AddIfApproaching(const VehicleBody& state, const Vector3& normal, const Vector3& point, float separation,
                      const void* touched, std::vector<VehicleContact>* contacts) {
    // Written as a negated comparison so that a NaN separation is rejected too. There is no lower
    // limit: a point already below the surface has a negative separation and passes.
    if (!(separation < kVehicleContactGap)) return false;
    const Vector3 velocity = VehiclePointVelocity(state, point);
    // A point at rest or moving away adds no contact, even when it lies inside the surface, so the
    // callers go on to their next candidate.
    if (!(Vector3Dot(velocity, normal) < 0.0f)) return false;
    contacts->push_back(VehicleContact{normal, point, separation, touched, velocity});
    return true;
}

// The gap is measured from the wheel's rim, not its centre: the hull's box
// comes down to the wheel centres, so with the centre's own distance below
// the gap the jeep would settle on its belly with the wheels sunk to their
// hubs.
bool WheelAgainstTerrain(const VehicleBody& state, const Sphere& wheel, const std::vector<Triangle>& triangles,
                         std::vector<VehicleContact>* contacts) {
    // The first triangle that yields a contact ends the search, so the list's order decides which
    // one a wheel rests on, not the depth.
    for (const Triangle& t : triangles) {
        if (!IntersectSphereTriangle(wheel, t.p0, t.p1, t.p2, t.normal, nullptr)) continue;
        // With a unit normal, a centre 0.3 above the plane and a radius of 0.4 give -0.1: the rim
        // is 0.1 below the surface.
        const float separation = Vector3Dot(Sub(wheel.centre, t.p0), t.normal) - wheel.radius;
        const Vector3 point = AddScaled(wheel.centre, t.normal, -wheel.radius);
        if (AddIfApproaching(state, t.normal, point, separation, nullptr, contacts)) return true;
    }
    return false;
}

// Tests a wheel against another body's first part only, and adds at most one contact, tagged with
// the touched object.
bool WheelAgainstBody(const VehicleBody& state, const Sphere& wheel, CollisionBody& other, const void* touched,
                      std::vector<VehicleContact>* contacts) {
    // The sphere test comes first because it spares distant bodies the box update in FirstPartBox.
    if (!other.IsEnabled() || !TestSphereSphere(wheel, other.GetSphere())) return false;
    OrientedBox box;
    if (!FirstPartBox(other, &box)) return false;
    Vector3 normal;
    float depth = 0.0f;
    if (!IntersectBoxSphere(box, wheel, &normal, nullptr, &depth)) return false;
    // A normal shorter than 1e-4 gives no usable direction, so the touch is dropped.
    if (!std::isfinite(normal.x) || Vector3Dot(normal, normal) < 1e-8f) return false;
    // The overlap goes in negated, since separation counts negative inside a surface.
    return AddIfApproaching(state, normal, AddScaled(wheel.centre, normal, -wheel.radius), -depth, touched, contacts);
}

// The x sign changes slowest and the z sign fastest: corner 0 is (-, -, -), corner 1 is (-, -, +)
// and corner 5 is (+, -, +).
void BoxCorners(const OrientedBox& box, Vector3 corners[8]) {
    int k = 0;
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                Vector3 c = box.centre;
                c = AddScaled(c, box.axis[0], sx * box.half[0]);
                c = AddScaled(c, box.axis[1], sy * box.half[1]);
                c = AddScaled(c, box.axis[2], sz * box.half[2]);
                corners[k++] = c;
            }
}

// Once a triangle meets the hull's box, each corner is measured against the triangle's plane, and
// the first one near enough and approaching becomes the single contact.
bool HullAgainstTerrain(const VehicleBody& state, const OrientedBox& hull, const Vector3 corners[8],
                        const std::vector<Triangle>& triangles, std::vector<VehicleContact>* contacts) {
    for (const Triangle& t : triangles) {
        if (!IntersectBoxTriangle(hull, t.p0, t.p1, t.p2, t.normal, nullptr)) continue;
        for (int i = 0; i < 8; ++i)
            if (AddIfApproaching(state, t.normal, corners[i], Vector3Dot(Sub(corners[i], t.p0), t.normal), nullptr,
                                 contacts))
                return true;
    }
    return false;
}

// Overlapping boxes are not enough for a contact: one of the hull's corners has to lie inside the
// other box and be moving against the face normal found for it.
bool HullAgainstBody(const VehicleBody& state, const Sphere& hullSphere, const OrientedBox& hull,
                     const Vector3 corners[8], CollisionBody& other, const void* touched,
                     std::vector<VehicleContact>* contacts) {
    if (!other.IsEnabled() || !TestSphereSphere(hullSphere, other.GetSphere())) return false;
    OrientedBox box;
    if (!FirstPartBox(other, &box) || !TestBoxBox(hull, box)) return false;
    for (int i = 0; i < 8; ++i) {
        if (!box.ContainsPoint(corners[i])) continue;
        Vector3 normal;
        OrientedBoxFaceNormal(box, corners[i], &normal);
        // The corner's depth is not measured; the contact is recorded with a separation of 0.
        if (AddIfApproaching(state, normal, corners[i], 0.0f, touched, contacts)) return true;
    }
    return false;
}

}  // namespace

// The spin part is r x angularVelocity, the reverse of the textbook order, to match the torque
// convention F x (point - centre). With r = (1, 0, 0) and a spin of 2 about z it is (0, -2, 0).
// Swapping the operands would flip the approach test for turning bodies.
Vector3 VehiclePointVelocity(const VehicleBody& body, const Vector3& point) {
    const Vector3 r = Sub(point, body.position);
    Vector3 spin;
    Vector3Cross(&spin, r, body.angularVelocity);
    return Vector3{body.velocity.x + spin.x, body.velocity.y + spin.y, body.velocity.z + spin.z};
}

// Appends at most five contacts, one per wheel and one for the hull, and returns whether it added
// any. Positions come from the vehicle but velocities from the state, so both must describe the
// same pose.
bool CollectVehicleContacts(World& world, Vehicle& vehicle, const VehicleBody& state,
                            const std::vector<Triangle>& triangles, std::vector<VehicleContact>* contacts) {
    // The list may already hold entries, so success is judged by growth rather than by its being
    // non-empty.
    const std::size_t before = contacts->size();
    for (int wheel = 0; wheel < 4; ++wheel) {
        Sphere sphere{Vector3{0.0f, 0.0f, 0.0f}, kVehicleWheelContactRadius};
        vehicle.GetWheelPosition(&sphere.centre, wheel);
        // Terrain has priority: a wheel that found ground is not tested against trees or objects.
        if (WheelAgainstTerrain(state, sphere, triangles, contacts)) continue;
        bool found = false;
        for (Tree* tree : world.trees)
            if ((found = WheelAgainstBody(state, sphere, tree->collision, tree, contacts))) break;
        // The break above leaves only the tree loop; this keeps a wheel stopped by a tree from
        // adding a second contact with an object.
        if (found) continue;
        for (GenericObject* object : world.genericObjects)
            if (WheelAgainstBody(state, sphere, object->collision, object, contacts)) break;
    }

    // A model without a hull part has only its wheels to stand on.
    OrientedBox hull;
    if (!vehicle.GetHullBox(&hull)) return contacts->size() > before;
    Vector3 corners[8];
    BoxCorners(hull, corners);
    if (HullAgainstTerrain(state, hull, corners, triangles, contacts)) return true;
    // The sphere has to be updated before it is read, and only the body tests below need it.
    vehicle.collision.UpdateBoundingSphere();
    const Sphere hullSphere = vehicle.collision.GetSphere();
    for (Tree* tree : world.trees)
        if (HullAgainstBody(state, hullSphere, hull, corners, tree->collision, tree, contacts)) return true;
    for (GenericObject* object : world.genericObjects)
        if (HullAgainstBody(state, hullSphere, hull, corners, object->collision, object, contacts)) return true;
    // Reached when the hull touched nothing, so the result rests on the wheels alone.
    return contacts->size() > before;
}
