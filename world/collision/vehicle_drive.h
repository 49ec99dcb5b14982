#pragma once
// The vehicle drive model: engine and gearbox driving the rear wheels,
// slip-ratio traction, slip-angle tyre grip, drag and rolling resistance.
// Each step queues its forces and torques on the body's lists, which the
// vehicle pass sums and integrates.
//
// A force F at a point gives the torque F x (point - centre), the
// convention of the integrators (see rigid_body_dynamics.h).
#include "core/math/types.h"

class Vehicle;
struct VehicleBody;

// Rear wheel and drive-train inertia the drive torque spins up.
constexpr float kVehicleWheelInertia = 34.0f;
// Engine braking per revolution per minute.
constexpr float kVehicleEngineBraking = -0.05f;

// One step of drive forces with the orientation R of the step being
// computed. Updates the rear wheel angular acceleration, the front wheel
// angular velocity, the engine speed and the traction force. Given the
// step's length, the tyres' grip is taken as it ends the step, so that at
// a crawl it stops a slide instead of reversing it (0: as the step starts).
void ComputeVehicleDriveForces(const Matrix3& orientation, VehicleBody* body, Vehicle& vehicle, float step = 0.0f);
// F = direction x magnitude on the force list; F x (point - centre) on the
// torque list.
void AddVehicleForceAtPoint(const Vector3& direction, float magnitude, const Vector3& point, const Vector3& centre,
                            VehicleBody* body);
// A restitution impulse at the point, spread over duration as a timed force
// (AddVehicleTimedForceAtPoint, force_helpers.h).
void AddVehicleContactImpulse(const Vector3& point, const Vector3& normal, float restitution, const Vector3& centre,
                              float duration, VehicleBody* body);
// The drive forces with the body's own orientation, plus gravity.
void ComputeVehicleForcesWithGravity(VehicleBody* body, Vehicle& vehicle);
