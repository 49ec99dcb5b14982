/*
 * Brings a body to rest by zeroing both velocities and emptying its four impulse lists.
 */
#include "world/rigid_body.h"

void RigidBody::ClearMotion() {
    velocity = Vector3{0.0f, 0.0f, 0.0f};
    angularVelocity = Vector3{0.0f, 0.0f, 0.0f};
    impulses.clear();
    timedImpulses.clear();
    angularImpulses.clear();
    timedAngularImpulses.clear();
}
