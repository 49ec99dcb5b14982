// The vehicle pass: sub-steps, forces, integration and the impulse solver.
#include "world/collision/vehicle_pass.h"

#include <algorithm>
#include <cmath>

#include "core/math/constants.h"
#include "core/math/matrix.h"
#include "core/math/overlap.h"
#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "core/sys/threads.h"
#include "physics/inertia.h"
#include "physics/rigid_body_dynamics.h"
#include "world/collision/vehicle_drive.h"
#include "world/vehicle.h"
#include "world/world.h"

namespace {

// Quadratic damping of the body's velocity and spin.
constexpr float kVehicleDamping = -0.1f * 0.5f;
// From this iteration on the solver also pushes hard along each normal.
constexpr int kVehiclePushIteration = 6;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The part of the body state a sub-step moves; put back when the solver
// gives up.
struct Kinematics {
    Vector3 position, velocity, angularVelocity, heading;
    Matrix3 orientation, worldInverseInertia;
    float headingAngle;
};

Kinematics Save(const VehicleBody& b) {
    return Kinematics{b.position,    b.velocity,           b.angularVelocity, b.heading,
                      b.orientation, b.worldInverseInertia, b.headingAngle};
}

void Restore(VehicleBody* b, const Kinematics& k) {
    b->position = k.position;
    b->velocity = k.velocity;
    b->angularVelocity = k.angularVelocity;
    b->heading = k.heading;
    b->orientation = k.orientation;
    b->worldInverseInertia = k.worldInverseInertia;
    b->headingAngle = k.headingAngle;
}

Vector3 SumAndClear(std::list<Vector3>& list) {
    Vector3 sum{0.0f, 0.0f, 0.0f};
    for (const Vector3& v : list) sum = Add(sum, v);
    list.clear();
    return sum;
}

// A timed list's share of the sub-step: value per second x min(remaining,
// h); spent entries go, the others lose h.
Vector3 TakeTimed(std::list<TimedVehicleForce>& list, float h) {
    Vector3 sum{0.0f, 0.0f, 0.0f};
    for (auto it = list.begin(); it != list.end();) {
        sum = Add(sum, Mul(it->valuePerSecond, std::min(it->remaining, h)));
        if (it->remaining <= h) {
            it = list.erase(it);
        } else {
            it->remaining -= h;
            ++it;
        }
    }
    return sum;
}

float WrapTurn(float a) { return std::isfinite(a) ? std::remainder(a, kTwoPi) : 0.0f; }

std::vector<Triangle> GatherTriangles(World& world, const Vector3& at, float radius) {
    std::vector<CellTriangle> cells;
    cells.reserve(32);
    const QuadGrid& grid = world.terrain.quadGrid;
    grid.GatherTriangles(at.x, at.y, radius, cells);
    std::vector<Triangle> out;
    out.reserve(cells.size());
    const CollisionMesh& land = grid.land;
    for (const CellTriangle& c : cells) {
        const std::size_t k = static_cast<std::size_t>(c.offset);
        if (c.offset < 0 || k + 2 >= land.indices.size()) continue;
        const int i0 = land.indices[k], i1 = land.indices[k + 1], i2 = land.indices[k + 2];
        const int count = static_cast<int>(land.vertices.size());
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= count || i1 >= count || i2 >= count) continue;
        Triangle t(land.vertices[i0], land.vertices[i1], land.vertices[i2]);
        if (Finite(t.normal)) out.push_back(t);
    }
    return out;
}

}  // namespace

bool VehicleContactImpulse(const VehicleBody& b, const VehicleContact& c, Vector3* linear, Vector3* angular) {
    const float m = b.mass;
    const Vector3 r{c.point.x - b.position.x, c.point.y - b.position.y, c.point.z - b.position.z};
    const float un = Vector3Dot(c.pointVelocity, c.normal);
    Vector3 turned;
    Matrix3TransformVector(&turned, b.worldInverseInertia, Cross(r, c.normal));
    const float j = -(1.0f + kVehicleRestitution) * un * m / (1.0f + m * Vector3Dot(c.normal, Cross(turned, r)));
    if (!std::isfinite(j)) return false;
    *linear = Mul(c.normal, j);
    *angular = Cross(*linear, r);
    return true;
}

int VehicleSubStepCount(float dt) {
    const float step = std::isfinite(dt) ? std::clamp(dt, 0.0f, kVehicleMaxFrameStep) : 0.0f;
    return static_cast<int>(step * 33.333336f + 0.000001f) + 1;
}

std::vector<float> VehicleSubStepLengths(float dt, bool underWater) {
    const int n = VehicleSubStepCount(dt);
    float s = std::isfinite(dt) ? std::clamp(dt, 0.0f, kVehicleMaxFrameStep) : 0.0f;
    if (underWater) s *= 0.33333334f;
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (s > kVehicleSubStep) {
            out.push_back(kVehicleSubStep);
            s -= kVehicleSubStep;
        } else {
            out.push_back(s);
            s = 0.0f;
        }
    }
    return out;
}

void StepVehicle(World& world, float h, Vehicle& vehicle, float*) {
    VehicleBody& b = vehicle.body;
    // A step of 0 (the frame's time already covered) moves nothing, but its
    // solver still takes out speed into the ground.
    if (!(h >= 0.0f)) return;
    const Kinematics s0 = Save(b);

    const float radius = std::max(vehicle.collision.sphereRadius, 1.0f);
    const std::vector<Triangle> triangles = GatherTriangles(world, b.position, radius);

    for (int wheel = 0; wheel < 4; ++wheel) {
        Sphere sphere{Vector3{0.0f, 0.0f, 0.0f}, kVehicleWheelFlagRadius};
        vehicle.GetWheelPosition(&sphere.centre, wheel);
        b.wheelOnGround[wheel] = 0;
        for (const Triangle& t : triangles)
            if (IntersectSphereTriangle(sphere, t.p0, t.p1, t.p2, t.normal, nullptr)) {
                b.wheelOnGround[wheel] = 1;
                break;
            }
    }

    // The spin damping lands in the force sum, not the torque sum: the
    // handling is tuned with it there.
    const Vector3& v = b.velocity;
    const Vector3& w = b.angularVelocity;
    Vector3 force{0.0f, 0.0f, -Gravity * b.mass};
    force = Add(force, Mul(v, kVehicleDamping * std::sqrt(Vector3Dot(v, v))));
    force = Add(force, Mul(w, kVehicleDamping * std::sqrt(Vector3Dot(w, w))));
    b.forces.clear();
    b.torques.clear();
    if (!std::isfinite(b.rearWheelAngularVelocity)) b.rearWheelAngularVelocity = 0.0f;
    ComputeVehicleDriveForces(b.orientation, &b, vehicle, h);
    force = Add(force, SumAndClear(b.forces));
    const Vector3 torque = SumAndClear(b.torques);

    // The rear wheels spin up under the drive; both pairs turn as they roll.
    // The drive model only yields the rear wheels' angular acceleration:
    // without this step their speed stays 0, the slip always brakes and
    // the engine never turns, so a driver could not move the jeep at all.
    b.rearWheelAngularVelocity += b.rearWheelAngularAcceleration * h;
    if (!std::isfinite(b.rearWheelAngularVelocity)) b.rearWheelAngularVelocity = 0.0f;
    b.rearWheelAngle = WrapTurn(b.rearWheelAngle + b.rearWheelAngularVelocity * h);
    b.frontWheelAngle = WrapTurn(b.frontWheelAngle + b.frontWheelAngularVelocity * h);

    const Vector3 timedImpulse = TakeTimed(b.timedForces, h);
    const Vector3 timedAngular = Add(TakeTimed(b.timedTorques, h), Mul(torque, h));

    Vector3 impulse{0.0f, 0.0f, 0.0f}, angular{0.0f, 0.0f, 0.0f};
    std::vector<VehicleContact> contacts;
    contacts.reserve(5);
    for (int iteration = 0;; ++iteration) {
        Restore(&b, s0);
        IntegrateVehicleBody(&b, h, Add(timedImpulse, impulse), Add(timedAngular, angular), force);
        vehicle.SetTransformFromBody(&b);
        contacts.clear();
        if (!CollectVehicleContacts(world, vehicle, b, triangles, &contacts)) return;
        if (iteration + 1 >= kVehicleSolverIterations) break;

        for (const VehicleContact& c : contacts) {
            Vector3 push, turn;
            if (!VehicleContactImpulse(b, c, &push, &turn)) continue;
            // Late iterations also shove the body out along the normal.
            if (iteration + 1 >= kVehiclePushIteration) push = Add(push, Mul(c.normal, 2.0f * b.mass));
            impulse = Add(impulse, push);
            angular = Add(angular, turn);
        }
    }
    // Unresolved: the vehicle keeps its place for this sub-step.
    Restore(&b, s0);
    vehicle.SetTransformFromBody(&b);
}

void UpdateVehiclePass(World& world, float dt) {
    // Moves bodies and their spheres, which the visibility thread reads.
    ScopedLock hold(world.lock);
    for (Vehicle* vehicle : world.vehicles) {
        if (vehicle->body.position.z < kVehicleFloor) continue;
        float depth = 0.0f;
        const bool underWater = world.IsUnderWater(vehicle->body.position, &depth);
        float unused = 0.0f;
        for (float h : VehicleSubStepLengths(dt, underWater)) StepVehicle(world, h, *vehicle, &unused);
        PushSoldiersFromVehicle(world, *vehicle);
    }
}
