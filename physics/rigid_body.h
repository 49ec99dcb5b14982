#pragma once
// The rigid-body record of free-moving world objects (generic objects,
// loose body parts, dropped weapons and grenades, trees): position and
// motion, mass and the force lists that hits and explosions append to and
// the integrator empties.
#include <list>
#include <vector>

#include "core/math/types.h"
#include "physics/force_entries.h"

struct RigidBody {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    float mass = 1.0f;
    float gravityFactor = 1.0f;
    float restitution = 1.0f;
    unsigned char attracted = 0;
    float attractSteps = 0.0f;
    float spareFloat = 0.0f;
    unsigned char noGravity = 0;
    Vector3 heading{1.0f, 0.0f, 0.0f};
    Vector3 angularVelocity{0.0f, 0.0f, 0.0f};
    // Zero until ComputeInertia fills them, so that a body without one
    // gets no spin from an angular impulse instead of garbage.
    Matrix3 inertia{};         // body space
    Matrix3 inverseInertia{};  // body space
    Matrix3 worldInverseInertia{};
    unsigned char resting = 0;
    Vector3 secondDirection{1.0f, 0.0f, 0.0f};
    float spareFloat2 = 0.0f;
    Vector3 groundNormal{0.0f, 0.0f, 1.0f};
    std::list<Vector3> impulses;
    std::list<TimedImpulse> timedImpulses;
    std::list<Vector3> angularImpulses;
    std::list<TimedImpulse> timedAngularImpulses;
    // Written only by PredictRigidBody.
    Vector3 predictedPosition{0.0f, 0.0f, 0.0f};
    Vector3 predictedVelocity{0.0f, 0.0f, 0.0f};

    // Velocity and spin to zero, every pending force and torque dropped.
    void ClearMotion();
    // Adds the inertia of a point cloud (the body's mass spread evenly over
    // the points) about centre to the tensor and inverts it. An empty list
    // changes nothing. A degenerate cloud (one point, points on a line)
    // gets no spin about the axes it has no inertia around.
    void ComputeInertia(const std::vector<Vector3>& points, const Vector3& centre);
};
