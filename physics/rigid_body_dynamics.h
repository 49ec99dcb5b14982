#pragma once
// Explicit Euler integrators of the three kinds of moving bodies: free
// rigid bodies (objects, loose parts, dropped weapons and grenades),
// soldiers' motion records and vehicle bodies. Each consumes its body's
// pending force lists; the collision passes call them and then resolve
// contacts.
//
// Vectors follow subsystem 5's convention: a x b = (a.y b.z - a.z b.y,
// a.z b.x - a.x b.z, a.x b.y - a.y b.x); a force F at a point gives the
// torque F x (point - centre); an orientation R turns by R + dt W R with
// W = [[0, w.z, -w.y], [-w.z, 0, w.x], [w.y, -w.x, 0]].
//
// Every step is first made safe (SafeStep), and a mass that is not a
// positive number lets no force or impulse move the body.
#include <string>

#include "core/math/types.h"

struct RigidBody;
struct SoldierMotion;
struct VehicleBody;

// Gravity along -z.
constexpr float Gravity = 9.8f;
// A longer step is a stall (a load, a debugger), not motion: it is cut to
// this so that positions stay finite.
constexpr float MaxIntegrationStep = 1.0f;

// dt limited to [0, MaxIntegrationStep]; a step that is not a number is 0.
float SafeStep(float dt);
// 1 / mass, or 0 for a mass that is not a positive finite number.
float SafeInverseMass(float mass);

// One skew step of the orientation r: r := r + dt (W r).
void SkewUpdateOrientation(Matrix3* r, const Vector3& angularVelocity, float dt);
// Re-orthonormalises r through a unit quaternion; false, leaving r alone,
// when r is too far from a rotation to give one.
bool OrthonormalizeOrientation(Matrix3* r);

// Free bodies. orientation is the owner's rotation (body to world), turned
// in place; null means the identity and nothing is turned.
void IntegrateRigidBody(float dt, RigidBody* body, Matrix3* orientation);
// Advances copies of the position and velocity into the predicted members,
// taking the impulses as forces; the lists and current members stay.
void PredictRigidBody(float dt, RigidBody* body);

void IntegrateSoldierMotion(float dt, SoldierMotion* motion);
// The next velocity and position into the predicted members only.
void PredictSoldierMotion(float dt, SoldierMotion* motion);

// One vehicle sub-step with the sums the vehicle pass gathered: impulse J,
// angular impulse L and force F. Keeps the body's up axis within about 37
// degrees of vertical.
void IntegrateVehicleBody(VehicleBody* body, float dt, Vector3 impulse, Vector3 angularImpulse, Vector3 force);
// Sums the body's force, torque and timed lists itself and turns the given
// orientation, which it then stores with the heading. The text a debug
// title would show goes to *debugTitle when given.
void IntegrateVehicleBodyFromLists(float dt, VehicleBody* body, Matrix3* orientation,
                                   std::string* debugTitle = nullptr);
// As IntegrateVehicleBodyFromLists on the body's own orientation, with
// re-orthonormalisation.
void IntegrateVehicleBodyWithHeading(VehicleBody* body, float dt);
// Only turns the six lists into velocity and angular velocity changes.
void ApplyVehicleBodyLists(VehicleBody* body, float dt);
