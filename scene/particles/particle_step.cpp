/*
 * Moves a point by one time step, changing the velocity first so that the move already uses the
 * new value.
 */
#include "scene/particles/particle_step.h"

#include <cmath>

#include "core/math/random.h"

void ParticleStep(float dt, Vector3& position, Vector3& velocity, float gravityScale, float dragScale) {
    if (dragScale != 0.0f) {
        const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
        // Speed enters twice, so the slowdown grows with its square: at speed 10, drag scale 1 and
        // dt 0.1, k is 0.9 and the speed drops to 9.1.
        const float k = speed * kParticleDragFactor * dragScale;
        velocity.x -= k * velocity.x * dt;
        velocity.y -= k * velocity.y * dt;
        velocity.z -= k * velocity.z * dt;
    }
    if (gravityScale != 0.0f) velocity.z -= kParticleGravity * dt * gravityScale;
    position.x += velocity.x * dt;
    position.y += velocity.y * dt;
    position.z += velocity.z * dt;
}

float RandomSigned() {
    // Separate statements fix the order of the two draws, which a single expression would leave
    // open.
    const float first = RandomUnit();
    const float second = RandomUnit();
    return second - first;
}
