#pragma once
// A vehicle's rigid body with its drive train: the physical state the
// vehicle pass integrates, the engine, gear and wheel values the drive
// model updates, and the pending force and torque lists.
#include <list>
#include <vector>

#include "core/math/types.h"
#include "physics/force_entries.h"

struct VehicleBody {
    float throttleInput = 0.0f;  // -1 to 1
    float rearWheelAngle = 0.0f;
    float frontWheelAngle = 0.0f;
    float steeringAngle = 0.0f;
    float rearWheelAngularVelocity = 0.0f;
    float frontWheelAngularVelocity = 0.0f;
    float rearWheelAngularAcceleration = 0.0f;
    int engineSpeed = 0;  // revolutions per minute
    int gear = 1;         // 0 reverse, 1 to 5 the driving gears
    // Front left, front right, back left, back right.
    unsigned char wheelOnGround[4] = {0, 0, 0, 0};
    float rearAxleLoad = 3000.0f * 4.9f;  // half the weight
    float frontAxleLoad = 3000.0f * 4.9f;
    float tractionForce = 0.0f;
    Matrix3 inertia{};
    Matrix3 worldInverseInertia{};
    Matrix3 inverseInertia{};
    Matrix3 orientation{{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}};  // body to world
    Vector3 angularVelocity{0.0f, 0.0f, 0.0f};
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    float headingAngle = 0.0f;
    Vector3 heading{1.0f, 0.0f, 0.0f};
    Vector3 wheelPositions[4] = {};
    float mass = 3000.0f;
    float wheelRadius = 0.55f;
    float frontAxleDistance = 1.8f;  // centre of mass to the front axle
    float rearAxleDistance = 1.55f;  // centre of mass to the rear axle
    float centreHeight = 1.0f;
    float wheelbase = 3.35f;
    float gearCount = 5.0f;
    float gearRatios[6] = {-3.5f, 3.5f, 2.2f, 1.5f, 1.1f, 0.94f};  // reverse, then gears 1 to 5
    float differentialRatio = 3.6f;
    float gearEfficiency = 0.9f;

    std::list<Vector3> forces;
    std::list<Vector3> torques;
    std::list<TimedVehicleForce> timedForces;
    std::list<TimedVehicleForce> timedTorques;
    std::list<Vector3> impulses;
    std::list<Vector3> angularImpulses;

    // The tensor of the body's mass spread over the points about centre,
    // its inverse with entries below 0.0001 in magnitude set to 0, and the
    // world inverse for the current orientation. An empty list changes
    // nothing; a degenerate cloud gets no spin about the axes it has no
    // inertia around.
    void ComputeInertia(const std::vector<Vector3>& points, const Vector3& centre);
};
