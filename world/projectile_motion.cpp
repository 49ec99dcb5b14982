// The flight step of a projectile, and the projectile's own slots.
#include <cmath>

#include "gfx/models/model.h"
#include "world/item_model.h"
#include "world/projectile.h"

namespace {
constexpr float kGravity = 9.8f;
constexpr float kDragScale = 0.09f;
}  // namespace

void ProjectileMotion::Step(float dt) {
    if (frozen) return;
    if (recordPrevious) {
        previousPosition = position;
        recordPrevious = false;
    }
    if (drag == 0.0f && gravityFactor == 0.0f) {
        speed += acceleration * dt;
    } else {
        Vector3 a{acceleration * direction.x, acceleration * direction.y, acceleration * direction.z};
        // A massless row would make the drag infinite: it gets none.
        if (drag != 0.0f && mass > 0.0f) {
            const float f = drag * speed * speed * kDragScale / mass;
            a.x -= f * direction.x;
            a.y -= f * direction.y;
            a.z -= f * direction.z;
        }
        if (gravityFactor != 0.0f) a.z -= gravityFactor * kGravity;
        const Vector3 w{speed * direction.x + a.x * dt, speed * direction.y + a.y * dt,
                        speed * direction.z + a.z * dt};
        const float length = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
        if (length > 0.0f && std::isfinite(length)) {
            speed = length;
            direction = Vector3{w.x / length, w.y / length, w.z / length};
        } else {
            // Brought exactly to a stop: no direction to take, so it keeps
            // the old one and stands.
            speed = 0.0f;
        }
    }
    position.x += direction.x * speed * dt;
    position.y += direction.y * speed * dt;
    position.z += direction.z * speed * dt;
}

const Matrix4* Projectile::GetTransform() { return GetModelRootTransform(model); }

void Projectile::SetTransform(const Matrix4* m) { SetModelRootTransform(model, m); }

Model* Projectile::GetModel() {
    if (type == 1 || type == 3) return nullptr;
    return &model;
}
