// Pass 4: destructible generic objects as free bodies on the terrain, and
// the one integration step every free body shares with the item pass.
#include <cmath>

#include "core/math/vector.h"
#include "physics/rigid_body.h"
#include "physics/rigid_body_dynamics.h"
#include "world/collision/collision_manager.h"
#include "world/generic_object.h"
#include "world/world.h"

namespace {

// Integrates the body and keeps it above the ground: a landing slower than
// one step of gravity puts it to rest, a faster one bounces it back with
// its restitution. True when it came to rest.
bool StepFreeBody(World* world, float step, RigidBody* b, Matrix3* orientation) {
    if (b->resting) return false;
    IntegrateRigidBody(step, b, orientation);
    if (!world) return false;
    float ground = 0.0f;
    if (!world->terrain.GetHeightAt(b->position.x, b->position.y, &ground, &b->groundNormal, nullptr)) return false;
    if (!(ground > b->position.z)) return false;
    b->position.z = ground;
    const float e = b->restitution;
    const float speedSquared = Vector3Dot(b->velocity, b->velocity);
    const float stop = Gravity * step;
    if (e * e * speedSquared <= stop * stop && !b->attracted && !b->noGravity) {
        b->resting = 1;
        b->velocity = Vector3{0.0f, 0.0f, 0.0f};
        return true;
    }
    const Vector3& n = b->groundNormal;
    const float twice = 2.0f * Vector3Dot(b->velocity, n);
    b->velocity = Vector3{(b->velocity.x - twice * n.x) * e, (b->velocity.y - twice * n.y) * e,
                          (b->velocity.z - twice * n.z) * e};
    return false;
}

}  // namespace

void CollisionManager::StepItemBody(float step, RigidBody* body, Matrix3* orientation, const void*) {
    if (body) StepFreeBody(world, step, body, orientation);
}

void CollisionManager::StepObjectBody(float step, RigidBody* body, Matrix3* orientation, const void*) {
    if (body && StepFreeBody(world, step, body, orientation))
        body->angularVelocity = Vector3{0.0f, 0.0f, 0.0f};
}

bool CollisionManager::UpdateObjects() {
    if (world) {
        for (GenericObject* object : world->genericObjects)
            if (object->IsDestructible()) StepObjectBody(dt, &object->body, nullptr, object);
        for (LooseBodyPart* piece : world->debrisB) StepObjectBody(dt, &piece->body, nullptr, piece);
    }
    return CheckBudget();
}
