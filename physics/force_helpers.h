#pragma once
// The small push operations that projectile hits and explosions share:
// they only append to a body's pending force and torque lists, which the
// body's pass integrates later. A force F at a point gives the torque
// F x (point - centre).
#include "core/math/types.h"

struct RigidBody;
struct VehicleBody;

// Appends direction x scale to the body's force list.
void AddForce(const Vector3& direction, float scale, RigidBody* body);
// Appends F = direction x scale to the force list, then F x (point - centre)
// to the torque list.
void AddForceAtPoint(const Vector3& direction, float scale, const Vector3& point, const Vector3& centre,
                     RigidBody* body);
// The response of a free body struck by a small incoming one (a projectile):
// an impulse along the contact normal that removes the approach speed,
// scaled by both restitutions and shared by the two masses. A mass that is
// not a positive number gives no push.
void ApplyContactImpulse(const Vector3& point, const Vector3& normal, const Vector3& incomingVelocity,
                         float incomingMass, float incomingRestitution, const Vector3& centre, RigidBody* body);
// Queues F = direction x magnitude on the vehicle's timed-force list and its
// torque F x (point - centre) on the timed-torque list, each spread over
// duration seconds.
void AddVehicleTimedForceAtPoint(const Vector3& direction, float magnitude, const Vector3& point,
                                 const Vector3& centre, float duration, VehicleBody* body);
