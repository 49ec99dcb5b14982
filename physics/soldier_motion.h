#pragma once
// A soldier's movement state: where it is, how it runs and falls, and what
// it stands on. The soldier's commands set the walk values, the motion
// step integrates them, and the soldier pass resolves the result against
// the world and writes the support flags.
#include <list>

#include "core/math/types.h"
#include "physics/force_entries.h"

struct SoldierMotion {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 previousPosition{0.0f, 0.0f, 0.0f};  // before the last motion step
    float walkSpeed = 0.0f;
    Vector3 velocity{0.0f, 0.0f, 0.0f};  // falls, pushes, forces; z is the vertical speed
    float walkAcceleration = 0.0f;
    float mass = 1.0f;
    Vector3 heading{1.0f, 0.0f, 0.0f};  // the body's facing, horizontal and unit
    // The movement command; its length scales the walking speed.
    Vector3 walkDirection{0.0f, 0.0f, 0.0f};
    float gravityFactor = 2.0f;
    // What the soldier stands on. The first three suspend gravity.
    unsigned char onGround = 0;
    unsigned char onObject = 0;
    unsigned char onSoldier = 0;
    unsigned char onTree = 0;
    unsigned char onVehicle = 0;
    Vector3 groundNormal{0.0f, 0.0f, 1.0f};
    unsigned char nearGround = 0;
    int groundTriangle = 0;
    // Set by the soldier's update after placing the model, cleared by the
    // motion step.
    unsigned char pendingIntegration = 0;
    unsigned char frozen = 0;
    std::list<Vector3> forces;
    std::list<TimedImpulse> timedForces;
    // Written only by PredictSoldierMotion.
    Vector3 predictedPosition{0.0f, 0.0f, 0.0f};
    Vector3 predictedVelocity{0.0f, 0.0f, 0.0f};
};
