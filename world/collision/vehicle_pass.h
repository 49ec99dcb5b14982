#pragma once
// The vehicle pass of the collision manager: every vehicle's body advances
// in fixed sub-steps, stays on the terrain and out of trees and objects
// through an iterative impulse solver, and then pushes, hurts or kills the
// soldiers in its way.
//
// The pass follows the integrators' turn convention (see
// rigid_body_dynamics.h): a body with angular velocity w moves a point at
// offset r with velocity + r x w, and an impulse J at r adds the angular
// impulse J x r.
#include <vector>

#include "core/math/primitives.h"

class Soldier;
class Vehicle;
class World;
struct VehicleBody;

// Longest sub-step, and the longest frame step the pass covers.
constexpr float kVehicleSubStep = 0.03f;
constexpr float kVehicleMaxFrameStep = 0.1f;
// The solver gives up on the sub-step at this iteration.
constexpr int kVehicleSolverIterations = 11;
constexpr float kVehicleRestitution = 0.08f;
// A contact counts while its separation is below this.
constexpr float kVehicleContactGap = 0.1f;
// Wheels as spheres: for the ground flags, and for contacts.
constexpr float kVehicleWheelFlagRadius = 0.8f;
constexpr float kVehicleWheelContactRadius = 0.5f;
// Vehicles below this have fallen out of the world.
constexpr float kVehicleFloor = -1000.0f;

struct VehicleContact {
    Vector3 normal{0.0f, 0.0f, 1.0f};
    Vector3 point{0.0f, 0.0f, 0.0f};
    float separation = 0.0f;        // along the normal; below kVehicleContactGap
    const void* touched = nullptr;  // the tree or object, null for the terrain
    Vector3 pointVelocity{0.0f, 0.0f, 0.0f};
};

// Number of sub-steps for a frame step (capped first).
int VehicleSubStepCount(float dt);
// The lengths of those sub-steps: kVehicleSubStep each until the time is
// covered, then 0; in water only a third of the time is covered.
std::vector<float> VehicleSubStepLengths(float dt, bool underWater);

// Velocity of a world point carried by the body.
Vector3 VehiclePointVelocity(const VehicleBody& body, const Vector3& point);
// The solver's restitution impulse for one contact of the body's state: the
// linear part and the angular part (J x r) to add to the sums. False when
// it is not a number.
bool VehicleContactImpulse(const VehicleBody& body, const VehicleContact& contact, Vector3* linear,
                           Vector3* angular);

// The whole pass for the frame step dt.
void UpdateVehiclePass(World& world, float dt);
// One sub-step of h; unused is the zeroed float the pass hands over.
void StepVehicle(World& world, float h, Vehicle& vehicle, float* unused);
// The contacts of the state the vehicle's transform shows, against the
// gathered terrain triangles, then trees and generic objects: at most one
// per wheel and one for the hull. True when there is one.
bool CollectVehicleContacts(World& world, Vehicle& vehicle, const VehicleBody& state,
                            const std::vector<Triangle>& triangles, std::vector<VehicleContact>* contacts);
// Soldiers in the vehicle's way are pushed aside, hurt or crushed.
void PushSoldiersFromVehicle(World& world, Vehicle& vehicle);
// Damages the soldier; a soldier killed by it loses every body part.
void RunOverSoldier(World& world, Vehicle& vehicle, Soldier& soldier, float damage);
