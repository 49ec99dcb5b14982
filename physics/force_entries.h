#pragma once
// Entries of the force lists that hits, explosions, pick-up attraction and
// the vehicle drive model append to during a frame and the integrators
// consume.
#include "core/math/types.h"

// Acts over time: value is applied while time remains.
struct TimedImpulse {
    Vector3 value{0.0f, 0.0f, 0.0f};
    float remaining = 0.0f;
};

// A vehicle's timed force or torque: value spread over its duration, so
// valuePerSecond = value / duration.
struct TimedVehicleForce {
    Vector3 value{0.0f, 0.0f, 0.0f};
    float remaining = 0.0f;
    Vector3 valuePerSecond{0.0f, 0.0f, 0.0f};
};
